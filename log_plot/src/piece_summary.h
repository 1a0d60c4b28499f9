// A log file cut into pieces at line ends, and what each piece holds,
// read on a thread of its own: its counts and temperature figures, and the
// extremes of each block of its readings with where in the file each block
// starts (reading_index's BlockIndex), to read a block again from.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log_file.h"
#include "log_reading/located_line_reader.h"
#include "reading_index/block_index.h"

namespace log_plot {

struct PieceStart {
    std::uint64_t offset;
    std::string firstLine;  // its first line without the line end; empty for the log's start
};

// Where the log's pieces start, about `pieceBytes` apart: the log's own
// start, then near each multiple of that many bytes at a temperature line
// (a reading's place, located_line_reader.h), as log_reading's
// pieceStartInWindow says. Reads only a few bytes at each place.
std::vector<PieceStart> findPieceStarts(LogFile& file, std::uint64_t size, std::uint64_t pieceBytes);

// Blocks an index of a piece keeps, at most (about 34 bytes each, its
// levels included): a piece longer than that many blocks of its first size
// (a log that is no file, whose size is not known ahead) goes on in a new
// index of blocks twice as long, so that a log of any length costs about the
// same. A file's blocks are sized from its length, and its pieces stay well
// within one index each.
constexpr std::uint64_t kMostIndexBlocks = std::uint64_t{1} << 14;
// The fewest readings in a block: a short file's, and a stream's first.
constexpr std::uint64_t kFewestBlockReadings = 256;

struct PieceSummary {
    // `blockReadings`: the readings of each block of its first index.
    explicit PieceSummary(std::uint64_t blockReadings) : blockReadings(blockReadings) {}

    std::uint64_t blockReadings;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string firstLine;
    // Its readings' block extremes once it is read, each index aligned at
    // its own first reading and finished: one index, or more for a piece
    // longer than kMostIndexBlocks blocks (side by side, as reading_index's
    // IndexPiece has them). Where each block starts is a place in the log.
    std::vector<reading_index::BlockIndex> indexes;
    std::uint64_t readingCount = 0;
    std::int64_t temperatureSum = 0;
    std::int32_t lowestTemperature = std::numeric_limits<std::int32_t>::max();
    std::int32_t highestTemperature = std::numeric_limits<std::int32_t>::min();
    // As it was at the piece's end; its lines count from the piece's first.
    log_reading::LocatedLineReader reader;
    // The piece's first line that is no reading where one should be: nothing
    // after it is taken.
    std::optional<log_reading::LineProblem> problem;
    // The log's last piece holds the readings of its last block whole: the
    // log's last reading may be a value line with no line end, which only
    // the end of the log completes, so that block is not read back.
    bool holdsLastBlock = false;
    std::vector<reading_index::PackedReading> lastBlock;
};

class ReadingSpool;

// Reads a piece's bytes with its reader and takes its readings in, up to
// its first problem: its figures and its blocks, and gives each reading to
// `spool` too when there is one. What changes at every reading is the
// visitor's and the summary's, which the reading thread keeps apart from
// the other threads' (on its stack): written beside another thread's, the
// same cache line would go back and forth between their cores.
class PieceVisitor {
public:
    explicit PieceVisitor(PieceSummary& summary, ReadingSpool* spool = nullptr);

    // The piece's bytes that come next, which start at `offset` in the log.
    void feed(std::string_view bytes, std::uint64_t offset);
    // The log ends with the bytes fed last.
    void finishLog();
    // No more bytes come: the blocks are whole, the last one ending at `end`
    // in the log.
    void finish(std::uint64_t end);

private:
    void reading(const log_reading::Reading& reading, std::uint64_t place);
    // Before the reading that starts a block.
    void startBlock(std::uint64_t place);

    PieceSummary& summary_;
    ReadingSpool* spool_;
    reading_index::BlockIndex index_;  // the one being filled, the piece's last
};

// Reads [summary.start, summary.end) of the log at `path`; `lastOfLog` when
// the log ends there.
void readPiece(const std::string& path, bool lastOfLog, PieceSummary& summary);

}  // namespace log_plot
