#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log_reading/reading_line.h"

namespace log_reading {

enum class LineKind {
    Temperature,
    Value,
    // A value line before any other line of the log: the rest of a reading
    // whose temperature line went when the log was emptied under its writer.
    HeadlessValue,
    Problem
};

struct CheckedLine {
    LineKind kind;
    std::int32_t number;  // hundredths for a temperature, the value itself for a value, else 0
    std::string problem;  // for a problem, what is wrong, quoting the line: not a reading line: "abc"
};

// Checks a log one line at a time, in order, as the monitor wrote it: a
// temperature line, then its value line, and so on. It never throws, so a
// program that follows a growing log can report a bad line and go on.
// A problem line is counted but changes nothing else: the next line is
// still expected to be what this one should have been.
class LineChecker {
public:
    // `line` has its line end removed; a trailing "\r" (a log from Windows)
    // is dropped here.
    CheckedLine check(std::string_view line);
    // A line longer than any reading line, of which only `start` was kept:
    // counted, and refused with its start quoted.
    CheckedLine checkTooLong(std::string_view start);
    // A line that holds nothing (a hole's NUL bytes): counted, nothing else.
    void skipLine() { ++lineNumber_; }

    // The number of the line checked last, 1 for the first line; 0 before any.
    std::uint64_t lineNumber() const { return lineNumber_; }
    // True between a temperature line and its value line.
    bool expectingValue() const { return expectingValue_; }

private:
    CheckedLine checkTemperature(std::string_view line, const ReadingLine& reading);
    CheckedLine checkValue(std::string_view line, const ReadingLine& reading);

    std::uint64_t lineNumber_ = 0;
    bool expectingValue_ = false;
    bool checkedAny_ = false;
};

}  // namespace log_reading
