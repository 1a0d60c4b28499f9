#pragma once

#include <string>

#include "log_reader.h"

namespace log_plot {

// The whole chart of `log` as a standalone SVG document: temperature against
// reading number on the left axis, the 8-bit value on its own right axis,
// and a title with the count and the lowest, mean and highest temperature.
// `source_name` is shown under the title to say which log this is.
std::string render_chart(const TemperatureLog& log, const std::string& source_name);

}  // namespace log_plot
