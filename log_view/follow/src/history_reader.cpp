#include "history_reader.h"

#include <algorithm>

#include "log_reading/log_format.h"
#include "log_reading/piece_start.h"
#include "parallel_tasks/run_tasks.h"

namespace log_view {

namespace {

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
      numberedReadings_(firstIndex)
{
    threads = std::max(1U, threads);
    piecesAhead_ = threads + kPiecesAheadBeyondThreads;
    first_ = std::thread([this, size, threads] { readAll(size, threads); });
}

HistoryReader::~HistoryReader()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    handedOverMore_.notify_all();
    numberedMore_.notify_all();
    first_.join();
}

unsigned HistoryReader::threadsHere()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min(kMostThreads, cores > 1 ? cores - 1 : 1);
}

// Where piece `piece` starts, as log_reading::pieceStartInWindow says: at
// the first temperature line near its nominal start, or else at the first
// line start there (the follower reads a piece that starts inside a reading
// again, in order); none when no line starts near it (a long line or a hole
// runs across it, and the piece before reads on over it). It depends on the
// log's bytes alone, so the threads of two neighbouring pieces agree on it;
// and a piece's window never reaches into the next one's, so each piece's
// start comes after the one before.
std::optional<std::uint64_t> HistoryReader::pieceStart(std::size_t piece) const
{
    const std::uint64_t from = begin_ + piece * pieceBytes_;
    if (piece == 0) {
        return begin_;
    }
    if (from >= end_) {
        return end_;
    }
    // No longer than a piece, which only a test makes shorter than the window.
    const log_reading::PieceStartWindow at(from, end_);
    std::string window;
    if (!log_->read(at.offset, static_cast<std::size_t>(std::min<std::uint64_t>(at.bytes, pieceBytes_)), window)) {
        return end_;
    }
    const std::size_t start = log_reading::pieceStartInWindow(window, log_reading::PieceCutInsideAReading::ReadAgain);
    if (start == std::string::npos) {
        return std::nullopt;
    }
    return at.offset + start;
}

// Where the piece after `piece` starts: the next piece that has a start.
std::uint64_t HistoryReader::pieceEnd(std::size_t piece) const
{
    for (std::size_t next = piece + 1; next < pieces_; ++next) {
        if (const std::optional<std::uint64_t> start = pieceStart(next)) {
            return *start;
        }
    }
    return end_;
}

// The history ends with the last whole line; the follower reads on from
// there. Looked for back from `size` to the history's start, a piece's
// length at a time, and given up on (the history then holds nothing) once
// the reader stops: a log with no line end is read whole.
std::uint64_t HistoryReader::lastLineEnd(std::uint64_t size) const
{
    std::string window;
    for (std::uint64_t stop = size; stop > begin_ && !stopping();) {
        const std::uint64_t start = stop - std::min(stop - begin_, pieceBytes_);
        if (!log_->read(start, static_cast<std::size_t>(stop - start), window)) {
            return begin_;
        }
        const std::size_t last = window.rfind('\n');
        if (last != std::string::npos) {
            return start + last + 1;
        }
        stop = start;
    }
    return begin_;
}

bool HistoryReader::stopping() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

bool HistoryReader::next(HistoryPiece& piece)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!planned_ || handedOver_ == done_.size()) {
        return false;
    }
    if (done_[handedOver_]) {
        piece = std::move(*done_[handedOver_]);
        done_[handedOver_].reset();
    } else if (failed_) {
        piece = HistoryPiece();
        piece.whole = false;
    } else {
        return false;
    }
    ++handedOver_;
    handedOverMore_.notify_all();
    return true;
}

bool HistoryReader::finished() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return planned_ && handedOver_ == done_.size();
}

// The first thread's work: the history's end found (which reads the log,
// so it is not done on the follower's thread), the pieces read on as many
// threads as can be had.
void HistoryReader::readAll(std::uint64_t size, unsigned threads)
{
    try {
        end_ = lastLineEnd(size);
        pieces_ = static_cast<std::size_t>((end_ - begin_ + pieceBytes_ - 1) / pieceBytes_);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.resize(pieces_);
            planned_ = true;
        }
        parallel_tasks::runTasks(pieces_, threads, [this](std::size_t piece) { readAndHandOver(piece); });
    } catch (...) {
        fail();  // memory short: the history ends where it got to
    }
}

void HistoryReader::fail()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        planned_ = true;
    }
    handedOverMore_.notify_all();
    numberedMore_.notify_all();
}

// Pieces are given out in order, each once: a thread waits until few enough
// are read ahead of the follower, so that the memory they hold stays bounded.
void HistoryReader::readAndHandOver(std::size_t piece)
{
    thread_local Scratch scratch;
    try {
        if (!waitForRoom(piece)) {
            return;
        }
        HistoryPiece read = readPiece(piece, scratch);
        const std::optional<std::uint64_t> before = numberFrom(piece, scratch.readings.size());
        if (!before) {
            return;
        }
        read.readings = ReadingStore::Prepared(*before, scratch.readings, scratch.starts);
        if (!scratch.readings.empty()) {
            read.lastReading = scratch.readings.back();
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[piece] = std::move(read);
    } catch (...) {
        fail();
    }
}

// False when the reader stops meanwhile.
bool HistoryReader::waitForRoom(std::size_t piece)
{
    std::unique_lock<std::mutex> lock(mutex_);
    handedOverMore_.wait(lock, [&] { return stopping_ || failed_ || piece < handedOver_ + piecesAhead_; });
    return !stopping_ && !failed_;
}

// Waits until every piece before `piece` was numbered: how many readings
// those hold is where its own `readings` are numbered from. Empty when the
// reader stops meanwhile.
std::optional<std::uint64_t> HistoryReader::numberFrom(std::size_t piece, std::uint64_t readings)
{
    std::unique_lock<std::mutex> lock(mutex_);
    numberedMore_.wait(lock, [&] { return stopping_ || failed_ || numbered_ == piece; });
    if (stopping_ || failed_) {
        return std::nullopt;
    }
    const std::uint64_t before = numberedReadings_;
    numberedReadings_ += readings;
    ++numbered_;
    numberedMore_.notify_all();
    return before;
}

HistoryPiece HistoryReader::readPiece(std::size_t index, Scratch& scratch) const
{
    // Emptied first, as what a covered piece holds: nothing.
    scratch.readings.clear();
    scratch.starts.clear();
    HistoryPiece piece;
    const std::optional<std::uint64_t> begin = pieceStart(index);
    if (!begin) {
        piece.covered = true;
        return piece;
    }
    piece.begin = *begin;
    piece.end = std::max(piece.begin, pieceEnd(index));
    std::vector<log_reading::Reading>& readings = scratch.readings;
    std::vector<std::uint64_t>& starts = scratch.starts;
    // Reserved for as many as the piece can hold, so that they never grow twice.
    const std::uint64_t mostBytes =
        std::min(piece.end - piece.begin, pieceBytes_ + log_reading::kPieceStartWindowBytes);
    const auto mostReadings = static_cast<std::size_t>(mostBytes / log_reading::kShortestReadingBytes + 1);
    readings.reserve(mostReadings);
    starts.reserve(mostReadings);
    const auto onReading = [&](const log_reading::Reading& reading, std::uint64_t place) {
        readings.push_back(reading);
        starts.push_back(place);
    };
    const auto onProblem = [&](const log_reading::LineProblem& problem) {
        ++piece.problems;
        piece.lastProblemLine = problem.lineNumber;
        piece.lastProblem = problem.message;
    };
    // In blocks of a piece's length: a piece that a long line or a hole
    // makes longer is never held whole.
    for (std::uint64_t at = piece.begin; at < piece.end; at += pieceBytes_) {
        if (!log_->read(at, static_cast<std::size_t>(std::min(pieceBytes_, piece.end - at)), scratch.bytes)) {
            piece.whole = false;
            return piece;
        }
        piece.reader.feedGrowingLog(scratch.bytes, at, onReading, onProblem);
    }
    const std::uint64_t seam = std::min<std::uint64_t>(piece.end, kLogSeamBytes);
    piece.whole = log_->read(piece.end - seam, static_cast<std::size_t>(seam), piece.seam);
    return piece;
}

}  // namespace log_view
