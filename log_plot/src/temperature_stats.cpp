/*
 * Takes both extremes from the summary as they are and computes only the mean, from sum and count.
 */
#include "temperature_stats.h"

#include "log_reading/temperature_mean.h"

namespace log_plot {

TemperatureStats temperatureStats(const LogSummary& log)
{
    return {log.lowestTemperature, log_reading::meanHundredths(log.temperatureSum, log.readingCount),
            log.highestTemperature};
}

}  // namespace log_plot
