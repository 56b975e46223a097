/*
 * Formats and draws preset measurements: CPU load and output peak, each with a maximum and a reset
 * button, besides a name label that repaints itself on changes. The strip holds its numbers in
 * fields: showPresetMaxima loads the maxima of a newly shown preset, showLiveValues raises them
 * and the reset buttons restart them. Each path that changes a number ends in refreshTexts, which
 * rewrites the four labels.
 */
#include "ui/browser/PresetLabels.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvo
{

namespace
{
// The floor given to gainToDecibels, which returns it for a gain of 0; formatPeakDb prints it as
// "-INF dB".
constexpr float silenceDb = -1000.0f;

// 255 - (255 - c) * factor per colour channel, truncated; alpha kept.
juce::Colour lightenTowardsWhite (juce::Colour colour, double factor)
{
    // A factor from 0 to 1 keeps the result between c and 255, so the cast cannot overflow. With
    // 0.862069 a channel of 40 becomes 255 - 185.34 = 69.66, cut to 69.
    const auto channel = [factor] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) * factor); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}
} // namespace

void PresetNameLabel::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    repaint();
}

void PresetNameLabel::textWasChanged()
{
    repaint();
}

juce::String formatPeakDb (float db)
{
    return db > silenceDb ? juce::String (db, 1) + " dB" : juce::String ("-INF dB");
}

PresetMeasurementResetButton::PresetMeasurementResetButton()
    : juce::Button ("RES")
{
}

void PresetMeasurementResetButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto& palette = getSynthPalette();
    auto face = palette.controlBackground;

    // JUCE reports a held button as highlighted too, so the pressed state must be tested first.
    if (isDown)
        face = lightenTowardsWhite (face, 0.862069);
    else if (isHighlighted)
        face = lightenTowardsWhite (face, 0.9259259);

    g.setColour (face);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (palette.buttonFace);
    g.setFont (makeFont (9.0f, juce::Font::bold));
    g.drawText ("RES", getLocalBounds(), juce::Justification::centred, true);
}

PresetMeasurementStrip::PresetMeasurementStrip()
{
    for (auto* label : { &cpuLabel, &cpuMaximumLabel, &outputLabel, &outputMaximumLabel })
    {
        label->setColour (juce::Label::textColourId, getSynthPalette().primaryText);
        label->setFont (makeFont (10.0f, juce::Font::bold));
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }

    addAndMakeVisible (cpuResetButton);
    addAndMakeVisible (outputResetButton);

    cpuResetButton.onClick = [this]
    {
        cpuMaximumPercent = 0.0f;
        refreshTexts();
    };
    outputResetButton.onClick = [this]
    {
        // Restarts at the silence floor, not at 0: 0 dB is a gain of 1, and quieter peaks would
        // never replace it.
        outputMaximumDb = silenceDb;
        refreshTexts();
    };

    refreshTexts();
}

void PresetMeasurementStrip::resized()
{
    auto area = getLocalBounds();
    // The 62 is two 26-pixel buttons plus the five 2-pixel gaps between six pieces. A width of 382
    // gives labels of 80; below 230 they stay at 42 and the pieces at the right end run short.
    const auto labelWidth = juce::jmax (42, (getWidth() - 62) / 4);

    // Each piece takes what is left at most, then a 2-pixel gap.
    const auto take = [&area] (int width)
    {
        const auto piece = area.removeFromLeft (juce::jmin (width, area.getWidth()));
        area.removeFromLeft (juce::jmin (2, area.getWidth()));
        return piece;
    };

    // Each take moves area's left edge on, so the order of these calls is the order on screen.
    cpuResetButton.setBounds (take (26).reduced (0, 1));
    cpuLabel.setBounds (take (labelWidth));
    cpuMaximumLabel.setBounds (take (labelWidth));
    outputResetButton.setBounds (take (26).reduced (0, 1));
    outputLabel.setBounds (take (labelWidth));
    outputMaximumLabel.setBounds (take (labelWidth));
}

void PresetMeasurementStrip::showPresetMaxima (const juce::String& presetId, const juce::String& bankId,
                                               float maximumCpuPercent, float maximumOutputDb)
{
    // The bank is part of the key, so equal preset ids in two banks count as different presets.
    const auto key = bankId + "/" + presetId;

    // Showing the same preset again must not overwrite maxima raised since it was loaded. A sound
    // without an id has nothing to be recognised by, so its maxima are loaded on every call.
    if (presetId.isNotEmpty() && key == presetKey)
        return;

    presetKey = key;
    cpuMaximumPercent = maximumCpuPercent > 0.0f ? maximumCpuPercent : 0.0f;
    outputMaximumDb = maximumOutputDb;
    refreshTexts();
}

void PresetMeasurementStrip::showLiveValues (float cpuLoad, float cpuLoadMax, float outputPeak, float outputPeakHold)
{
    cpuPercent = cpuLoad;
    // The peaks arrive here as linear gains, while showPresetMaxima takes decibels: a gain of 0.5
    // reads "-6.0 dB".
    outputDb = juce::Decibels::gainToDecibels (outputPeak, silenceDb);
    cpuMaximumPercent = juce::jmax (cpuMaximumPercent, cpuLoadMax);
    outputMaximumDb = juce::jmax (outputMaximumDb, juce::Decibels::gainToDecibels (outputPeakHold, silenceDb));
    refreshTexts();
}

void PresetMeasurementStrip::refreshTexts()
{
    cpuLabel.setText ("CPU " + juce::String (cpuPercent, 1) + "%", juce::dontSendNotification);
    cpuMaximumLabel.setText ("MAX " + juce::String (cpuMaximumPercent, 1) + "%", juce::dontSendNotification);
    outputLabel.setText (formatPeakDb (outputDb), juce::dontSendNotification);
    outputMaximumLabel.setText ("MAX " + formatPeakDb (outputMaximumDb), juce::dontSendNotification);
}

} // namespace zarvo
