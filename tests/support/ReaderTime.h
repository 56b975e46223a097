#pragma once

#include "dsp/Inlining.h"

#include <ctime>

namespace zarvo::test
{

// What a reader may spend on a hostile input, in processor time of the reading thread, so that
// a busy machine does not count: far below what a stuck or quadratic reader takes on these
// inputs (tens of seconds to minutes). The release build reads each of them in milliseconds,
// the test build in well under a second; the sanitizer build runs the scans of the largest,
// several MiB, many times slower.
#if defined(ZARVO_SANITIZED_BUILD)
inline constexpr double hostileReadBoundMilliseconds = 10000.0;
#else
inline constexpr double hostileReadBoundMilliseconds = 1000.0;
#endif

inline double threadMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1000.0 + static_cast<double> (now.tv_nsec) / 1.0e6;
}

} // namespace zarvo::test
