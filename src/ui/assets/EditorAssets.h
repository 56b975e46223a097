#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The assets both deliverables carry inside their binaries: the editor's typeface, the logo,
// the notices picture and the two licence texts. Message thread only: JUCE's image cache and
// its default look-and-feel belong to that thread.

// The editor's typeface, made from the embedded OpenType face once per process and kept for
// the process's life.
juce::Typeface::Ptr getEditorTypeface();

// Makes the embedded face the default sans-serif typeface of JUCE's default look-and-feel, so
// every default font draws in it (JUCE 7 draws no synthetic bold: bold texts use the face's own
// weight). JUCE clears its typeface cache only when the default actually changes.
void installEditorTypeface();

// The product logo, a square picture; decoded once through JUCE's image cache.
juce::Image loadLogoImage();

// The picture of the notices view, 481 x 309.
juce::Image loadNoticesImage();

// The notices and licences of the outside components the deliverables contain or load.
juce::String getThirdPartyNotices();

// The program's own licence terms as stored: written once for every product of the family,
// they name the sibling product "Zarvo Dravik".
juce::String getStoredLicenceText();

// The own licence terms as shown for productName: "ZARVO DRAVIK" becomes the upper-cased
// product name first, then "Zarvo Dravik" becomes the product name.
juce::String getLicenceText (const juce::String& productName);

} // namespace zarvo
