#include "piece_summary.h"

#include <algorithm>
#include <array>
#include <vector>

#include "log_reading/piece_start.h"
#include "reading_spool.h"

namespace log_plot {

namespace {

// Bytes read at a time along a piece.
constexpr std::size_t kReadBytes = std::size_t{256} << 10;

}  // namespace

// The pieces are found in order. A short piece's window may reach past the
// next places (a test's pieces of a byte start at every temperature line):
// a place at or before the start found last would find that start again, so
// it is not looked at, and each start found is past the one before. Pieces
// are joined as they were read, so a piece starts where a reading does or
// nowhere.
std::vector<PieceStart> findPieceStarts(LogFile& file, std::uint64_t size, std::uint64_t pieceBytes)
{
    std::vector<PieceStart> starts{{0, {}}};
    std::array<char, log_reading::kPieceStartWindowBytes> window{};
    for (std::uint64_t place = pieceBytes; place < size; place += pieceBytes) {
        if (place <= starts.back().offset) {
            continue;
        }
        const log_reading::PieceStartWindow at(place, size);
        const std::string_view bytes(window.data(), file.readAt(at.offset, window.data(), at.bytes));
        const std::size_t lineStart =
            log_reading::pieceStartInWindow(bytes, log_reading::PieceCutInsideAReading::Refused);
        if (lineStart != std::string_view::npos) {
            const std::string_view line = bytes.substr(lineStart, bytes.find('\n', lineStart) - lineStart);
            starts.push_back({at.offset + lineStart, std::string(line)});
        }
    }
    return starts;
}

PieceVisitor::PieceVisitor(PieceSummary& summary, ReadingSpool* spool)
    : summary_(summary), spool_(spool), index_(summary.blockReadings)
{
}

void PieceVisitor::startBlock(std::uint64_t place)
{
    if (index_.blocks() >= kMostIndexBlocks) {
        const std::uint64_t longer =
            std::min(2 * index_.blockReadings(), reading_index::BlockIndex::kMostBlockReadings);
        index_.finish(place);
        summary_.indexes.push_back(std::move(index_));
        index_ = reading_index::BlockIndex(longer);
    }
    summary_.lastBlock.clear();
}

void PieceVisitor::feed(std::string_view bytes, std::uint64_t offset)
{
    if (summary_.problem) {
        return;
    }
    summary_.reader.feed(
        bytes, offset,
        [this](const log_reading::Reading& reading, std::uint64_t place) {
            if (!summary_.problem) {
                this->reading(reading, place);
            }
        },
        [this](const log_reading::LineProblem& problem) {
            if (!summary_.problem) {
                summary_.problem = problem;
            }
        });
}

void PieceVisitor::finishLog()
{
    if (summary_.problem) {
        return;
    }
    summary_.reader.finishLog(
        [this](const log_reading::Reading& reading, std::uint64_t place) { this->reading(reading, place); });
}

void PieceVisitor::finish(std::uint64_t end)
{
    index_.finish(end);
    summary_.indexes.push_back(std::move(index_));
}

void PieceVisitor::reading(const log_reading::Reading& reading, std::uint64_t place)
{
    if (index_.startsBlockNext()) {
        startBlock(place);
    }
    const reading_index::PackedReading packed = reading_index::pack(reading);
    index_.append(packed, place);
    if (summary_.holdsLastBlock) {
        summary_.lastBlock.push_back(packed);
    }
    ++summary_.readingCount;
    summary_.temperatureSum += reading.hundredths;
    summary_.lowestTemperature = std::min(summary_.lowestTemperature, reading.hundredths);
    summary_.highestTemperature = std::max(summary_.highestTemperature, reading.hundredths);
    if (spool_ != nullptr) {
        spool_->append(packed);
    }
}

void readPiece(const std::string& path, bool lastOfLog, PieceSummary& summary)
{
    // Read into a summary on this thread's stack, moved into place once
    // whole: the pieces' summaries lie side by side (see PieceVisitor).
    PieceSummary piece(summary.blockReadings);
    piece.start = summary.start;
    piece.end = summary.end;
    piece.firstLine = summary.firstLine;
    piece.holdsLastBlock = lastOfLog;
    LogFile file(path);
    std::vector<char> buffer(kReadBytes);
    PieceVisitor visitor(piece);
    std::uint64_t at = piece.start;
    while (at < piece.end && !piece.problem) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), piece.end - at));
        const std::size_t got = file.readAt(at, buffer.data(), wanted);
        if (got == 0) {
            break;  // the file is shorter than it was
        }
        visitor.feed(std::string_view(buffer.data(), got), at);
        at += got;
    }
    if (lastOfLog) {
        visitor.finishLog();
    }
    visitor.finish(at);
    summary = std::move(piece);
}

}  // namespace log_plot
