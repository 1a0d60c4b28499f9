// Turns the log's lines, one at a time, into readings: the one place where
// log-view meets the log's format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reading_store.h"

enum class LineOutcome {
    awaitingValue,  // a temperature line; its reading is whole once the value line comes
    reading,        // the value line that completes a reading
    problem         // not what the log should hold here
};

class LogLineReader {
public:
    LineOutcome take(std::string_view line);
    // A line too long to be anything the log holds.
    LineOutcome takeTooLong(std::string_view start);
    // For a log that starts again from its first line.
    void reset();

    // After LineOutcome::reading.
    Reading reading() const { return reading_; }
    // After LineOutcome::problem: what is wrong, with the line quoted.
    const std::string& problem() const { return problem_; }
    // The number of the line last taken, 1 for the first.
    std::uint64_t lineNumber() const { return lineNumber_; }

private:
    LineOutcome fail(std::string problem);

    std::uint64_t lineNumber_ = 0;
    bool awaitingValue_ = false;
    Reading reading_{};
    std::string problem_;
};
