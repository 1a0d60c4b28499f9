#pragma once

#include <cstdint>
#include <vector>

namespace log_plot {

// In hundredths of a degree, like the log itself; the mean is rounded to the
// nearest hundredth so it prints exactly like the other two.
struct TemperatureStats {
    std::int64_t minimum;
    std::int64_t mean;
    std::int64_t maximum;
};

// `temperatures` must not be empty.
TemperatureStats temperatureStats(const std::vector<std::int32_t>& temperatures);

}  // namespace log_plot
