#pragma once

#include <atomic>

namespace zarvo
{

// Reads a parameter's raw value cell, bound once at construction; a missing cell (a
// layout without that parameter) reads as the given fallback. Safe on the audio thread.
inline float readCell (const std::atomic<float>* cell, float fallback) noexcept
{
    return cell != nullptr ? cell->load (std::memory_order_relaxed) : fallback;
}

} // namespace zarvo
