/*
 * Checks a log one line at a time, holding it to a temperature line followed by a value line, and
 * gives back either the line's number or a message quoting the line. check() counts the line,
 * drops a carriage return, asks classifyLine for its form and goes on to checkTemperature or
 * checkValue as expectingValue_ says. That flag turns only when a line is accepted, so after a
 * problem the same kind of line is still expected.
 */
#include "line_checker.h"

#include "log_format.h"
#include "number_format.h"
#include "reading_line.h"

namespace log_reading {

namespace {

// A line quoted in a message is cut after this many characters, so a binary
// file given by mistake does not flood the terminal.
constexpr std::size_t kMaxQuotedCharacters = 60;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned char kHexDigitMask = 0xf;

std::string escapedCharacter(unsigned char c)
{
    if (c == '"' || c == '\\') {
        return std::string{'\\', static_cast<char>(c)};
    }
    if (c >= kFirstPrintable && c <= kLastPrintable) {
        return std::string(1, static_cast<char>(c));
    }
    static const char kHexDigits[] = "0123456789abcdef";
    // The high four bits give the first digit and the low four the second: a tab, 0x09, comes out
    // as \x09.
    return std::string{'\\', 'x', kHexDigits[c >> kBitsPerHexDigit], kHexDigits[c & kHexDigitMask]};
}

// The line as the user should see it: quoted, with control characters and
// stray bytes spelled out.
std::string quoted(std::string_view line)
{
    std::string text = "\"";
    for (std::size_t i = 0; i < line.size() && i < kMaxQuotedCharacters; ++i) {
        text += escapedCharacter(static_cast<unsigned char>(line[i]));
    }
    // The limit counts bytes of the line, not of the escaped text: 60 control bytes make 240
    // characters between the quotes.
    text += line.size() > kMaxQuotedCharacters ? "\"..." : "\"";
    return text;
}

std::string_view withoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

CheckedLine problem(const std::string& what, std::string_view line)
{
    return {LineKind::Problem, 0, what + ": " + quoted(line)};
}

}  // namespace

CheckedLine LineChecker::check(std::string_view line)
{
    // Counted before anything can refuse the line, so a caller can name a bad line by
    // lineNumber().
    ++lineNumber_;
    line = withoutCarriageReturn(line);
    const ReadingLine reading = classifyLine(line);
    if (reading.form == LineForm::Unknown) {
        return problem("not a reading line", line);
    }
    if (expectingValue_) {
        return checkValue(line, reading);
    }
    return checkTemperature(line, reading);
}

CheckedLine LineChecker::checkTemperature(std::string_view line, const ReadingLine& reading)
{
    if (reading.form != LineForm::Temperature) {
        return problem("expected a temperature line, found a value", line);
    }
    // "16383.00" is 1638300 and passes, "16383.01" does not. The check also makes the cast to 32
    // bits below lossless.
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
