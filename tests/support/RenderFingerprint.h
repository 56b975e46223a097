#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace zarvo::test
{

// A 64-bit FNV-1a hash over the exact bits of rendered samples: equal fingerprints mean
// equal output to the last bit. The fingerprint tables of the render tests hold what the
// engine produced when they were written; a deliberate change of sound updates them.
struct RenderFingerprint
{
    std::uint64_t value = 0xcbf29ce484222325ull;

    void add (const float* samples, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            for (int byte = 0; byte < 4; ++byte)
            {
                value ^= (bits >> (8 * byte)) & 0xffu;
                value *= 0x100000001b3ull;
            }
        }
    }

    void add (float sample) noexcept { add (&sample, 1); }

    // Another fingerprint folded in, so one row can stand for many renders.
    void add (const RenderFingerprint& other) noexcept
    {
        for (int byte = 0; byte < 8; ++byte)
        {
            value ^= (other.value >> (8 * byte)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
};

// One row of a fingerprint table: what a named render gave when the table was written.
struct FingerprintRow
{
    const char* name;
    std::uint64_t value;
};

inline std::string fingerprintText (std::uint64_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::setw (16) << std::setfill ('0') << value << "ull";
    return text.str();
}

// ZARVO_PRINT_FINGERPRINTS=1 prints every computed row, for writing a table anew.
inline void reportFingerprint (const std::string& name, std::uint64_t value)
{
    if (std::getenv ("ZARVO_PRINT_FINGERPRINTS") != nullptr)
        std::cout << "    { \"" << name << "\", " << fingerprintText (value) << " },\n";
}

} // namespace zarvo::test
