/*
 * Reads a log into one series of temperatures and one of values, checking it line by line.
 * read_log strips the line ending and hands each line to a LineChecker, which expects the two
 * kinds in turn. The lengths of the series are its only memory of whose turn it is, so a line must
 * be stored before the next is taken. The first line that does not fit ends the reading with a
 * LogError.
 */
#include "log_reader.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "log_format.h"
#include "number_format.h"
#include "reading_line.h"

namespace log_plot {

namespace {

// A line quoted in an error message is cut after this many characters, so a
// binary file given by mistake does not flood the terminal.
constexpr std::size_t kMaxQuotedCharacters = 60;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;
constexpr int kBitsPerHexDigit = 4;
constexpr unsigned char kHexDigitMask = 0xf;

// Quotes and backslashes get a backslash, so that the escapes can be told from the line's own
// text. Other bytes outside printable ASCII become two hex digits: 0x1b splits into 1 and b and is
// shown as \x1b.
std::string escaped_character(unsigned char c)
{
    if (c == '"' || c == '\\') {
        return std::string{'\\', static_cast<char>(c)};
    }
    if (c >= kFirstPrintable && c <= kLastPrintable) {
        return std::string(1, static_cast<char>(c));
    }
    static const char hex_digits[] = "0123456789abcdef";
    return std::string{'\\', 'x', hex_digits[c >> kBitsPerHexDigit], hex_digits[c & kHexDigitMask]};
}

// The line as the user should see it: quoted, with control characters and
// stray bytes spelled out.
std::string quoted(std::string_view line)
{
    std::string text = "\"";
    // The limit counts bytes of the line, not of the result: an escape takes up to four
    // characters, so 60 bytes may fill 240.
    for (std::size_t i = 0; i < line.size() && i < kMaxQuotedCharacters; ++i) {
        text += escaped_character(static_cast<unsigned char>(line[i]));
    }
    // The dots stand outside the closing quote, so they cannot be mistaken for part of the line. A
    // line of exactly 60 is shown whole.
    text += line.size() > kMaxQuotedCharacters ? "\"..." : "\"";
    return text;
}

// Drops one "\r" at most; a second one stays and is checked as part of the line.
std::string_view without_carriage_return(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

class LineChecker {
public:
    LineChecker(const std::string& name, TemperatureLog& log) : name_(name), log_(log) {}

    void take(std::string_view line)
    {
        ++line_number_;
        const ReadingLine reading = classify_line(line);
        if (reading.form == LineForm::unknown) {
            fail("not a reading line: " + quoted(line));
        }
        if (expecting_temperature()) {
            take_temperature(reading, line);
        } else {
            take_value(reading, line);
        }
    }

private:
    // Temperatures are level with the values or one ahead. Three temperatures and two values mean
    // that a value is due.
    bool expecting_temperature() const { return log_.values.size() == log_.temperatures.size(); }

    void take_temperature(const ReadingLine& reading, std::string_view line)
    {
        if (reading.form != LineForm::temperature) {
            fail("expected a temperature line, found a value: " + quoted(line));
        }
        if (reading.number > kMaxTemperatureHundredths) {
            fail("temperature out of range 0.00.." + format_hundredths(kMaxTemperatureHundredths) + ": " +
                 quoted(line));
        }
        // Narrowed only after the range check, so a huge number is refused instead of being cut to
        // a plausible one.
        log_.temperatures.push_back(static_cast<std::int32_t>(reading.number));
    }

    void take_value(const ReadingLine& reading, std::string_view line)
    {
        if (reading.form != LineForm::value) {
            fail("expected a value line after the temperature, found: " + quoted(line));
        }
        if (reading.number > kMaxValue) {
            fail("value out of range 0.." + std::to_string(kMaxValue) + ": " + quoted(line));
        }
        log_.values.push_back(static_cast<std::int32_t>(reading.number));
    }

    [[noreturn]] void fail(const std::string& problem) const
    {
        throw LogError(name_ + ":" + std::to_string(line_number_) + ": " + problem);
    }

    // Both are references, so the name and the log must outlive the checker.
    const std::string& name_;
    TemperatureLog& log_;
    std::uint64_t line_number_ = 0;
};

}  // namespace

TemperatureLog read_log(std::istream& in, const std::string& name)
{
    TemperatureLog log;
    LineChecker checker(name, log);
    std::string line;
    while (std::getline(in, line)) {
        checker.take(without_carriage_return(line));
    }
    // The loop ends at the end of the log and on a failed read alike; bad() tells the failure
    // apart, so that half a log is not returned as a whole one.
    if (in.bad()) {
        throw LogError(name + ": cannot read the log");
    }
    return log;
}

TemperatureLog read_log(const std::string& path)
{
    std::error_code ignored;
    // Some systems let a folder be opened like a file, which would give a less helpful error
    // later. If the check itself fails it counts as no folder, and opening decides.
    if (std::filesystem::is_directory(path, ignored)) {
        throw LogError(path + ": is a folder, not a log");
    }
    // Binary, so that a log from Windows reads the same everywhere: the reader
    // drops the "\r" of "\r\n" itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw LogError(path + ": cannot open the log");
    }
    return read_log(file, path);
}

}  // namespace log_plot
