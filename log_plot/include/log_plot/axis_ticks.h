#pragma once

#include <cstdint>
#include <vector>

namespace log_plot {

// Axes count in whole units (hundredths of a degree, readings, values), so
// ticks land on exact numbers and their labels carry no rounding noise.

// The smallest step of the form 1, 2 or 5 times a power of ten that covers
// `span` in at most `mostIntervals` steps.
std::int64_t niceStep(std::int64_t span, int mostIntervals);

// Every multiple of `step` from `low` to `high`, both included.
std::vector<std::int64_t> ticksBetween(std::int64_t low, std::int64_t high, std::int64_t step);

struct AxisRange {
    std::int64_t low;
    std::int64_t high;
    std::int64_t step;
};

// `low`..`high` widened outward to whole nice steps.
AxisRange niceRange(std::int64_t low, std::int64_t high, int mostIntervals);

// The decimals a temperature label needs at a step given in hundredths:
// whole degrees for steps of whole degrees, and so on, so that every label is
// its grid line's value exactly and carries no zeros that mean nothing.
// log-view's page draws its temperature axis by the same rule (web/axis_ticks.js).
int labelDecimals(std::int64_t stepHundredths);

}  // namespace log_plot
