/*
 * Copies the eleven coefficients of zarvo::sineSeries into rows of eight equal lanes, so the
 * vector paths use the same numbers as that table.
 */
#include "processor/voice/VectorConstants.h"
#include "processor/voice/Oscillators.h"

namespace zarvo::vectorConstants
{
namespace
{
constexpr LaneConstant inEveryLane (double x) noexcept
{
    return { { x, x, x, x, x, x, x, x } };
}
} // namespace

// The zarvo:: prefix is needed: inside this namespace plain sineSeries names the array being
// defined.
const LaneConstant sineSeries[11] = {
    inEveryLane (zarvo::sineSeries[0]), inEveryLane (zarvo::sineSeries[1]), inEveryLane (zarvo::sineSeries[2]),
    inEveryLane (zarvo::sineSeries[3]), inEveryLane (zarvo::sineSeries[4]), inEveryLane (zarvo::sineSeries[5]),
    inEveryLane (zarvo::sineSeries[6]), inEveryLane (zarvo::sineSeries[7]), inEveryLane (zarvo::sineSeries[8]),
    inEveryLane (zarvo::sineSeries[9]), inEveryLane (zarvo::sineSeries[10]),
};

} // namespace zarvo::vectorConstants
