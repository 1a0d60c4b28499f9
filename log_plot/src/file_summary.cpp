#include "file_summary.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "log_file.h"
#include "parallel_tasks.h"
#include "stretch_summary.h"

namespace log_plot {

namespace {

using log_reading::LogError;

// Stretches shorter than this are not worth a thread.
constexpr std::uint64_t kShortestStretch = std::uint64_t{16} << 20;
// Threads at most, whatever the machine: each holds a buffer, and the disk
// or the memory's bandwidth is the limit well before.
constexpr unsigned kMostThreads = 16;
// Stretches a thread takes on, so that a slow one holds the rest up less.
constexpr unsigned kStretchesPerThread = 4;
// Blocks kept for a whole log, at most (about 80 bytes each), and the
// fewest readings in one: few enough, and small enough to read again fast.
constexpr std::uint64_t kMostBlocks = std::uint64_t{1} << 17;
constexpr std::uint64_t kFewestBlockReadings = 256;
// "0.00\n  0\n", the shortest a reading is in the log.
constexpr std::uint64_t kShortestReadingBytes = 9;
// Bytes read at a time where a few readings are read again.
constexpr std::size_t kRereadBytes = std::size_t{64} << 10;
constexpr std::size_t kNone = ~std::size_t{0};

enum class Series {
    Temperature,
    Value
};

// A block of a series, numbered in the whole log.
struct Block {
    std::uint64_t start;
    std::uint64_t end;
    Extremes extremes;
};

// The readings [begin, end) of a series, read again from the log.
struct Reread {
    Series series;
    std::uint64_t begin;
    std::uint64_t end;
    Extremes found;
};

// A column: the part of a block before it, the blocks whole inside it, the
// part of one after it.
struct ColumnParts {
    std::size_t head = kNone;
    Extremes middle;
    std::size_t tail = kNone;
};

struct WholeLog {
    std::vector<Block> temperatureBlocks;
    std::vector<Block> valueBlocks;
    std::vector<Checkpoint> checkpoints;
    LogSummary summary;
};

ReadPlan completePlan(const ReadPlan& plan, std::uint64_t size)
{
    ReadPlan complete = plan;
    if (complete.threads == 0) {
        complete.threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    }
    if (complete.stretchBytes == 0) {
        complete.stretchBytes =
            std::max(kShortestStretch, size / (std::uint64_t{complete.threads} * kStretchesPerThread));
    }
    if (complete.blockReadings == 0) {
        complete.blockReadings = std::max(kFewestBlockReadings, size / (kShortestReadingBytes * kMostBlocks));
    }
    return complete;
}

[[noreturn]] void throwProblem(const std::string& path, std::uint64_t lineNumber, const std::string& message)
{
    throw LogError(path + ":" + std::to_string(lineNumber) + ": " + message);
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
void takeLeftOut(const StretchReader& last, std::uint64_t linesBefore, LogSummary& summary)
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

// The stretches put together in order: the first line that is no reading
// where one should be is the log's error, as readLog would find it.
WholeLog joinStretches(const std::string& path, std::vector<StretchSummary>& stretches, std::uint64_t blockReadings)
{
    WholeLog whole;
    LogSummary& summary = whole.summary;
    summary.lowestTemperature = std::numeric_limits<std::int32_t>::max();
    summary.highestTemperature = std::numeric_limits<std::int32_t>::min();
    std::uint64_t linesBefore = 0;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        StretchSummary& stretch = stretches[k];
        if (const std::optional<LineProblem>& problem = stretch.reader.problem()) {
            throwProblem(path, linesBefore + problem->lineNumber, problem->message);
        }
        for (const Checkpoint& checkpoint : stretch.checkpoints) {
            whole.checkpoints.push_back({checkpoint.offset, summary.readingCount + checkpoint.reading});
        }
        appendBlocks(stretch.temperatures, summary.readingCount, blockReadings, whole.temperatureBlocks);
        appendBlocks(stretch.values, summary.readingCount, blockReadings, whole.valueBlocks);
        addFigures(stretch, summary);
        if (k == 0) {
            summary.headlessValue = stretch.reader.headlessValue();
        }
        if (k + 1 == stretches.size()) {
            takeLeftOut(stretch.reader, linesBefore, summary);
        } else {
            // The next stretch was read from a fresh start, which holds only
            // if this one ended with a whole reading.
            if (std::optional<LineProblem> problem = stretch.reader.problemWithNextLine(stretches[k + 1].firstLine)) {
                throwProblem(path, linesBefore + problem->lineNumber, problem->message);
            }
        }
        linesBefore += stretch.reader.lines();
    }
    return whole;
}

// Which blocks make each column of a series `count` points long drawn
// `columns` wide, and which parts of blocks must be read again.
std::vector<ColumnParts> planColumns(Series series, const std::vector<Block>& blocks, std::uint64_t count,
                                     std::uint64_t columns, std::vector<Reread>& rereads)
{
    // Fewer points than columns: a column a point, which keeps them all.
    const std::uint64_t used = std::min(count, columns);
    std::vector<ColumnParts> plan(used);
    std::size_t first = 0;
    for (std::uint64_t column = 0; column < used; ++column) {
        const std::uint64_t begin = column * count / used;
        const std::uint64_t end = (column + 1) * count / used;
        while (blocks[first].end <= begin) {
            ++first;
        }
        ColumnParts& parts = plan[column];
        for (std::size_t b = first; b < blocks.size() && blocks[b].start < end; ++b) {
            const Block& block = blocks[b];
            if (block.start >= begin && block.end <= end) {
                parts.middle.fold(block.extremes);
                continue;
            }
            const std::size_t reread = rereads.size();
            rereads.push_back({series, std::max(begin, block.start), std::min(end, block.end), {}});
            (block.start < begin ? parts.head : parts.tail) = reread;
        }
    }
    return plan;
}

// The rereads that start from one checkpoint, read in one go.
class RereadVisitor {
public:
    RereadVisitor(std::uint64_t firstReading, std::vector<Reread*> temperatures, std::vector<Reread*> values)
        : next_(firstReading), temperatures_(std::move(temperatures)), values_(std::move(values))
    {
    }

    void reading(std::int32_t hundredths, std::int32_t value, std::uint64_t /*lineOffset*/)
    {
        take(temperatures_, temperatureCursor_, next_, hundredths);
        take(values_, valueCursor_, next_, value);
        ++next_;
    }

    bool done() const
    {
        return (temperatures_.empty() || next_ >= temperatures_.back()->end) &&
               (values_.empty() || next_ >= values_.back()->end);
    }

private:
    static void take(const std::vector<Reread*>& wanted, std::size_t& cursor, std::uint64_t index, std::int32_t value)
    {
        while (cursor < wanted.size() && wanted[cursor]->end <= index) {
            ++cursor;
        }
        if (cursor < wanted.size() && wanted[cursor]->begin <= index) {
            wanted[cursor]->found.add(index, value);
        }
    }

    std::uint64_t next_;
    std::vector<Reread*> temperatures_;
    std::vector<Reread*> values_;
    std::size_t temperatureCursor_ = 0;
    std::size_t valueCursor_ = 0;
};

[[noreturn]] void throwChanged(const std::string& path)
{
    throw LogError(path + ": the log changed while it was read (a new run of the monitor?); draw it again");
}

void rereadFrom(const std::string& path, std::uint64_t size, const Checkpoint& checkpoint, RereadVisitor& visitor)
{
    LogFile file(path);
    std::vector<char> buffer(kRereadBytes);
    StretchReader reader;
    std::uint64_t at = checkpoint.offset;
    while (!visitor.done() && at < size) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
        const std::size_t got = file.readAt(at, buffer.data(), wanted);
        if (got == 0) {
            throwChanged(path);
        }
        reader.feed(std::string_view(buffer.data(), got), at, visitor);
        at += got;
        if (reader.problem()) {
            throwChanged(path);
        }
    }
    if (!visitor.done()) {
        reader.finishLog(visitor);
    }
    if (!visitor.done()) {
        throwChanged(path);
    }
}

// Reads every reread from the checkpoint before it, those of one checkpoint together.
void readAgain(const std::string& path, std::uint64_t size, const std::vector<Checkpoint>& checkpoints,
               std::vector<Reread>& rereads, unsigned threads)
{
    std::vector<std::vector<Reread*>> byCheckpoint(checkpoints.size());
    for (Reread& reread : rereads) {
        const auto after =
            std::upper_bound(checkpoints.begin(), checkpoints.end(), reread.begin,
                             [](std::uint64_t reading, const Checkpoint& c) { return reading < c.reading; });
        byCheckpoint[static_cast<std::size_t>(after - checkpoints.begin()) - 1].push_back(&reread);
    }
    std::vector<std::size_t> used;
    for (std::size_t c = 0; c < byCheckpoint.size(); ++c) {
        if (!byCheckpoint[c].empty()) {
            used.push_back(c);
        }
    }
    runTasks(used.size(), threads, [&](std::size_t task) {
        const std::size_t c = used[task];
        std::vector<Reread*> temperatures;
        std::vector<Reread*> values;
        for (Reread* reread : byCheckpoint[c]) {
            (reread->series == Series::Temperature ? temperatures : values).push_back(reread);
        }
        const auto byBegin = [](const Reread* a, const Reread* b) { return a->begin < b->begin; };
        std::sort(temperatures.begin(), temperatures.end(), byBegin);
        std::sort(values.begin(), values.end(), byBegin);
        RereadVisitor visitor(checkpoints[c].reading, std::move(temperatures), std::move(values));
        rereadFrom(path, size, checkpoints[c], visitor);
    });
}

std::vector<SeriesPoint> columnPoints(const std::vector<ColumnParts>& plan, const std::vector<Reread>& rereads)
{
    std::vector<SeriesPoint> points;
    points.reserve(2 * plan.size());
    for (const ColumnParts& parts : plan) {
        Extremes column;
        if (parts.head != kNone) {
            column.fold(rereads[parts.head].found);
        }
        column.fold(parts.middle);
        if (parts.tail != kNone) {
            column.fold(rereads[parts.tail].found);
        }
        if (!column.empty) {
            column.appendTo(points);
        }
    }
    return points;
}

}  // namespace

LogSummary summarizeFile(const std::string& path, std::uint64_t size, std::uint64_t columns, const ReadPlan& plan)
{
    const ReadPlan complete = completePlan(plan, size);
    LogFile file(path);
    const std::vector<StretchStart> starts = findStretchStarts(file, size, complete.stretchBytes);
    std::vector<StretchSummary> stretches(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        stretches[k].start = starts[k].offset;
        stretches[k].end = k + 1 < starts.size() ? starts[k + 1].offset : size;
        stretches[k].firstLine = starts[k].firstLine;
    }
    runTasks(stretches.size(), complete.threads, [&](std::size_t k) {
        readStretch(path, k + 1 == stretches.size(), complete.blockReadings, stretches[k]);
    });
    WholeLog whole = joinStretches(path, stretches, complete.blockReadings);
    stretches = {};
    LogSummary& summary = whole.summary;
    std::vector<Reread> rereads;
    const std::vector<ColumnParts> temperatureColumns =
        planColumns(Series::Temperature, whole.temperatureBlocks, summary.readingCount, columns, rereads);
    const std::vector<ColumnParts> valueColumns =
        planColumns(Series::Value, whole.valueBlocks, summary.readingCount, columns, rereads);
    readAgain(path, size, whole.checkpoints, rereads, complete.threads);
    summary.temperaturePoints = columnPoints(temperatureColumns, rereads);
    summary.valuePoints = columnPoints(valueColumns, rereads);
    return summary;
}

}  // namespace log_plot
