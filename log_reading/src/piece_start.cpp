#include "log_reading/piece_start.h"

#include "log_reading/line_end.h"
#include "log_reading/reading_line.h"

namespace log_reading {

namespace {

// A temperature line with nothing else on it: a run of NUL bytes before or
// after one is a hole that only a reader coming from before can pass over.
bool isPlainTemperatureLine(std::string_view line)
{
    line = withoutCarriageReturn(line);
    return line.find('\0') == std::string_view::npos && classifyLine(line).form == LineForm::Temperature;
}

}  // namespace

std::size_t firstTemperatureLineStart(std::string_view window)
{
    std::size_t lineEnd = window.find('\n');
    while (lineEnd != std::string_view::npos) {
        const std::size_t lineStart = lineEnd + 1;
        lineEnd = window.find('\n', lineStart);
        if (lineEnd != std::string_view::npos &&
            isPlainTemperatureLine(window.substr(lineStart, lineEnd - lineStart))) {
            return lineStart;
        }
    }
    return std::string_view::npos;
}

}  // namespace log_reading
