#pragma once

#include <cmath>

namespace zarvo
{

// Nearest integer, exact halves going to the even neighbour (the default IEEE rounding
// mode; std::round would send them away from zero).
inline int roundHalfEven (double value) noexcept
{
    return static_cast<int> (std::nearbyint (value));
}

} // namespace zarvo
