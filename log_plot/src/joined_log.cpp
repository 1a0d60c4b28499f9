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

// What the log's end holds that is no reading, as the last piece found it.
void takeLeftOut(const log_reading::LocatedLineReader& last, std::uint64_t linesBefore, LogSummary& summary)
{
    summary.cutLastLine = inWholeLog(last.cutLastLine(), linesBefore);
    summary.loneTemperature = inWholeLog(last.loneTemperature(), linesBefore);
}

// A piece's blocks of a series, numbered in the whole log from `first`,
// after those of the pieces before it; the piece's own are let go.
void appendBlocks(SeriesBlocks& series, std::uint64_t first, std::uint64_t blockReadings, std::vector<Block>& blocks)
{
    for (std::size_t j = 0; j < series.blocks.size(); ++j) {
        Extremes extremes = series.blocks[j];
        extremes.lowest.index += first;
        extremes.highest.index += first;
        const std::uint64_t start = first + j * blockReadings;
        blocks.push_back({start, std::min(start + blockReadings, first + series.count), extremes});
    }
    series.blocks = {};
}

void addFigures(const PieceSummary& piece, LogSummary& summary)
{
    summary.readingCount += piece.temperatures.count;
    summary.temperatureSum += piece.temperatureSum;
    summary.lowestTemperature = std::min(summary.lowestTemperature, piece.lowestTemperature);
    summary.highestTemperature = std::max(summary.highestTemperature, piece.highestTemperature);
    summary.nulBytes += piece.reader.nulBytes();
}

}  // namespace

WholeLog joinPieces(const std::string& name, std::vector<PieceSummary>& pieces)
{
    WholeLog whole;
    LogSummary& summary = whole.summary;
    summary.lowestTemperature = std::numeric_limits<std::int32_t>::max();
    summary.highestTemperature = std::numeric_limits<std::int32_t>::min();
    std::uint64_t linesBefore = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        PieceSummary& piece = pieces[k];
        if (const std::optional<log_reading::LineProblem>& problem = piece.problem) {
            throwProblem(name, linesBefore + problem->lineNumber, problem->message);
        }
        for (const Checkpoint& checkpoint : piece.checkpoints) {
            whole.checkpoints.push_back({checkpoint.offset, summary.readingCount + checkpoint.reading});
        }
        appendBlocks(piece.temperatures, summary.readingCount, piece.blockReadings, whole.temperatureBlocks);
        appendBlocks(piece.values, summary.readingCount, piece.blockReadings, whole.valueBlocks);
        addFigures(piece, summary);
        if (k == 0) {
            summary.headlessValue = piece.reader.headlessValue();
        }
        if (k + 1 == pieces.size()) {
            takeLeftOut(piece.reader, linesBefore, summary);
        } else {
            // The next piece was read from a fresh start, which holds only
            // if this one ended with a whole reading.
            if (std::optional<log_reading::LineProblem> problem =
                    piece.reader.problemWithNextLine(pieces[k + 1].firstLine)) {
                throwProblem(name, linesBefore + problem->lineNumber, problem->message);
            }
        }
        linesBefore += piece.reader.lineNumber();
    }
    return whole;
}

}  // namespace log_plot
