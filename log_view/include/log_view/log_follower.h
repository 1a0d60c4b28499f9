// Follows the log as the monitor writes it: reads what was added since the
// last look, notices a log emptied, replaced or removed, and keeps the
// readings of the current run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "log_reading/line_splitter.h"
#include "log_view/follow_status.h"
#include "log_view/log_file.h"
#include "log_view/log_line_reader.h"
#include "log_view/reading_store.h"

struct LineProblem {
    std::uint64_t lineNumber;
    std::string message;
};

class LogFollower {
public:
    explicit LogFollower(std::string path);

    // Takes one look at the log. True when there is more to read at once
    // (a large log is read in pieces, so that pages are served meanwhile).
    bool poll();

    const std::string& path() const { return path_; }
    const FollowStatus& status() const { return status_; }
    const ReadingStore& readings() const { return store_; }
    // Why the current run started, when it was not the first look ("the log
    // was emptied..."); empty otherwise.
    const std::string& runNotice() const { return runNotice_; }
    // The last line of this run that was not a reading, and how many there were.
    const std::optional<LineProblem>& lastProblem() const { return lastProblem_; }
    std::uint64_t runProblems() const { return runProblems_; }

private:
    void startRun(std::string notice);
    void logGone();
    bool sameStart() const;
    void takeLines(const std::string& bytes);
    void take(LineOutcome outcome);

    std::string path_;
    log_reading::LineSplitter splitter_;
    LogLineReader reader_;
    ReadingStore store_;
    FollowStatus status_;
    LogLook look_;
    std::optional<FileIdentity> identity_;
    std::uint64_t offset_ = 0;
    std::string runHead_;  // the start of this run's log, as far as it has been read
    std::string runNotice_;
    std::optional<LineProblem> lastProblem_;
    std::uint64_t runProblems_ = 0;
};
