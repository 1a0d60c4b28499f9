// What a chart needs of a log, however long: its count, the whole run's
// lowest, mean and highest temperature, and for each series the readings worth
// drawing at the chart's width (column_summary.h). The log is never held in
// memory: a file is read in pieces on every core, each keeping only its
// blocks' extremes (reading_index), and a block where a column starts or
// ends inside it is read again from the file when its part could hold one
// of the column's extremes; a pipe is read once, its readings kept aside in
// a temporary file to read those few blocks again from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log_plot/column_summary.h"
#include "log_reading/log_reader.h"

namespace log_plot {

struct LogSummary {
    std::uint64_t readingCount = 0;
    // In hundredths; meaningful only when there are readings.
    std::int64_t temperatureSum = 0;
    std::int32_t lowestTemperature = 0;
    std::int32_t highestTemperature = 0;
    std::vector<SeriesPoint> temperaturePoints;
    std::vector<SeriesPoint> valuePoints;
    // What the log's ends hold that is no reading, as TemperatureLog has it.
    std::optional<log_reading::LeftOutLine> cutLastLine;
    std::optional<log_reading::LeftOutLine> loneTemperature;
    std::optional<log_reading::LeftOutLine> headlessValue;
    std::uint64_t nulBytes = 0;
};

// How a file is read: 0 leaves the choice to the reader (by the file's size
// and the machine's cores). Tests choose small ones, so that a small log is
// read in many pieces and blocks as a day's log is.
struct ReadPlan {
    std::uint64_t pieceBytes = 0;     // a piece read on its own thread, about this long
    std::uint64_t blockReadings = 0;  // readings whose extremes are kept as one
    unsigned threads = 0;
};

// The log at `path` summarized for a chart `columns` wide, in bounded
// memory. A file is read on up to plan.threads threads; anything else (a
// pipe, a device) is read once, as it comes, its readings kept aside in a
// temporary file (or, where none can be made, held in memory). Throws log_reading::LogError as readLog does, with the
// same message for the same log.
LogSummary summarizeLog(const std::string& path, std::uint64_t columns, const ReadPlan& plan = {});

// The same summary of readings already in memory.
LogSummary summarizeReadings(const log_reading::TemperatureLog& log, std::uint64_t columns);

// What to tell the user about what was left out, as log_reading::leftOutNotices says it.
std::vector<std::string> leftOutNotices(const std::string& name, const LogSummary& log);

}  // namespace log_plot
