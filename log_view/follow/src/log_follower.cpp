#include "log_view/log_follower.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "history_reader.h"

namespace log_view {

namespace {

// How much of the log one look reads: a large log is taken in pieces of this
// size, each a few milliseconds of work, with pages served in between.
constexpr std::size_t kMaxBytesPerLook = std::size_t{4} << 20;
// How long one look takes in the pieces of a history that are read, before
// the pages get their turn.
constexpr std::chrono::milliseconds kHistoryTakeBudget{8};

}  // namespace

LogFollower::LogFollower(std::string path, LookAtLog lookAt, HistorySizes historySizes)
    : path_(std::move(path)), lookAt_(std::move(lookAt)), historySizes_(historySizes)
{
}

LogFollower::~LogFollower() = default;

std::unique_ptr<LogBytesReader> LogFollower::RunSource::open() const
{
    return FrozenSource(follower_.path_, follower_.identity_, follower_.runHead_).open();
}

std::unique_ptr<LogBytesReader> LogFollower::FrozenSource::open() const
{
    if (!identity_) {
        return nullptr;
    }
    return OpenedLog::open(path_, *identity_, head_, OpenedLog::Reads::Scattered);
}

std::shared_ptr<const ReadingStore> LogFollower::frozenReadings() const
{
    return store_.frozen(std::make_shared<FrozenSource>(path_, identity_, runHead_));
}

HistoryProgress LogFollower::history() const
{
    if (history_) {
        return {offset_, historyBytes_, false, historyStarts_};
    }
    return {offset_, offset_, true, historyStarts_};
}

bool LogFollower::poll()
{
    if (history_) {
        return takeHistory();
    }
    const std::uint64_t lookedFrom = offset_;
    // The last bytes read are read again: a log emptied and written again
    // past offset_ may start as this run's did (a steady board, a simulated
    // one started again alike), but seldom also holds there what was read.
    const std::size_t seam = runSeam_.size();
    if (!lookAt_(path_, offset_ - seam, kMaxBytesPerLook + seam, look_)) {
        logGone();
        return false;
    }
    if (!identity_) {
        startRun(status_.runs == 0 ? "" : "The log is back: a new run.");
    } else if (look_.identity != *identity_) {
        startRun("The log was replaced by another file: a new run.");
    } else if (look_.size < offset_ || !sameStart() || !sameSeam(seam)) {
        startRun("The log was emptied: a new run.");
    } else if (!status_.following) {
        runNotice_ = runCause_;  // the same file, no shorter, after a moment it could not be opened: the same run
    }
    identity_ = look_.identity;
    status_.following = true;
    if (offset_ != lookedFrom) {
        return true;  // what was read came from the old run's offset: read the new run from its start now
    }
    // Once a run: a history that found no line end to read up to leaves the
    // log to the looks, which wait for one.
    if (offset_ == 0 && historyStarts_ == 0 && look_.size >= historySizes_.fromBytes) {
        startHistory();
        if (history_) {
            return true;
        }
    }
    const std::string_view bytes = std::string_view(look_.bytes).substr(std::min(seam, look_.bytes.size()));
    offset_ += bytes.size();
    if (runHead_.size() < kLogHeadBytes) {
        runHead_ = look_.head.substr(0, std::min<std::uint64_t>(offset_, kLogHeadBytes));
    }
    takeLines(bytes, lookedFrom);
    return offset_ < look_.size;
}

// The log is long already: its readings are taken in on every core, while
// pages are served.
void LogFollower::startHistory()
{
    runHead_ = look_.head;
    historyBytes_ = look_.size;
    readHistoryFrom(0);
    if (!history_) {
        runHead_.clear();  // gone again (the next look says so), or no thread to read it on: read in looks
    }
}

// The history from `from` on, numbered from the readings taken in so far.
// Read anew so when the pieces read ahead were numbered from a count of
// readings that a piece read again in order did not hold.
void LogFollower::readHistoryFrom(std::uint64_t from)
{
    history_.reset();
    std::unique_ptr<OpenedLog> log = OpenedLog::open(path_, *identity_, runHead_);
    if (!log) {
        return;
    }
    try {
        history_ = std::make_unique<HistoryReader>(std::move(log), from, historyBytes_, HistoryReader::threadsHere(),
                                                   store_.size(), historySizes_.pieceBytes);
        ++historyStarts_;
    } catch (const std::system_error&) {
        // Not one more thread to be had: the looks read on from offset_, on
        // this thread, a few MB at a time.
    }
}

// False when no piece was ready yet.
bool LogFollower::takeHistory()
{
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t readingsBefore = status_.runReadings;
    bool took = false;
    HistoryPiece piece;
    while (history_->next(piece)) {
        took = true;
        if (!takePiece(piece) || std::chrono::steady_clock::now() - started > kHistoryTakeBudget) {
            break;
        }
    }
    if (history_ && history_->finished()) {
        history_.reset();  // the rest is followed as it comes, from where the history ended
    }
    if (status_.runReadings != readingsBefore) {
        status_.latestReadingAt = std::chrono::steady_clock::now();
    }
    return took || !history_;
}

// False when the pieces read so far are no longer the history's: the piece
// came short (the log was emptied meanwhile), and the history ends there,
// for the next look to find out what happened; or they are numbered wrongly,
// and are read anew.
bool LogFollower::takePiece(HistoryPiece& piece)
{
    if (!piece.whole) {
        history_.reset();
        return false;
    }
    if (piece.covered) {
        return true;
    }
    const bool startsInsideAReading = reader_.awaitingValue() || (piece.begin > 0 && piece.reader.valueFirst());
    if (!startsInsideAReading && piece.readings.firstIndex() != store_.size()) {
        readHistoryFrom(piece.begin);
        return false;
    }
    if (startsInsideAReading) {
        // The piece was read as if a reading started with it, but the one
        // before ended inside a reading, or it began with a value line (read
        // as the rest of a reading, or refused as out of range, only as a
        // log's first line): it is read again, in order.
        std::string bytes;
        for (std::uint64_t at = piece.begin; at < piece.end; at += kMaxBytesPerLook) {
            if (!history_->log().read(
                    at, static_cast<std::size_t>(std::min<std::uint64_t>(kMaxBytesPerLook, piece.end - at)), bytes)) {
                history_.reset();
                return false;
            }
            takeLines(bytes, at);
            offset_ = at + bytes.size();
        }
        return true;
    }
    const std::uint64_t linesBefore = lineBase_ + reader_.lineNumber();
    store_.add(piece.readings);
    if (piece.lastReading) {
        status_.runReadings = store_.size();
        status_.latestHundredths = piece.lastReading->hundredths;
        status_.latestValue = piece.lastReading->value;
    }
    if (piece.lastProblemLine) {
        status_.malformedLines += piece.problems - 1;
        runProblems_ += piece.problems - 1;
        noteProblem(linesBefore + *piece.lastProblemLine, piece.lastProblem);
    }
    if (!piece.lastReading && piece.problems == 0 && !piece.reader.awaitingValue() && !piece.reader.valueFirst()) {
        // Nothing but holes, or nothing: the reader goes on as it was, fed
        // next from the piece's end. The piece's has taken no line, and would
        // take a value line next for the log's first.
        lineBase_ += piece.reader.lineNumber();
    } else {
        reader_ = std::move(piece.reader);
        lineBase_ = linesBefore;
    }
    offset_ = piece.end;
    runSeam_ = std::move(piece.seam);
    return true;
}

void LogFollower::takeLines(std::string_view bytes, std::uint64_t base)
{
    if (bytes.size() >= kLogSeamBytes) {
        runSeam_.assign(bytes.substr(bytes.size() - kLogSeamBytes));
    } else {
        runSeam_.append(bytes);
        runSeam_.erase(0, runSeam_.size() - std::min(runSeam_.size(), kLogSeamBytes));
    }
    const std::uint64_t readingsBefore = status_.runReadings;
    const auto onReading = [this](const log_reading::Reading& reading, std::uint64_t place) {
        addReading(reading, place);
    };
    reader_.feedGrowingLog(bytes, base, onReading, [this](const log_reading::LineProblem& problem) {
        noteProblem(lineBase_ + problem.lineNumber, problem.message);
    });
    // A whole value line after the last line end completes its reading now,
    // before its line end comes.
    reader_.takeTail(onReading);
    if (status_.runReadings != readingsBefore) {
        // The clock read once a look, not once a reading: one look at a large
        // log takes in hundreds of thousands of readings in a few milliseconds.
        status_.latestReadingAt = std::chrono::steady_clock::now();
    }
}

// The log starts as this run's did, as far as both go.
bool LogFollower::sameStart() const
{
    const std::size_t common = std::min(runHead_.size(), look_.head.size());
    return runHead_.compare(0, common, look_.head, 0, common) == 0;
}

// The log still holds, before offset_, the last bytes this run read there.
bool LogFollower::sameSeam(std::size_t seam) const
{
    return look_.bytes.compare(0, seam, runSeam_) == 0;
}

void LogFollower::logGone()
{
    if (!look_.unreadable.empty()) {
        // Something is there: "waiting for it to appear" would mislead. The
        // run's file is kept: permissions changed and changed back, or
        // descriptors short for a moment, leave the same log to go on with.
        runNotice_ = path_ + " " + look_.unreadable + ": waiting until it is a log that can be read.";
    } else {
        if (status_.runs > 0) {
            runNotice_ = "The log was removed: waiting for it to appear again.";
        } else {
            runNotice_.clear();  // nothing there, and never was: the page's own waiting notice says it
        }
        // A new file at the path may be given the removed one's number: it is
        // a new run all the same.
        identity_.reset();
    }
    status_.following = false;
}

void LogFollower::startRun(std::string notice)
{
    ++status_.runs;
    status_.runReadings = 0;
    status_.latestHundredths.reset();
    status_.latestValue.reset();
    runNotice_ = notice;
    runCause_ = std::move(notice);
    lastProblem_.reset();
    runProblems_ = 0;
    offset_ = 0;
    runHead_.clear();
    runSeam_.clear();
    reader_.reset();
    lineBase_ = 0;
    history_.reset();
    historyStarts_ = 0;
    store_.clear();
}

// The reading the reader has just completed, read back from `place`.
void LogFollower::addReading(const log_reading::Reading& reading, std::uint64_t place)
{
    store_.add(reading, place);
    status_.runReadings = store_.size();
    status_.latestHundredths = reading.hundredths;
    status_.latestValue = reading.value;
}

void LogFollower::noteProblem(std::uint64_t lineNumber, const std::string& message)
{
    ++status_.malformedLines;
    ++runProblems_;
    lastProblem_ = log_reading::LineProblem{lineNumber, message};
}

}  // namespace log_view
