// A log file cut into stretches at line ends, and what each stretch holds,
// read on a thread of its own: its counts and temperature figures, the
// extremes of each block of its readings, and places in the file where a
// reader can start afresh.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log_file.h"
#include "log_reading/located_line_reader.h"
#include "series_extremes.h"

namespace log_plot {

struct StretchStart {
    std::uint64_t offset;
    std::string firstLine;  // its first line without the line end; empty for the log's start
};

// Where the log's stretches start, about `stretchBytes` apart: the log's own
// start, then each time the first temperature line after that many bytes
// (a reading's place, located_line_reader.h). Reads only a few bytes at each
// place.
std::vector<StretchStart> findStretchStarts(LogFile& file, std::uint64_t size, std::uint64_t stretchBytes);

// The start of a temperature line, with the number of readings before it.
struct Checkpoint {
    std::uint64_t offset;
    std::uint64_t reading;
};

// Blocks a stretch keeps, at most (about 80 bytes each): past that, two
// blocks become one, so that a log of any length costs the same.
constexpr std::size_t kMostBlocks = std::size_t{1} << 17;
// The fewest readings in a block to begin with.
constexpr std::uint64_t kFewestBlockReadings = 256;

// One series of a stretch (its temperatures or its values) in blocks of
// `blockReadings` points, numbered from the stretch's first.
struct SeriesBlocks {
    std::uint64_t count = 0;
    std::vector<Extremes> blocks;

    // Into the block started last.
    void add(std::int32_t value)
    {
        blocks.back().add(count, value);
        ++count;
    }

    // Blocks twice as long: each two in a row folded into one.
    void mergePairs()
    {
        const std::size_t merged = (blocks.size() + 1) / 2;
        for (std::size_t i = 0; i < merged; ++i) {
            Extremes pair = blocks[2 * i];
            if (2 * i + 1 < blocks.size()) {
                pair.fold(blocks[2 * i + 1]);
            }
            blocks[i] = pair;
        }
        blocks.resize(merged);
    }
};

struct StretchSummary {
    std::uint64_t blockReadings = 0;  // of each block
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string firstLine;
    SeriesBlocks temperatures;
    SeriesBlocks values;
    std::int64_t temperatureSum = 0;
    std::int32_t lowestTemperature = std::numeric_limits<std::int32_t>::max();
    std::int32_t highestTemperature = std::numeric_limits<std::int32_t>::min();
    // One a block; the first is the stretch's start.
    std::vector<Checkpoint> checkpoints;
    // As it was at the stretch's end; its lines count from the stretch's first.
    log_reading::LocatedLineReader reader;
    // The stretch's first line that is no reading where one should be: nothing
    // after it is taken.
    std::optional<log_reading::LineProblem> problem;
};

class ReadingSpool;

// Reads a stretch's bytes with its reader and takes its readings in, up to
// its first problem: its figures, its blocks and its checkpoints, and gives
// each reading to `spool` too when there is one.
class StretchVisitor {
public:
    explicit StretchVisitor(StretchSummary& summary, ReadingSpool* spool = nullptr);

    // The stretch's bytes that come next, which start at `offset` in the log.
    void feed(std::string_view bytes, std::uint64_t offset);
    // The log ends with the bytes fed last.
    void finishLog();

private:
    void reading(const log_reading::Reading& reading, std::uint64_t place);
    // Before the reading that starts a block.
    void startBlock();

    StretchSummary& summary_;
    ReadingSpool* spool_;
    std::uint64_t nextCheckpoint_;
    std::uint64_t leftInBlock_ = 0;
};

// Reads [summary.start, summary.end) of the log at `path` in blocks of
// summary.blockReadings readings at first; `lastOfLog` when the log ends there.
void readStretch(const std::string& path, bool lastOfLog, StretchSummary& summary);

}  // namespace log_plot
