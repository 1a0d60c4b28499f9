#include "joined_log.h"

#include <algorithm>
#include <limits>

namespace log_plot {

namespace {

using reading_index::Extremes;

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

void addFigures(const PieceSummary& piece, LogSummary& summary)
{
    summary.readingCount += piece.readingCount;
    summary.temperatureSum += piece.temperatureSum;
    summary.lowestTemperature = std::min(summary.lowestTemperature, piece.lowestTemperature);
    summary.highestTemperature = std::max(summary.highestTemperature, piece.highestTemperature);
    summary.nulBytes += piece.reader.nulBytes();
}

// A piece's indexes after those of the pieces before it, which hold
// `whole.summary.readingCount` readings.
void moveIndexes(PieceSummary& piece, WholeLog& whole)
{
    for (reading_index::BlockIndex& index : piece.indexes) {
        if (index.size() > 0) {
            whole.indexes.push_back(std::move(index));
        }
    }
    piece.indexes = {};
}

// Each index with the number of its first reading, once every index is in
// place (the vector no longer moves).
void listPieces(WholeLog& whole)
{
    std::uint64_t first = 0;
    for (const reading_index::BlockIndex& index : whole.indexes) {
        whole.pieces.push_back({&index, first});
        first += index.size();
    }
}

// A series' point at the extreme `kind` of a column.
SeriesPoint pointOf(const Extremes& column, int kind, bool temperature)
{
    const reading_index::PackedReading reading = column.reading[static_cast<std::size_t>(kind)];
    const std::uint32_t value = temperature ? reading_index::temperatureOf(reading) : reading_index::valueOf(reading);
    return {column.at[static_cast<std::size_t>(kind)], static_cast<std::int32_t>(value)};
}

}  // namespace

Extremes HeldBlock::extremes(std::uint64_t begin, std::uint64_t end) const
{
    Extremes found;
    for (std::uint64_t index = begin; index < end; ++index) {
        found.take(index, readings_[static_cast<std::size_t>(index - from_)]);
    }
    return found;
}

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
        moveIndexes(piece, whole);
        addFigures(piece, summary);
        if (k == 0) {
            summary.headlessValue = piece.reader.headlessValue();
        }
        if (k + 1 == pieces.size()) {
            takeLeftOut(piece.reader, linesBefore, summary);
            if (piece.holdsLastBlock && !piece.lastBlock.empty()) {
                const std::uint64_t from = summary.readingCount - piece.lastBlock.size();
                whole.held = std::make_unique<HeldBlock>(from, std::move(piece.lastBlock));
            }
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
    listPieces(whole);
    return whole;
}

void takePoints(WholeLog& whole, std::uint64_t columns, const reading_index::BlockReader& readBack)
{
    LogSummary& summary = whole.summary;
    if (summary.readingCount == 0) {
        return;
    }
    const std::vector<Extremes> records =
        reading_index::columnRecords(whole.pieces, 0, summary.readingCount, columns, whole.held.get(), readBack);
    summary.temperaturePoints.reserve(2 * records.size());
    summary.valuePoints.reserve(2 * records.size());
    for (const Extremes& column : records) {
        appendColumnPoints(pointOf(column, reading_index::kLowestTemperature, true),
                           pointOf(column, reading_index::kHighestTemperature, true), summary.temperaturePoints);
        appendColumnPoints(pointOf(column, reading_index::kLowestValue, false),
                           pointOf(column, reading_index::kHighestValue, false), summary.valuePoints);
    }
}

}  // namespace log_plot
