#pragma once

#include "effects/catalogue/EffectSlotParameters.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zarvo::test
{

struct LetterValue
{
    char letter; // 'A'..'P'
    float value;
};

// A slot record with every letter at `fill`, then the given letters.
inline EffectSlotParameters makeLetters (std::initializer_list<LetterValue> letters, float fill = 50.0f)
{
    EffectSlotParameters p;
    p.mix = 100.0f;
    for (auto field : effectSlotLetterFields)
        p.*field = fill;
    for (const auto& l : letters)
        p.*effectSlotLetterFields[l.letter - 'A'] = l.value;
    return p;
}

// Reproducible program-like stereo input: noise bursts over a decaying sine.
struct StereoTestSignal
{
    std::uint32_t seed = 0x9e3779b9u;
    float amplitude = 0.8f;

    void next (int n, float& left, float& right) noexcept
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const float noise = static_cast<float> (seed) * (2.0f / 4294967296.0f) - 1.0f;
        const bool loud = (n / 700) % 3 != 2;
        const float tone = std::sin (0.031f * static_cast<float> (n));
        left = amplitude * (loud ? 0.7f * tone + 0.3f * noise : 0.001f * noise);
        right = amplitude * (loud ? 0.5f * noise - 0.5f * tone : -0.001f * noise);
    }
};

// A kernel under test: how its family state is prepared, reset and run for one case.
template <typename State>
struct KernelCase
{
    const char* name;
    int selector; // the model or algorithm the case writes into the state
    void (*select) (State&, int);
    void (*process) (State&, float&, float&, const EffectSlotParameters&, float mix, double rate);
};

// Finite and bounded output at extreme letters and rates, a reset that reproduces a fresh
// state's output, and no heap traffic while processing or resetting.
template <typename State, typename Prepare, typename Reset>
void checkKernelHygiene (const KernelCase<State>& c, Prepare prepare, Reset reset, float bound)
{
    SCOPED_TRACE (c.name);
    juce::ScopedNoDenormals noDenormals;

    for (const double rate : { 8000.0, 192000.0 })
        for (const float letters : { -1000.0f, 0.0f, 100.0f, 1000.0f })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " letters " << letters);
            auto state = std::make_unique<State>();
            prepare (*state, rate);
            c.select (*state, c.selector);
            const auto p = makeLetters ({}, letters);
            StereoTestSignal signal;
            float worst = 0.0f;
            bool finite = true;
            for (int n = 0; n < 6000; ++n)
            {
                float l, r;
                signal.next (n, l, r);
                if (n % 997 == 0)
                    l = r = 3.0f; // isolated overs
                c.process (*state, l, r, p, 1.0f, rate);
                finite = finite && std::isfinite (l) && std::isfinite (r);
                worst = std::max ({ worst, std::abs (l), std::abs (r) });
            }
            EXPECT_TRUE (finite);
            EXPECT_LE (worst, bound);
        }

    const double rate = 48000.0;
    const auto p = makeLetters ({ { 'A', 30.0f }, { 'C', 70.0f }, { 'E', 20.0f } });
    auto render = [&] (State& state, std::vector<float>& out)
    {
        StereoTestSignal signal;
        out.clear();
        for (int n = 0; n < 4000; ++n)
        {
            float l, r;
            signal.next (n, l, r);
            c.process (state, l, r, p, 0.8f, rate);
            out.push_back (l);
            out.push_back (r);
        }
    };

    auto state = std::make_unique<State>();
    prepare (*state, rate);
    c.select (*state, c.selector);
    std::vector<float> fresh, again;
    fresh.reserve (8000);
    again.reserve (8000);
    render (*state, fresh);
    {
        AllocationGuard guard;
        render (*state, again); // spoil the state with history
        reset (*state, rate);
        render (*state, again);
    }
    EXPECT_EQ (fresh, again);
}

} // namespace zarvo::test
