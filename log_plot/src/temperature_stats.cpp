#include "temperature_stats.h"

#include <algorithm>
#include <numeric>

namespace log_plot {

namespace {

// Half up; temperatures are never negative.
std::int64_t roundedMean(std::int64_t sum, std::int64_t count)
{
    return (2 * sum + count) / (2 * count);
}

}  // namespace

TemperatureStats temperatureStats(const std::vector<std::int32_t>& temperatures)
{
    const auto [lowest, highest] = std::minmax_element(temperatures.begin(), temperatures.end());
    const std::int64_t sum = std::accumulate(temperatures.begin(), temperatures.end(), std::int64_t{0});
    const auto count = static_cast<std::int64_t>(temperatures.size());
    return {*lowest, roundedMean(sum, count), *highest};
}

}  // namespace log_plot
