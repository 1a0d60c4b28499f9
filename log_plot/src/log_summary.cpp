/*
 * Gives a log's summary by one of three routes: a regular file of known size goes to the threaded
 * reader, any other path to the stream reader, and readings already in memory are summed up here.
 */
#include "log_plot/log_summary.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "file_summary.h"
#include "stream_summary.h"

namespace log_plot {

LogSummary summarizeLog(const std::string& path, std::uint64_t columns, const ReadPlan& plan)
{
    std::error_code error;
    const std::filesystem::path fileName = std::filesystem::u8path(path);
    if (std::filesystem::is_regular_file(fileName, error)) {
        // A size that cannot be had is no error: the path then falls through to the stream reader,
        // as a pipe does.
        const std::uintmax_t size = std::filesystem::file_size(fileName, error);
        if (!error) {
            return summarizeFile(path, size, columns, plan);
        }
    }
    return summarizeStream(path, columns);
}

LogSummary summarizeReadings(const log_reading::TemperatureLog& log, std::uint64_t columns)
{
    LogSummary summary;
    summary.readingCount = log.temperatures.size();
    // Without readings there is no lowest or highest to dereference, so the figures keep their
    // initial values.
    if (!log.temperatures.empty()) {
        const auto [lowest, highest] = std::minmax_element(log.temperatures.begin(), log.temperatures.end());
        summary.lowestTemperature = *lowest;
        summary.highestTemperature = *highest;
        // The 64-bit zero makes the whole sum 64 bits wide. In 32 bits, readings of 2000 would
        // overflow after about 1.07 million.
        summary.temperatureSum = std::accumulate(log.temperatures.begin(), log.temperatures.end(), std::int64_t{0});
    }
    summary.temperaturePoints = keepColumnExtremes(log.temperatures, columns);
    summary.valuePoints = keepColumnExtremes(log.values, columns);
    summary.cutLastLine = log.cutLastLine;
    summary.loneTemperature = log.loneTemperature;
    summary.headlessValue = log.headlessValue;
    summary.nulBytes = log.nulBytes;
    return summary;
}

std::vector<std::string> leftOutNotices(const std::string& name, const LogSummary& log)
{
    // The notices are worded for a TemperatureLog, so one without readings carries just the four
    // fields copied here.
    log_reading::TemperatureLog leftOut;
    leftOut.cutLastLine = log.cutLastLine;
    leftOut.loneTemperature = log.loneTemperature;
    leftOut.headlessValue = log.headlessValue;
    leftOut.nulBytes = log.nulBytes;
    return log_reading::leftOutNotices(name, leftOut);
}

}  // namespace log_plot
