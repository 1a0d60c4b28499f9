#pragma once

#include <string>

#include "log_reading/log_reader.h"

namespace log_plot {

// The whole chart of `log` as a standalone SVG document: temperature against
// reading number on the left axis, the 8-bit value on its own right axis,
// and a title with the count and the lowest, mean and highest temperature.
// `sourceName` is shown under the title to say which log this is.
std::string renderChart(const log_reading::TemperatureLog& log, const std::string& sourceName);

}  // namespace log_plot
