// Turns the log's lines, one at a time, into readings, with the log tools'
// shared line checker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log_reading/line_checker.h"
#include "log_view/reading_store.h"

enum class LineOutcome {
    AwaitingValue,  // a temperature line; its reading is whole once the value line comes
    Reading,        // the value line that completes a reading
    Problem         // not what the log should hold here
};

class LogLineReader {
public:
    // `line` has its line end removed; for a line too long to be anything the
    // log holds (`tooLong`), its start.
    LineOutcome take(std::string_view line, bool tooLong);
    // For a log that starts again from its first line.
    void reset() { *this = LogLineReader(); }

    // After LineOutcome::Reading.
    Reading reading() const { return reading_; }
    // After LineOutcome::Problem: what is wrong, with the line quoted.
    const std::string& problem() const { return problem_; }
    // The number of the line last taken, 1 for the first.
    std::uint64_t lineNumber() const { return checker_.lineNumber(); }

private:
    log_reading::LineChecker checker_;
    Reading reading_{};
    std::string problem_;
};
