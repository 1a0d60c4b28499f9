#pragma once

#include <cstdint>

#include "log_plot/log_summary.h"

namespace log_plot {

// In hundredths of a degree, like the log itself; the mean is rounded to the
// nearest hundredth so it prints exactly like the other two.
struct TemperatureStats {
    std::int64_t minimum;
    std::int64_t mean;
    std::int64_t maximum;
};

// `log` must have readings.
TemperatureStats temperatureStats(const LogSummary& log);

}  // namespace log_plot
