#pragma once

// Constants of the oscillators' vector paths as ready rows of lanes, eight wide so that every
// register width reads its own number from the front. They are defined in their own source
// file on purpose: where the compiler sees the values it rebuilds each row from one double
// with a broadcast on every use, while a row it has to read from memory folds into the
// multiplication or addition that uses it.

namespace zarvo::vectorConstants
{

struct alignas (64) LaneConstant
{
    double lanes[8];
};

// sineSeries, each coefficient in every lane.
extern const LaneConstant sineSeries[11];

} // namespace zarvo::vectorConstants
