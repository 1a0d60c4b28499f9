/*
 * Joins separately read stretches into one log, in file order. Each stretch counts readings and
 * lines from its own start, so joinStretches carries running totals of both and shifts blocks,
 * checkpoints and line numbers by them. It also checks each seam between stretches, and throws the
 * first problem in log order, whichever thread came upon its own first.
 */
#include "joined_log.h"

#include <algorithm>
#include <limits>

namespace log_plot {

namespace {

[[noreturn]] void throwProblem(const std::string& name, std::uint64_t lineNumber, const std::string& message)
{
    throw log_reading::LogError(name + ":" + std::to_string(lineNumber) + ": " + message);
}

std::optional<log_reading::LeftOutLine> inWholeLog(const std::optional<log_reading::LeftOutLine>& line,
                                                   std::uint64_t linesBefore)
{
    if (!line) {
        return std::nullopt;
    }
    return log_reading::LeftOutLine{linesBefore + line->lineNumber, line->text};
}

// What the log's end holds that is no reading, as the last stretch found it.
void takeLeftOut(const log_reading::LocatedLineReader& last, std::uint64_t linesBefore, LogSummary& summary)
{
    summary.cutLastLine = inWholeLog(last.cutLastLine(), linesBefore);
    summary.loneTemperature = inWholeLog(last.loneTemperature(), linesBefore);
}

// A stretch's blocks of a series, numbered in the whole log from `first`,
// after those of the stretches before it; the stretch's own are let go.
void appendBlocks(SeriesBlocks& series, std::uint64_t first, std::uint64_t blockReadings, std::vector<Block>& blocks)
{
    for (std::size_t j = 0; j < series.blocks.size(); ++j) {
        Extremes extremes = series.blocks[j];
        extremes.lowest.index += first;
        extremes.highest.index += first;
        // Only the last block can be short, and min cuts it to the readings there are: 600
        // readings from 1000 on in blocks of 256 give [1000,1256), [1256,1512) and [1512,1600).
        const std::uint64_t start = first + j * blockReadings;
        blocks.push_back({start, std::min(start + blockReadings, first + series.count), extremes});
    }
    series.blocks = {};
}

void addFigures(const StretchSummary& stretch, LogSummary& summary)
{
    summary.readingCount += stretch.temperatures.count;
    summary.temperatureSum += stretch.temperatureSum;
    summary.lowestTemperature = std::min(summary.lowestTemperature, stretch.lowestTemperature);
    summary.highestTemperature = std::max(summary.highestTemperature, stretch.highestTemperature);
    summary.nulBytes += stretch.reader.nulBytes();
}

}  // namespace

WholeLog joinStretches(const std::string& name, std::vector<StretchSummary>& stretches)
{
    WholeLog whole;
    LogSummary& summary = whole.summary;
    // Starting from the opposite ends lets the first stretch's figures replace both.
    summary.lowestTemperature = std::numeric_limits<std::int32_t>::max();
    summary.highestTemperature = std::numeric_limits<std::int32_t>::min();
    std::uint64_t linesBefore = 0;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        StretchSummary& stretch = stretches[k];
        if (const std::optional<log_reading::LineProblem>& problem = stretch.problem) {
            throwProblem(name, linesBefore + problem->lineNumber, problem->message);
        }
        for (const Checkpoint& checkpoint : stretch.checkpoints) {
            // readingCount still counts just the readings of earlier stretches here, which makes
            // it the offset for this one; addFigures must therefore come after the checkpoints and
            // both series.
            whole.checkpoints.push_back({checkpoint.offset, summary.readingCount + checkpoint.reading});
        }
        appendBlocks(stretch.temperatures, summary.readingCount, stretch.blockReadings, whole.temperatureBlocks);
        appendBlocks(stretch.values, summary.readingCount, stretch.blockReadings, whole.valueBlocks);
        addFigures(stretch, summary);
        // Only the first stretch begins where the log does, so a headless value is taken from it
        // alone.
        if (k == 0) {
            summary.headlessValue = stretch.reader.headlessValue();
        }
        if (k + 1 == stretches.size()) {
            takeLeftOut(stretch.reader, linesBefore, summary);
        } else {
            // The next stretch was read from a fresh start, which holds only
            // if this one ended with a whole reading.
            if (std::optional<log_reading::LineProblem> problem =
                    stretch.reader.problemWithNextLine(stretches[k + 1].firstLine)) {
                throwProblem(name, linesBefore + problem->lineNumber, problem->message);
            }
        }
        // Raised last, since the problems and left-out lines above are numbered within this
        // stretch.
        linesBefore += stretch.reader.lineNumber();
    }
    return whole;
}

}  // namespace log_plot
