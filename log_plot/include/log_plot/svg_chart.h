#pragma once

#include <cstdint>
#include <string>

#include "log_plot/log_summary.h"

namespace log_plot {

// The chart's width in pixel columns, which its series are summarized to.
constexpr std::uint64_t kChartColumns = 800;

// The whole chart of a log summarized at kChartColumns as a standalone SVG
// document: temperature against reading number on the left axis, the 8-bit
// value on its own right axis, and a title with the count and the lowest,
// mean and highest temperature. `sourceName` is shown under the title to say
// which log this is.
std::string renderChart(const LogSummary& log, const std::string& sourceName);

}  // namespace log_plot
