/*
 * Guards the sound of effect types 1 to 46 by comparing a fingerprint of their rendered samples
 * with a stored table. For each type, one prepared slot renders twelve device numbers at two
 * letter settings from a fixed input, and the 24 results are folded into one value. The slot is
 * reset but not rebuilt between renders, and a reset keeps some state, so the render order is part
 * of what the table records. Changing the input, rate, block size, note timing or order can
 * therefore alter the values even when no kernel changed.
 */
#include "effects/catalogue/EffectDefaults.h"
#include "effects/engine/EffectSlotProcessor.h"

#include "support/RenderFingerprint.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{
namespace effectSlotFingerprintTest
{

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int soundingSamples = 7680;  // 30 blocks of input, then
constexpr int quietSamples = 2560;     // 10 blocks of silence for the tails and the sleep
constexpr int devicesPerType = 12;     // every model of every type, the widest family included

// A stereo input with pitch, noise and level moving, the same for every render.
struct SlotInput
{
    // Only the first 7680 samples are written; the 2560 after them keep the zeros of the array
    // initialisers and form the silent tail.
    SlotInput()
    {
        std::uint32_t word = 12345u;
        for (int i = 0; i < soundingSamples; ++i)
        {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the noise sequence is the
            // same on every platform.
            word = word * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly, so dividing by 2^24 gives [0, 1) and the noise
            // lies in [-0.5, 0.5).
            const auto noise = static_cast<float> (word >> 8) / 16777216.0f - 0.5f;
            const auto t = static_cast<float> (i) / static_cast<float> (rate);
            const auto envelope = 0.25f + 0.2f * std::sin (6.0f * t);
            // The phase (110 + 300t)t sweeps the momentary frequency as 110 + 600t, from 110 Hz to
            // about 206 Hz at t = 0.16 s. The noise enters the right side with the opposite sign.
            left[static_cast<std::size_t> (i)] = envelope * std::sin (2.0f * 3.14159265f * (110.0f + 300.0f * t) * t) + 0.05f * noise;
            right[static_cast<std::size_t> (i)] = envelope * std::sin (2.0f * 3.14159265f * 165.0f * t) - 0.05f * noise;
        }
    }

    std::array<float, soundingSamples + quietSamples> left {}, right {};
};

const SlotInput& slotInput()
{
    static const SlotInput input;
    return input;
}

// One slot through its block path, as the processor's output stage drives it: a note starts
// with the first block and is released half-way. The slot starts from a reset (which leaves
// the free-running carriers of some families where they are).
test::RenderFingerprint renderSlot (EffectSlotProcessor& slot, const EffectSlotParameters& record)
{
    const juce::ScopedNoDenormals noDenormals;
    slot.reset (rate);

    // These are copies because processBlock writes its output over its input, and the shared input
    // must stay intact for the next render.
    auto left = slotInput().left;
    auto right = slotInput().right;

    NoteActivityInfo activity;
    activity.heldCount = 1;
    activity.newestFrequency = 220.0f;
    activity.newestVelocity = 0.8f;

    // The 10240 samples make exactly 40 blocks; a total that is not a multiple of blockSize would
    // send the last block past the arrays.
    for (int start = 0; start < static_cast<int> (left.size()); start += blockSize)
    {
        auto first = activity;
        first.noteStarted = start == 0;
        // The release is found by equality, so half the sounding length must fall on a block
        // start: 3840 is block 15.
        first.allReleased = start == soundingSamples / 2;
        if (first.allReleased)
            activity.heldCount = 0;
        // The copy in first was taken before the release cleared the count, so it is refreshed
        // here; the release block itself already reports no held notes.
        first.heldCount = activity.heldCount;
        // Only the first sample of a block may carry the start or release event; the others get
        // the same activity without it.
        auto later = first;
        later.noteStarted = false;
        later.allReleased = false;

        slot.processBlock (record, left.data() + start, right.data() + start, blockSize, rate, 120.0f, 220.0f, first, later);
        // Advanced after the call, so a block sees the time at its own start; each step is 256 /
        // 48000 s, about 5.3 ms.
        activity.timeSinceNoteOn += blockSize / static_cast<float> (rate);
    }

    test::RenderFingerprint fingerprint;
    fingerprint.add (left.data(), static_cast<int> (left.size()));
    fingerprint.add (right.data(), static_cast<int> (right.size()));
    return fingerprint;
}

EffectSlotParameters makeRecord (int type, int device, const EffectParameterValues& letters)
{
    EffectSlotParameters record;
    record.type = static_cast<InstrumentEffectType> (type);
    record.model = device;
    record.mix = 60.0f;
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        record.*effectSlotLetterFields[letter] = letters[static_cast<std::size_t> (letter)];
    record.p = 100.0f;  // the current Delay layout
    // Needs letter E already copied: 50 or more turns sync on, so both free and synced timing can
    // occur across the settings.
    record.tempoSync = record.e >= 50.0f ? 1 : 0;
    return record;
}

// Every model of the type at its default letters and at a second, busier setting.
std::uint64_t renderType (int type)
{
    // The remainder keeps each letter within 0 to 100 and spreads neighbours apart: type 1 gets
    // 11, 48, 85, then 122 - 101 = 21.
    EffectParameterValues moved {};
    for (int letter = 0; letter < numEffectValueLetters; ++letter)
        moved[static_cast<std::size_t> (letter)] = static_cast<float> ((letter * 37 + type * 11) % 101);

    // Prepared once: a prepare sizes every family's buffers, which takes longer than a render.
    auto slot = std::make_unique<EffectSlotProcessor>();
    slot->prepare (rate);

    test::RenderFingerprint fingerprint;
    // Device numbers beyond a type's last model are passed on as they are; Distortion, for one,
    // clamps them to model 4, so its later devices render that model again.
    for (int device = 0; device < devicesPerType; ++device)
        for (const auto& letters : { getEffectParameterDefaults (type), moved })
            fingerprint.add (renderSlot (*slot, makeRecord (type, device, letters)));
    return fingerprint.value;
}

// What every effect type gave when this table was written, type 1 first.
constexpr test::FingerprintRow expectedFingerprints[] {
    { "type 1", 0x9b064dd013596543ull },
    { "type 2", 0x9ececb828e368ce4ull },
    { "type 3", 0x34a8f13a7744b2a5ull },
    { "type 4", 0xcc28c347f8eac0f5ull },
    { "type 5", 0x398733cb69963ff5ull },
    { "type 6", 0x7b15e0eef48e1aa5ull },
    { "type 7", 0x1d4f06c9b760f28dull },
    { "type 8", 0x110225da9bc5e78dull },
    { "type 9", 0x51b7ebcb7ffff38eull },
    { "type 10", 0x9a36a5562dfff449ull },
    { "type 11", 0x0168f47226e6597dull },
    { "type 12", 0x8eed6de60a5a5e6eull },
    { "type 13", 0xc37f4603ed8585e6ull },
    { "type 14", 0xd10d829c6f034fa9ull },
    { "type 15", 0x47018b416a4ecf46ull },
    { "type 16", 0x7e72e18d5aca5d92ull },
    { "type 17", 0x29e5f8c2ef763525ull },
    { "type 18", 0x47aed93e15c3ab0eull },
    { "type 19", 0x279ff7f6985e5c15ull },
    { "type 20", 0x8b9af435810f99f0ull },
    { "type 21", 0xb9d9b204319873f5ull },
    { "type 22", 0x138a73347f1ec35dull },
    { "type 23", 0x5817138b28a05cadull },
    { "type 24", 0xfcb433cb703c91e5ull },
    { "type 25", 0x6e269e11d654f12full },
    { "type 26", 0x848e750eb262f71aull },
    { "type 27", 0xef084e7144d64cd8ull },
    { "type 28", 0xf431a1fde10a11e6ull },
    { "type 29", 0x411b3e9844ff19c5ull },
    { "type 30", 0x25247fc01de1bde5ull },
    { "type 31", 0x40af9e2848033f1dull },
    { "type 32", 0x6ce6585700d1809aull },
    { "type 33", 0x6fd484adb850f865ull },
    { "type 34", 0x15b3f060354efcf5ull },
    { "type 35", 0x2e8fff87663570a6ull },
    { "type 36", 0x53f3b65c86610344ull },
    { "type 37", 0xf42aeb76d94c04ebull },
    { "type 38", 0xff03160834408407ull },
    { "type 39", 0x110afed357b1d6fdull },
    { "type 40", 0xe8926af1a5a199cdull },
    { "type 41", 0x2b8f48548c64a4fdull },
    { "type 42", 0x476e1d62de15b925ull },
    { "type 43", 0x476e1d62de15b925ull },
    { "type 44", 0x49575b70ba1b38d5ull },
    { "type 45", 0x2a73c4d9ca8d12c9ull },
    { "type 46", 0x33e4d8f2f3487c63ull },
};

struct EffectSlotFingerprint : testing::TestWithParam<int>
{
};

TEST_P (EffectSlotFingerprint, EveryModelRendersAsBefore)
{
    const auto type = GetParam();
    const auto value = renderType (type);
    // Reported before the checks, so the new value is given even when they fail.
    test::reportFingerprint ("type " + std::to_string (type), value);
    // Guards the lookup below: with 46 rows, type - 1 stays within 0 to 45.
    ASSERT_EQ (std::size (expectedFingerprints), 46u);
    const auto& row = expectedFingerprints[type - 1];
    EXPECT_EQ (test::fingerprintText (value), test::fingerprintText (row.value)) << row.name;
}

// The end of the range is exclusive, so the last type is 46. Test names may not contain spaces,
// unlike the labels in the table.
INSTANTIATE_TEST_SUITE_P (EveryType, EffectSlotFingerprint, testing::Range (1, 47),
                          [] (const testing::TestParamInfo<int>& param) { return "type" + std::to_string (param.param); });

} // namespace effectSlotFingerprintTest
} // namespace
} // namespace zarvo
