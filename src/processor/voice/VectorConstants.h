#pragma once

// Constants of the oscillators' vector paths as ready four-lane rows. They are defined in
// their own source file on purpose: where the compiler sees the values it rebuilds each
// row from one double with a broadcast on every use, while a row it has to read from
// memory folds into the multiplication or addition that uses it.

namespace zarvo::vectorConstants
{

struct alignas (32) FourLanes
{
    double lanes[4];
};

// sineSeries, each coefficient in all four lanes.
extern const FourLanes sineSeries[11];

} // namespace zarvo::vectorConstants
