#pragma once

// JUCE's standalone plug-in holder and window, which the program builds on. The header is not
// part of a module's public interface, so it comes here once, after the modules it needs.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
