/*
 * Stacks the notices page's children from top to bottom, one margin in from its edges. On a page
 * tall enough for both margins, y is the top of the free space and height what is left below it. A
 * row that takes space adds to one what it takes from the other, so their sum stays at the bottom
 * margin.
 */
#include "ui/editor/NoticesPageLayout.h"

namespace zarvo
{

void layoutNoticesPage (juce::Component& page, juce::Component* backButton, juce::Component* productTab,
                        juce::Component* thirdPartyTab, juce::Component& picture, juce::Component& text)
{
    constexpr int margin = 14, rowHeight = 32, backWidth = 180, pictureWidth = 100, pictureHeight = 64;
    const auto width = juce::jmax (0, page.getWidth() - 2 * margin);
    auto height = juce::jmax (0, page.getHeight() - 2 * margin);
    auto y = margin;

    if (backButton != nullptr)
    {
        const auto buttonHeight = juce::jmin (height, rowHeight);
        backButton->setBounds (margin, margin, juce::jmin (backWidth, width), buttonHeight);
        y += buttonHeight;
        height -= buttonHeight;
    }

    // The gap is taken first: with 10 left it uses the whole 10 and the tabs get height 0, not -4.
    const auto tabGap = juce::jmin (height, margin);
    const auto rowY = y + tabGap;
    const auto tabHeight = juce::jmin (height - tabGap, rowHeight);
    height -= tabGap + tabHeight;
    y = rowY + tabHeight;

    auto nextX = margin;
    auto widthLeft = width;
    if (productTab != nullptr)
    {
        // On a page 400 wide, width is 372 and each tab gets (372 - 14) / 2 = 179, at x 14 and x
        // 207.
        const auto tabWidth = juce::jmin (width, juce::jmax (0, (width - margin) / 2));
        productTab->setBounds (margin, rowY, tabWidth, tabHeight);
        nextX = margin + tabWidth;
        widthLeft = width - tabWidth;
    }
    if (thirdPartyTab != nullptr)
    {
        const auto gap = juce::jmin (widthLeft, margin);
        thirdPartyTab->setBounds (nextX + gap, rowY, widthLeft - gap, tabHeight);
    }

    const auto pictureGap = juce::jmin (height, margin);
    const auto imageHeight = juce::jmin (height - pictureGap, pictureHeight);
    picture.setBounds (margin, y + pictureGap, juce::jmin (pictureWidth, width), imageHeight);
    y += pictureGap + imageHeight;
    height -= pictureGap + imageHeight;

    const auto textGap = juce::jmin (height, margin);
    text.setBounds (margin, y + textGap, width, height - textGap);
}

} // namespace zarvo
