/*
 * Turns byte arrays compiled into the binary into JUCE objects: a typeface, two pictures and the
 * licence texts. Both texts are decoded by textFrom, and getLicenceText puts the product name into
 * the stored one.
 */
#include "ui/assets/EditorAssets.h"

#include <ZarvoEmbeddedAssets.h>

namespace zarvo
{
namespace
{

juce::String textFrom (const char* data, int size)
{
    // The texts are stored as UTF-8; anything else would show as garbage in the notices view.
    jassert (juce::CharPointer_UTF8::isValidString (data, size));
    return juce::String::fromUTF8 (data, size);
}

} // namespace

juce::Typeface::Ptr getEditorTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (embedded::EditorTypeface_otf,
                                                 (size_t) embedded::EditorTypeface_otfSize);
    return typeface;
}

void installEditorTypeface()
{
    // Safe to repeat for each new editor: getEditorTypeface hands back the same pointer every
    // time, so a later call changes nothing.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (getEditorTypeface());
}

juce::Image loadLogoImage()
{
    return juce::ImageCache::getFromMemory (embedded::Logo_png, embedded::Logo_pngSize);
}

juce::Image loadNoticesImage()
{
    return juce::ImageCache::getFromMemory (embedded::NoticesPicture_png, embedded::NoticesPicture_pngSize);
}

juce::String getThirdPartyNotices()
{
    return textFrom (embedded::ThirdPartyNotices_txt, embedded::ThirdPartyNotices_txtSize);
}

juce::String getStoredLicenceText()
{
    return textFrom (embedded::OwnLicence_txt, embedded::OwnLicence_txtSize);
}

juce::String getLicenceText (const juce::String& productName)
{
    // replace is case-sensitive by default, so each pass leaves the other spelling alone: for
    // "Abc" the capitals turn into "ABC" and the mixed form into "Abc".
    return getStoredLicenceText()
        .replace ("ZARVO DRAVIK", productName.toUpperCase())
        .replace ("Zarvo Dravik", productName);
}

} // namespace zarvo
