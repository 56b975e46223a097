/*
 * Turns key codes into pixels and points back into keys, for two rows ten white keys wide.
 * getRowAreas() splits the keyboard area, getKeyRectangle() and getKeyCentre() place a key in its
 * row, and hitTestKey() and keyPositionAt() go the other way. A key is measured from its row's
 * first key, so a table must begin with a C and hold no lower semitone.
 */
#include "ui/keyboard/VirtualKeyboard.h"

namespace zarvo
{

namespace
{
constexpr int whitesPerRow = 10;

// White index of a semitone offset from the row's first key (a C).
int whiteKeyIndex (int offset)
{
    // The -1 entries mark black keys, which have no white index. Offset 16 gives 7 * 1 + 2 = 9,
    // the last of the ten.
    static constexpr int inOctave[12] { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    return 7 * (offset / 12) + inOctave[offset % 12];
}

// White index of a black key's left neighbour.
int leftNeighbourIndex (int offset)
{
    static constexpr int inOctave[12] { -1, 0, -1, 1, -1, -1, 3, -1, 4, -1, 5, -1 };
    return 7 * (offset / 12) + inOctave[offset % 12];
}

int offsetInRow (const VirtualKeyboard::RowKey& key)
{
    const auto* table = VirtualKeyboard::findRowTable (key.keyCode);
    return key.semitone - (table != nullptr ? table->front().semitone : 0);
}

float whiteWidth (juce::Rectangle<int> row) { return (float) row.getWidth() / (float) whitesPerRow; }
} // namespace

const VirtualKeyboard::RowTable* VirtualKeyboard::findRowTable (int keyCode) noexcept
{
    for (const auto* table : { &lowerRowKeys, &upperRowKeys })
        for (const auto& key : *table)
            if (key.keyCode == keyCode)
                return table;

    return nullptr;
}

VirtualKeyboard::RowAreas VirtualKeyboard::getRowAreas (juce::Rectangle<int> area)
{
    // A row below 8 pixels has no height rather than a negative one.
    const auto h = area.getHeight();
    // With h = 100 both rows are 46 high and the gap is 8. With h = 101 one pixel is left over at
    // the bottom.
    const auto rowHeight = juce::jmax (h / 2 - 4, 0);
    const auto upperHeight = juce::jmin (h, rowHeight);
    const auto gap = juce::jmin (h - upperHeight, 8);

    return { area.withHeight (upperHeight),
             { area.getX(), area.getY() + upperHeight + gap, area.getWidth(),
               juce::jmin (h - upperHeight - gap, rowHeight) } };
}

juce::Rectangle<float> VirtualKeyboard::getKeyRectangle (const RowKey& key, juce::Rectangle<int> row)
{
    const auto w = whiteWidth (row);
    const auto x = (float) row.getX(), top = (float) row.getY() + 1.0f, h = (float) row.getHeight();
    const auto offset = offsetInRow (key);

    if (! key.black)
        return { x + (float) whiteKeyIndex (offset) * w + 1.0f, top, juce::jmax (w - 5.0f, 0.0f),
                 juce::jmax (h - 2.0f, 0.0f) };

    // In a row 500 pixels wide w is 50 and b is 29, so the key at offset 1 spans 36.5 to 63.5,
    // centred on the boundary at 50.
    const auto b = 0.58f * w;
    return { x + (float) (leftNeighbourIndex (offset) + 1) * w - b / 2.0f + 1.0f, top, juce::jmax (b - 2.0f, 0.0f),
             juce::jmax (0.62f * h - 2.0f, 0.0f) };
}

float VirtualKeyboard::getKeyCentre (const RowKey& key, juce::Rectangle<int> row)
{
    const auto w = whiteWidth (row);
    const auto offset = offsetInRow (key);
    // A black key's centre lies on the boundary of its two white neighbours.
    return (float) row.getX() + (key.black ? (float) (leftNeighbourIndex (offset) + 1) * w
                                           : ((float) whiteKeyIndex (offset) + 0.5f) * w);
}

int VirtualKeyboard::hitTestKey (const RowTable& table, juce::Rectangle<int> row, juce::Point<float> point)
{
    const auto hits = [&] (const RowKey& key)
    {
        const auto r = getKeyRectangle (key, row);
        return r.getX() <= point.x && point.x < r.getRight() && r.getY() <= point.y && point.y < r.getBottom();
    };

    // Black keys lie over the white ones, so they must be tried first. A point in the gap between
    // two keys finds nothing.
    for (const bool black : { true, false })
        for (const auto& key : table)
            if (key.black == black && hits (key))
                return key.keyCode;

    return 0;
}

float VirtualKeyboard::keyPositionAt (int keyCode, juce::Rectangle<int> row, float x)
{
    const auto* table = findRowTable (keyCode);
    if (table == nullptr)
        return 0.0f;

    // The line through the neighbours around x; past the ends, the line through the
    // first or the last two keys goes on.
    size_t k = 1;
    // The table needs at least two keys, ordered from left to right. With semitones 0, 1 and 2
    // centred on 25, 50 and 75, x = 60 stops at k = 2 and gives 1 + 10 / 25 = 1.4.
    while (k < table->size() - 1 && getKeyCentre ((*table)[k], row) < x)
        ++k;

    const auto& a = (*table)[k - 1];
    const auto& b = (*table)[k];
    const auto centreA = getKeyCentre (a, row);
    // The floor of 1 avoids a division by zero in a row without width.
    const auto span = juce::jmax (getKeyCentre (b, row) - centreA, 1.0f);
    return (float) a.semitone + (x - centreA) / span * (float) (b.semitone - a.semitone);
}

} // namespace zarvo
