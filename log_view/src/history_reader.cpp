#include "history_reader.h"

#include <algorithm>

#include "located_lines.h"
#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/piece_start.h"

namespace {

// How far past a piece's nominal start its first temperature line is looked
// for, so that a piece starts where a reading does.
constexpr std::size_t kStartWindow = 4096;
// Pieces read ahead of the one the follower takes next, beyond one a
// thread: enough to keep every thread busy, few enough to bound the memory
// they hold.
constexpr std::size_t kPiecesAheadBeyondThreads = 2;
// A machine's threads, less the one that serves the pages, up to this many.
constexpr unsigned kMostThreads = 16;

}  // namespace

HistoryReader::HistoryReader(std::unique_ptr<OpenedLog> log, std::uint64_t from, std::uint64_t size, unsigned threads,
                             std::uint64_t firstIndex, std::uint64_t pieceBytes)
    : log_(std::move(log)), pieceBytes_(std::max<std::uint64_t>(1, pieceBytes)), begin_(from),
      countedReadings_(firstIndex)
{
    end_ = std::max(begin_, lastLineEnd(*log_, size, pieceBytes_));
    done_.resize(static_cast<std::size_t>((end_ - begin_ + pieceBytes_ - 1) / pieceBytes_));
    counts_.resize(done_.size());
    countsBefore_.resize(done_.size());
    threads = std::max(1U, threads);
    piecesAhead_ = threads + kPiecesAheadBeyondThreads;
    for (unsigned t = 0; t < threads; ++t) {
        threads_.emplace_back([this] { work(); });
    }
}

HistoryReader::~HistoryReader()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

unsigned HistoryReader::threadsHere()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min(kMostThreads, cores > 1 ? cores - 1 : 1);
}

// Where piece `piece` starts: at the first line start near its nominal
// start that is a temperature line, or else at the first line start there;
// none when no line starts near it (a long line or a hole runs across it,
// and the piece before reads on over it). It depends on the log's bytes
// alone, so the threads of two neighbouring pieces agree on it, and each
// piece's comes after the one before.
std::optional<std::uint64_t> HistoryReader::pieceStart(std::size_t piece) const
{
    const std::uint64_t from = begin_ + piece * pieceBytes_;
    if (piece == 0) {
        return begin_;
    }
    if (from >= end_) {
        return end_;
    }
    std::string window;
    const std::uint64_t windowStart = from - 1;  // the byte before: is `from` itself a line start?
    // No longer than a piece, which only a test makes shorter than the window.
    const std::uint64_t windowBytes = std::min<std::uint64_t>({kStartWindow, pieceBytes_, end_ - windowStart});
    if (!log_->read(windowStart, static_cast<std::size_t>(windowBytes), window)) {
        return end_;
    }
    const std::size_t temperatureLine = log_reading::firstTemperatureLineStart(window);
    if (temperatureLine != std::string::npos) {
        return windowStart + temperatureLine;
    }
    const std::size_t firstLineEnd = window.find('\n');
    if (firstLineEnd == std::string::npos) {
        return std::nullopt;
    }
    return windowStart + firstLineEnd + 1;
}

// Where the piece after `piece` starts: the next piece that has a start.
std::uint64_t HistoryReader::pieceEnd(std::size_t piece) const
{
    for (std::size_t next = piece + 1; next < done_.size(); ++next) {
        if (const std::optional<std::uint64_t> start = pieceStart(next)) {
            return *start;
        }
    }
    return end_;
}

// The history ends with the last whole line; the follower reads on from there.
std::uint64_t HistoryReader::lastLineEnd(const OpenedLog& log, std::uint64_t size, std::uint64_t blockBytes)
{
    std::string window;
    for (std::uint64_t stop = size; stop > 0;) {
        const std::uint64_t start = stop - std::min(stop, blockBytes);
        if (!log.read(start, static_cast<std::size_t>(stop - start), window)) {
            return 0;
        }
        const std::size_t last = window.rfind('\n');
        if (last != std::string::npos) {
            return start + last + 1;
        }
        stop = start;
    }
    return 0;
}

bool HistoryReader::next(HistoryPiece& piece)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (finished() || !done_[handedOver_]) {
        return false;
    }
    piece = std::move(*done_[handedOver_]);
    done_[handedOver_].reset();
    ++handedOver_;
    room_.notify_all();
    return true;
}

void HistoryReader::work()
{
    // Kept from piece to piece, so that their memory is not paged in afresh
    // for each.
    std::string bytes;
    std::vector<Reading> readings;
    std::vector<std::uint64_t> starts;
    for (;;) {
        std::size_t piece = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            room_.wait(lock, [&] {
                return stopping_ || nextToRead_ == done_.size() || nextToRead_ < handedOver_ + piecesAhead_;
            });
            if (stopping_ || nextToRead_ == done_.size()) {
                return;
            }
            piece = nextToRead_++;
        }
        HistoryPiece read = readPiece(piece, bytes, readings, starts);
        const std::optional<std::uint64_t> before = countBefore(piece, readings.size());
        if (!before) {
            return;
        }
        read.readings = ReadingStore::Prepared(*before, readings, starts);
        if (!readings.empty()) {
            read.lastReading = readings.back();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[piece] = std::move(read);
    }
}

// Notes how many readings `piece` holds, and waits until every piece before
// it was read: how many readings those hold is where its own are numbered
// from. Empty when the reader stops meanwhile.
std::optional<std::uint64_t> HistoryReader::countBefore(std::size_t piece, std::uint64_t readings)
{
    std::unique_lock<std::mutex> lock(mutex_);
    counts_[piece] = readings;
    while (counted_ < counts_.size() && counts_[counted_]) {
        countsBefore_[counted_] = countedReadings_;
        countedReadings_ += *counts_[counted_];
        ++counted_;
    }
    room_.notify_all();
    room_.wait(lock, [&] { return stopping_ || counted_ > piece; });
    if (stopping_) {
        return std::nullopt;
    }
    return countsBefore_[piece];
}

HistoryPiece HistoryReader::readPiece(std::size_t index, std::string& bytes, std::vector<Reading>& readings,
                                      std::vector<std::uint64_t>& starts) const
{
    HistoryPiece piece;
    readings.clear();  // a covered piece holds none, and its count says so
    starts.clear();
    const std::optional<std::uint64_t> begin = pieceStart(index);
    if (!begin) {
        piece.covered = true;
        return piece;
    }
    piece.begin = *begin;
    piece.end = std::max(piece.begin, pieceEnd(index));
    // Reserved for as many as the piece can hold, so that they never grow twice.
    const auto mostReadings = static_cast<std::size_t>(
        std::min(piece.end - piece.begin, pieceBytes_ + kStartWindow) / log_reading::kShortestReadingBytes + 1);
    readings.reserve(mostReadings);
    starts.reserve(mostReadings);
    log_reading::LineSplitter splitter(log_reading::kLongestLineRead);
    piece.lastReadingEnd = piece.begin;
    const auto take = [&](const log_reading::SplitLine& line, std::uint64_t lineEnd) {
        const LineOutcome outcome = piece.reader.take(line);
        if (outcome == LineOutcome::Reading) {
            readings.push_back(piece.reader.reading());
            starts.push_back(piece.lastReadingEnd);
            piece.lastReadingEnd = lineEnd;
        } else if (outcome == LineOutcome::Problem) {
            ++piece.problems;
            piece.lastProblemLine = piece.reader.lineNumber();
            piece.lastProblem = piece.reader.problem();
        }
    };
    // In blocks of a piece's length: a piece that a long line or a hole
    // makes longer is never held whole.
    for (std::uint64_t at = piece.begin; at < piece.end; at += pieceBytes_) {
        if (!log_->read(at, static_cast<std::size_t>(std::min(pieceBytes_, piece.end - at)), bytes)) {
            piece.whole = false;
            return piece;
        }
        feedLocated(splitter, bytes, at, take);
    }
    return piece;
}
