#pragma once

#include <cstdint>
#include <vector>

namespace log_plot {

struct SeriesPoint {
    std::uint64_t index;  // position in the series, 0 for the first reading
    std::int32_t value;
};

// The points worth drawing when the series is `columns` pixels wide: all of
// them when they fit; otherwise, for each column, its lowest and its highest
// point in the order they occurred, so a one-reading spike still shows and a
// million readings draw as cheaply as a thousand.
std::vector<SeriesPoint> keepColumnExtremes(const std::vector<std::int32_t>& series, std::uint64_t columns);

}  // namespace log_plot
