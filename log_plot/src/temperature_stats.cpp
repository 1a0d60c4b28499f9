#include "temperature_stats.h"

#include <algorithm>
#include <numeric>

#include "log_reading/temperature_mean.h"

namespace log_plot {

TemperatureStats temperatureStats(const std::vector<std::int32_t>& temperatures)
{
    const auto [lowest, highest] = std::minmax_element(temperatures.begin(), temperatures.end());
    const std::int64_t sum = std::accumulate(temperatures.begin(), temperatures.end(), std::int64_t{0});
    return {*lowest, log_reading::meanHundredths(sum, temperatures.size()), *highest};
}

}  // namespace log_plot
