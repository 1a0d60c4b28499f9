#pragma once

#include <cstdint>
#include <vector>

namespace log_plot {

// Axes count in whole units (hundredths of a degree, readings, values), so
// ticks land on exact numbers and their labels carry no rounding noise.

// The smallest step of the form 1, 2 or 5 times a power of ten that covers
// `span` in at most `most_intervals` steps.
std::int64_t nice_step(std::int64_t span, int most_intervals);

// Every multiple of `step` from `low` to `high`, both included.
std::vector<std::int64_t> ticks_between(std::int64_t low, std::int64_t high, std::int64_t step);

struct AxisRange {
    std::int64_t low;
    std::int64_t high;
    std::int64_t step;
};

// `low`..`high` widened outward to whole nice steps.
AxisRange nice_range(std::int64_t low, std::int64_t high, int most_intervals);

}  // namespace log_plot
