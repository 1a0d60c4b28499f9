#include "log_line_reader.h"

#include "log_format.h"
#include "reading_line.h"

namespace {

std::string quoted(std::string_view line)
{
    std::string text = "\"";
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            static const char hexDigits[] = "0123456789abcdef";
            text += std::string{'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xf]};
        } else {
            text += c;
        }
    }
    return text + "\"";
}

}  // namespace

LineOutcome LogLineReader::fail(std::string problem)
{
    problem_ = std::move(problem);
    return LineOutcome::problem;
}

LineOutcome LogLineReader::take(std::string_view line)
{
    ++lineNumber_;
    const log_plot::ReadingLine parsed = log_plot::classify_line(line);
    if (parsed.form == log_plot::LineForm::unknown) {
        return fail("not a reading line: " + quoted(line));
    }
    if (!awaitingValue_) {
        if (parsed.form != log_plot::LineForm::temperature || parsed.number > log_plot::kMaxTemperatureHundredths) {
            return fail("expected a temperature line: " + quoted(line));
        }
        reading_.hundredths = static_cast<std::int32_t>(parsed.number);
        awaitingValue_ = true;
        return LineOutcome::awaitingValue;
    }
    if (parsed.form != log_plot::LineForm::value || parsed.number > log_plot::kMaxValue) {
        return fail("expected a value line: " + quoted(line));
    }
    reading_.value = static_cast<std::uint8_t>(parsed.number);
    awaitingValue_ = false;
    return LineOutcome::reading;
}

LineOutcome LogLineReader::takeTooLong(std::string_view start)
{
    ++lineNumber_;
    return fail("not a reading line (too long): " + quoted(start) + "...");
}

void LogLineReader::reset()
{
    *this = LogLineReader();
}
