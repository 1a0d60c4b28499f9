/*
 * Judges log lines one at a time, by their form and by what the lines before left expected.
 * check() drops the carriage return, classifies the line and hands it to checkValue or
 * checkTemperature, which change expectingValue_ only when they accept it. A refused line thus
 * leaves the expectation as it was: after "23.50", "abc" is a problem and "  7" still completes
 * the reading.
 */
#include "log_reading/line_checker.h"

#include "log_reading/line_end.h"
#include "log_reading/log_format.h"
#include "log_reading/number_format.h"
#include "log_reading/reading_line.h"
#include "quoted_line.h"

namespace log_reading {

namespace {

CheckedLine problem(const std::string& what, std::string_view line)
{
    return {LineKind::Problem, 0, what + ": " + quotedLine(line)};
}

}  // namespace

CheckedLine LineChecker::check(std::string_view line)
{
    ++lineNumber_;
    const bool first = !checkedAny_;
    checkedAny_ = true;
    line = withoutCarriageReturn(line);
    const ReadingLine reading = classifyLine(line);
    if (reading.form == LineForm::Unknown) {
        return problem("not a reading line", line);
    }
    if (expectingValue_) {
        return checkValue(line, reading);
    }
    if (first && reading.form == LineForm::Value) {
        // The rest of a reading whose temperature line was emptied away.
        valueFirst_ = true;
        CheckedLine value = checkValue(line, reading);
        // A first line of "256" stays a problem; only a value in range becomes headless.
        if (value.kind == LineKind::Value) {
            value.kind = LineKind::HeadlessValue;
        }
        return value;
    }
    return checkTemperature(line, reading);
}

// The start is not classified, and expectingValue_ stays as it is. With checkedAny_ set, a value
// line after a too long first line is not taken as headless.
CheckedLine LineChecker::checkTooLong(std::string_view start)
{
    ++lineNumber_;
    checkedAny_ = true;
    return problem("not a reading line", start);
}

CheckedLine LineChecker::checkTemperature(std::string_view line, const ReadingLine& reading)
{
    if (reading.form != LineForm::Temperature) {
        return problem("expected a temperature line, found a value", line);
    }
    // Must come before the narrowing below, as a long digit run can give a number that no
    // std::int32_t holds. "16383.01" gives 1638301, one above the limit.
    if (reading.number > kMaxTemperatureHundredths) {
        return problem("temperature out of range 0.00.." + formatHundredths(kMaxTemperatureHundredths), line);
    }
    expectingValue_ = true;
    return {LineKind::Temperature, static_cast<std::int32_t>(reading.number), {}};
}

CheckedLine LineChecker::checkValue(std::string_view line, const ReadingLine& reading)
{
    if (reading.form != LineForm::Value) {
        return problem("expected a value line after the temperature, found", line);
    }
    if (reading.number > kMaxValue) {
        return problem("value out of range 0.." + std::to_string(kMaxValue), line);
    }
    expectingValue_ = false;
    return {LineKind::Value, static_cast<std::int32_t>(reading.number), {}};
}

}  // namespace log_reading
