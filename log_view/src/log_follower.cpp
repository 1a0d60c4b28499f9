#include "log_view/log_follower.h"

#include <algorithm>
#include <utility>

#include "log_reading/log_format.h"

namespace {

// How much of the log one look reads: a large log is taken in pieces of this
// size, each a few milliseconds of work, with pages served in between.
constexpr std::size_t kMaxBytesPerLook = std::size_t{4} << 20;

}  // namespace

LogFollower::LogFollower(std::string path, LookAtLog lookAt)
    : path_(std::move(path)), lookAt_(std::move(lookAt)), splitter_(log_reading::kLongestLineRead)
{
}

bool LogFollower::poll()
{
    const std::uint64_t lookedFrom = offset_;
    if (!lookAt_(path_, offset_, kMaxBytesPerLook, look_)) {
        logGone();
        return false;
    }
    if (!identity_) {
        startRun(status_.runs == 0 ? "" : "The log is back: a new run.");
    } else if (look_.identity != *identity_) {
        startRun("The log was replaced by another file: a new run.");
    } else if (look_.size < offset_ || !sameStart()) {
        startRun("The log was emptied: a new run.");
    } else if (!status_.following) {
        runNotice_ = runCause_;  // the same file, no shorter, after a moment it could not be opened: the same run
    }
    identity_ = look_.identity;
    status_.following = true;
    if (offset_ != lookedFrom) {
        return true;  // what was read came from the old run's offset: read the new run from its start now
    }
    offset_ += look_.bytes.size();
    if (runHead_.size() < kLogHeadBytes) {
        runHead_ = look_.head.substr(0, std::min<std::uint64_t>(offset_, kLogHeadBytes));
    }
    takeLines(look_.bytes);
    return offset_ < look_.size;
}

void LogFollower::takeLines(const std::string& bytes)
{
    const std::uint64_t readingsBefore = status_.runReadings;
    splitter_.feed(bytes, [this](const log_reading::SplitLine& line) { take(reader_.take(line)); });
    if (splitter_.hasTail()) {
        take(reader_.takeTail(splitter_.tail()));
    }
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
    splitter_.reset();
    reader_.reset();
    store_.clear();
}

void LogFollower::take(LineOutcome outcome)
{
    if (outcome == LineOutcome::Reading) {
        const Reading reading = reader_.reading();
        store_.add(reading);
        status_.runReadings = store_.size();
        status_.latestHundredths = reading.hundredths;
        status_.latestValue = reading.value;
    } else if (outcome == LineOutcome::Problem) {
        ++status_.malformedLines;
        ++runProblems_;
        lastProblem_ = LineProblem{reader_.lineNumber(), reader_.problem()};
    }
}
