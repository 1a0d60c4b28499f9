#include "file_summary.h"

#include <algorithm>
#include <thread>

#include "joined_log.h"
#include "log_file.h"
#include "log_reading/log_format.h"
#include "parallel_tasks/run_tasks.h"
#include "piece_summary.h"
#include "reading_index/block_read_back.h"
#include "reading_index/log_bytes.h"

namespace log_plot {

namespace {

using log_reading::LogError;

// Pieces shorter than this are not worth a thread.
constexpr std::uint64_t kShortestPiece = std::uint64_t{16} << 20;
// Threads at most, whatever the machine: each holds a buffer, and the disk
// or the memory's bandwidth is the limit well before.
constexpr unsigned kMostThreads = 16;
// Pieces a thread takes on, so that a slow one holds the rest up less.
constexpr unsigned kPiecesPerThread = 4;
// Blocks the whole log keeps, about: their size follows from the file's, so
// that a log of any length costs the same (about 34 bytes a block).
constexpr std::uint64_t kLogBlocks = std::uint64_t{1} << 17;

ReadPlan completePlan(const ReadPlan& plan, std::uint64_t size)
{
    ReadPlan complete = plan;
    if (complete.threads == 0) {
        complete.threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    }
    if (complete.pieceBytes == 0) {
        complete.pieceBytes = std::max(kShortestPiece, size / (std::uint64_t{complete.threads} * kPiecesPerThread));
    }
    if (complete.blockReadings == 0) {
        complete.blockReadings = std::clamp(size / (log_reading::kShortestReadingBytes * kLogBlocks),
                                            kFewestBlockReadings, reading_index::BlockIndex::kMostBlockReadings);
    }
    return complete;
}

// The log file as its blocks are read back from it, by one thread: the
// bytes as they were when its pieces were read, the file having at most
// grown since.
class FileBytes : public reading_index::LogBytesReader {
public:
    explicit FileBytes(const std::string& path) : file_(path) {}

    bool read(std::uint64_t offset, std::size_t count, std::string& out) const override
    {
        out.resize(count);
        return file_.readAt(offset, out.data(), count) == count;
    }

private:
    mutable LogFile file_;  // read only; LogFile's reads move its position
};

}  // namespace

LogSummary summarizeFile(const std::string& path, std::uint64_t size, std::uint64_t columns, const ReadPlan& plan)
{
    const ReadPlan complete = completePlan(plan, size);
    LogFile file(path);
    const std::vector<PieceStart> starts = findPieceStarts(file, size, complete.pieceBytes);
    std::vector<PieceSummary> pieces(starts.size(), PieceSummary(complete.blockReadings));
    for (std::size_t k = 0; k < starts.size(); ++k) {
        pieces[k].start = starts[k].offset;
        pieces[k].end = k + 1 < starts.size() ? starts[k + 1].offset : size;
        pieces[k].firstLine = starts[k].firstLine;
    }
    parallel_tasks::runTasks(pieces.size(), complete.threads,
                             [&](std::size_t k) { readPiece(path, k + 1 == pieces.size(), pieces[k]); });
    WholeLog whole = joinPieces(path, pieces);
    pieces = {};
    // Each group of columns reads its blocks back through a file of its own.
    const auto readBack = [&](std::vector<reading_index::BlockPart> parts) {
        try {
            return reading_index::readBlocks(FileBytes(path), whole.pieces, std::move(parts));
        } catch (const reading_index::ReadingsUnavailable&) {
            throw LogError(path + ": the log changed while it was read (a new run of the monitor?); draw it again");
        }
    };
    takePoints(whole, columns, readBack);
    return whole.summary;
}

}  // namespace log_plot
