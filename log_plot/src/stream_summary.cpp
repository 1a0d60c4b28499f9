#include "stream_summary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "joined_log.h"
#include "log_reading/log_reader.h"
#include "piece_summary.h"
#include "reading_index/block_read_back.h"
#include "reading_spool.h"

namespace log_plot {

namespace {

constexpr std::size_t kReadBytes = std::size_t{256} << 10;

// The whole stream as one piece, each reading into `spool` too.
PieceSummary readWhole(std::istream& in, const std::string& name, ReadingSpool& spool)
{
    PieceSummary piece(kFewestBlockReadings);
    PieceVisitor visitor(piece, &spool);
    std::vector<char> buffer(kReadBytes);
    std::uint64_t at = 0;
    while (!piece.problem && (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)) {
        const auto got = static_cast<std::size_t>(in.gcount());
        visitor.feed(std::string_view(buffer.data(), got), at);
        at += got;
    }
    if (in.bad()) {
        throw log_reading::LogError(name + ": cannot read the log");
    }
    visitor.finishLog();
    visitor.finish(at);
    return piece;
}

// The readings `parts` need, read back from the spool, where reading i of
// the log is record i: of each block, from the first reading its parts need
// to the last.
reading_index::BlockCache readFromSpool(ReadingSpool& spool, std::vector<reading_index::BlockPart> parts)
{
    std::sort(parts.begin(), parts.end(),
              [](const reading_index::BlockPart& a, const reading_index::BlockPart& b) { return a.block < b.block; });
    std::vector<reading_index::BlockRef> blocks;
    std::vector<reading_index::BlockReadings> readings;
    for (std::size_t i = 0; i < parts.size();) {
        const reading_index::BlockPart& first = parts[i];
        std::uint64_t begin = first.begin;
        std::uint64_t end = first.end;
        for (; i < parts.size() && parts[i].block == first.block; ++i) {
            begin = std::min(begin, parts[i].begin);
            end = std::max(end, parts[i].end);
        }
        std::vector<reading_index::PackedReading> read;
        read.reserve(static_cast<std::size_t>(end - begin));
        spool.read(begin, end,
                   [&](std::uint64_t /*index*/, reading_index::PackedReading reading) { read.push_back(reading); });
        blocks.push_back(first.block);
        readings.emplace_back(begin - first.blockFirst, std::move(read));
    }
    return reading_index::BlockCache(std::move(blocks), std::move(readings));
}

}  // namespace

LogSummary summarizeStream(const std::string& path, std::uint64_t columns)
{
    const std::filesystem::path fileName = std::filesystem::u8path(path);
    std::error_code ignored;
    std::FILE* temporary = std::filesystem::is_directory(fileName, ignored) ? nullptr : std::tmpfile();
    if (temporary == nullptr) {
        // readLog says what a folder is; a log with no room aside is held whole.
        return summarizeReadings(log_reading::readLog(path), columns);
    }
    ReadingSpool spool(temporary, path);
    std::ifstream in = log_reading::openLogFile(path);
    std::vector<PieceSummary> pieces;
    pieces.push_back(readWhole(in, path, spool));
    WholeLog whole = joinPieces(path, pieces);
    spool.finish();
    std::mutex spoolRead;  // the spool reads one group's blocks at a time: a read moves its file's position
    takePoints(whole, columns, [&](std::vector<reading_index::BlockPart> parts) {
        const std::lock_guard<std::mutex> lock(spoolRead);
        return readFromSpool(spool, std::move(parts));
    });
    return whole.summary;
}

}  // namespace log_plot
