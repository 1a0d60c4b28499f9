/*
 * Summarises a log file in two parallel passes. The first cuts the file into stretches, reads them
 * on several threads and joins them into one WholeLog with checkpoints and block extremes. A
 * column edge inside a block cannot be answered from those, so the second pass reads such readings
 * again, each group from the checkpoint before it. A malformed line or too few readings in the
 * second pass means the file is no longer what the first one read, and throws LogError.
 */
#include "file_summary.h"

#include <algorithm>
#include <thread>

#include "column_plan.h"
#include "joined_log.h"
#include "log_file.h"
#include "log_reading/located_line_reader.h"
#include "log_reading/log_format.h"
#include "parallel_tasks/run_tasks.h"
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
// Bytes read at a time where a few readings are read again.
constexpr std::size_t kRereadBytes = std::size_t{64} << 10;

// Fills in the fields left at zero and keeps those the caller set. Threads come first, because the
// stretch length is worked out from their number.
ReadPlan completePlan(const ReadPlan& plan, std::uint64_t size)
{
    ReadPlan complete = plan;
    if (complete.threads == 0) {
        // hardware_concurrency may return 0 when it cannot tell; the clamp turns that into one
        // thread.
        complete.threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    }
    if (complete.stretchBytes == 0) {
        // With 8 threads a 4 GiB log is cut into stretches of 4 GiB / 32 = 128 MiB, while a log of
        // 100 MiB stays at the 16 MiB minimum.
        complete.stretchBytes =
            std::max(kShortestStretch, size / (std::uint64_t{complete.threads} * kStretchesPerThread));
    }
    if (complete.blockReadings == 0) {
        // Blocks lengthen with the log, so that their number stays bounded near kMostBlocks even
        // if the log holds nothing but the shortest readings.
        complete.blockReadings =
            std::max(kFewestBlockReadings, size / (log_reading::kShortestReadingBytes * std::uint64_t{kMostBlocks}));
    }
    return complete;
}

// The rereads that start from one checkpoint, read in one go.
class RereadVisitor {
public:
    // firstReading is the checkpoint's number in the whole log, as the rereads are numbered too.
    // Both lists must be sorted by begin and free of overlaps: the cursors only move forward, and
    // done() looks at the last range alone.
    RereadVisitor(std::uint64_t firstReading, std::vector<Reread*> temperatures, std::vector<Reread*> values)
        : next_(firstReading), temperatures_(std::move(temperatures)), values_(std::move(values))
    {
    }

    void reading(const log_reading::Reading& reading, std::uint64_t /*place*/)
    {
        take(temperatures_, temperatureCursor_, next_, reading.hundredths);
        take(values_, valueCursor_, next_, reading.value);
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
        // Ranges that ended before this reading are passed for good. With [10,15) and [40,42)
        // wanted, reading 15 moves the cursor to the second range, and 15 to 39 are then ignored
        // until 40 falls inside it.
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

// Feeds the log from the checkpoint on until the visitor has all its readings, which usually takes
// a small part of the file. The offset must be where a reading starts, as the line reader here is
// a fresh one.
void rereadFrom(const std::string& path, std::uint64_t size, const Checkpoint& checkpoint, RereadVisitor& visitor)
{
    LogFile file(path);
    std::vector<char> buffer(kRereadBytes);
    log_reading::LocatedLineReader reader;
    const auto onReading = [&visitor](const log_reading::Reading& reading, std::uint64_t place) {
        visitor.reading(reading, place);
    };
    // The log read the first time held no problem here.
    const auto onProblem = [&path](const log_reading::LineProblem& /*problem*/) { throwChanged(path); };
    std::uint64_t at = checkpoint.offset;
    while (!visitor.done() && at < size) {
        // Capped at the size the log had at first, so that lines appended since are not read.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
        const std::size_t got = file.readAt(at, buffer.data(), wanted);
        if (got == 0) {
            throwChanged(path);
        }
        reader.feed(std::string_view(buffer.data(), got), at, onReading, onProblem);
        at += got;
    }
    // The input ran out with readings still wanted; finishLog may yet hand over a last one before
    // the log counts as changed.
    if (!visitor.done()) {
        reader.finishLog(onReading);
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
        // upper_bound finds the first checkpoint past the reading, and the one before it is where
        // to start: with checkpoints at readings 0, 1000 and 2000, a reread from 1500 gets index 2
        // - 1 = 1. This needs checkpoints in ascending order, the first no later than any reread.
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
    // Each reread belongs to one checkpoint and so to one task, which lets the tasks fill in their
    // `found` without a lock. The pointers hold because the vector of rereads does not grow
    // meanwhile.
    parallel_tasks::runTasks(used.size(), threads, [&](std::size_t task) {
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

}  // namespace

LogSummary summarizeFile(const std::string& path, std::uint64_t size, std::uint64_t columns, const ReadPlan& plan)
{
    const ReadPlan complete = completePlan(plan, size);
    LogFile file(path);
    const std::vector<StretchStart> starts = findStretchStarts(file, size, complete.stretchBytes);
    std::vector<StretchSummary> stretches(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        stretches[k].start = starts[k].offset;
        // A stretch ends where the next one starts, so the stretches cover the file without gap or
        // overlap.
        stretches[k].end = k + 1 < starts.size() ? starts[k + 1].offset : size;
        stretches[k].firstLine = starts[k].firstLine;
        stretches[k].blockReadings = complete.blockReadings;
    }
    // Each task writes to its own element of a vector sized beforehand, and problems wait in the
    // stretch for joinStretches to report in log order.
    parallel_tasks::runTasks(stretches.size(), complete.threads,
                             [&](std::size_t k) { readStretch(path, k + 1 == stretches.size(), stretches[k]); });
    WholeLog whole = joinStretches(path, stretches);
    stretches = {};
    ColumnPlan columnPlan = planColumns(whole, columns);
    readAgain(path, size, whole.checkpoints, columnPlan.rereads, complete.threads);
    // Must follow readAgain: the plan's columns refer to rereads whose extremes are filled in only
    // by then.
    takePoints(columnPlan, whole.summary);
    return whole.summary;
}

}  // namespace log_plot
