#include "processor/voice/VectorConstants.h"
#include "processor/voice/Oscillators.h"

namespace zarvo::vectorConstants
{
namespace
{
constexpr FourLanes fourLanes (double x) noexcept
{
    return { { x, x, x, x } };
}
} // namespace

const FourLanes sineSeries[11] = {
    fourLanes (zarvo::sineSeries[0]), fourLanes (zarvo::sineSeries[1]), fourLanes (zarvo::sineSeries[2]),
    fourLanes (zarvo::sineSeries[3]), fourLanes (zarvo::sineSeries[4]), fourLanes (zarvo::sineSeries[5]),
    fourLanes (zarvo::sineSeries[6]), fourLanes (zarvo::sineSeries[7]), fourLanes (zarvo::sineSeries[8]),
    fourLanes (zarvo::sineSeries[9]), fourLanes (zarvo::sineSeries[10]),
};

} // namespace zarvo::vectorConstants
