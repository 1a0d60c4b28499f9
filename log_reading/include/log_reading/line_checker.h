#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log_reading/line_end.h"
#include "log_reading/log_format.h"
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
    // The lines the monitor itself writes, told from their bytes at once:
    // when `line` is one of them ("23.50", "  7", a "\r" after either), of
    // the kind expected next and in range, it is taken as check() takes it,
    // its number set, and true is returned; otherwise nothing changes and
    // check() says what the line is. A log holds little else, and this is
    // most of the time a long log takes to read.
    bool checkCommon(std::string_view line, std::int32_t& number);
    // A line that holds nothing (a hole's NUL bytes): counted, nothing else.
    void skipLine() { ++lineNumber_; }

    // The number of the line checked last, 1 for the first line; 0 before any.
    std::uint64_t lineNumber() const { return lineNumber_; }
    // True between a temperature line and its value line.
    bool expectingValue() const { return expectingValue_; }
    // True when the first line was a value line, taken as the rest of a
    // reading (HeadlessValue) or refused as out of range: a line that only
    // a log's first line is read as.
    bool valueFirst() const { return valueFirst_; }

private:
    CheckedLine checkTemperature(std::string_view line, const ReadingLine& reading);
    CheckedLine checkValue(std::string_view line, const ReadingLine& reading);

    std::uint64_t lineNumber_ = 0;
    bool expectingValue_ = false;
    bool checkedAny_ = false;
    bool valueFirst_ = false;
};

namespace detail {

constexpr std::int32_t kNotCommon = -1;
constexpr std::int32_t kDecimalBase = 10;
// The widest temperature line, "16383.00".
constexpr std::size_t kLongestTemperatureLine = 8;

inline std::int32_t digitOf(char c)
{
    return static_cast<std::int32_t>(static_cast<unsigned char>(c)) - '0';
}

inline bool isDigit(char c)
{
    return static_cast<unsigned>(digitOf(c)) < static_cast<unsigned>(kDecimalBase);
}

// "23.50" as 2350: digits with no leading zero (but "0.50"), the point, two
// decimals, in range; kNotCommon for any other line.
inline std::int32_t commonTemperature(std::string_view line)
{
    const std::size_t size = line.size();
    const std::size_t pointAt = size - kTemperatureDecimals - 1;
    if (size < kTemperatureDecimals + 2 || size > kLongestTemperatureLine || line[pointAt] != kDecimalPoint ||
        !isDigit(line[size - 1]) || !isDigit(line[size - 2]) || (pointAt > 1 && line[0] == '0')) {
        return kNotCommon;
    }
    std::int32_t whole = 0;
    for (std::size_t i = 0; i < pointAt; ++i) {
        if (!isDigit(line[i])) {
            return kNotCommon;
        }
        whole = whole * kDecimalBase + digitOf(line[i]);
    }
    const std::int32_t hundredths = whole * static_cast<std::int32_t>(kHundredthsPerDegree) +
                                    digitOf(line[size - 2]) * kDecimalBase + digitOf(line[size - 1]);
    return hundredths <= kMaxTemperatureHundredths ? hundredths : kNotCommon;
}

// "  7", " 42", "255": right-aligned in three characters with no leading
// zero, in range; kNotCommon for any other line.
inline std::int32_t commonValue(std::string_view line)
{
    static_assert(kValueFieldWidth == 3, "a value line is three characters");
    if (line.size() != kValueFieldWidth || !isDigit(line[2])) {
        return kNotCommon;
    }
    const std::int32_t ones = digitOf(line[2]);
    if (line[0] == ' ') {
        if (line[1] == ' ') {
            return ones;
        }
        return isDigit(line[1]) && line[1] != '0' ? digitOf(line[1]) * kDecimalBase + ones : kNotCommon;
    }
    if (!isDigit(line[0]) || line[0] == '0' || !isDigit(line[1])) {
        return kNotCommon;
    }
    const std::int32_t value = (digitOf(line[0]) * kDecimalBase + digitOf(line[1])) * kDecimalBase + ones;
    return value <= kMaxValue ? value : kNotCommon;
}

}  // namespace detail

inline bool LineChecker::checkCommon(std::string_view line, std::int32_t& number)
{
    line = withoutCarriageReturn(line);
    // A first line that is a value is the rest of a reading, which check() tells.
    const std::int32_t common = expectingValue_ ? detail::commonValue(line) : detail::commonTemperature(line);
    if (common == detail::kNotCommon) {
        return false;
    }
    ++lineNumber_;
    checkedAny_ = true;
    expectingValue_ = !expectingValue_;
    number = common;
    return true;
}

}  // namespace log_reading
