#include "log_reading/piece_start.h"

#include <algorithm>
#include <utility>

#include "log_reading/line_end.h"
#include "log_reading/log_format.h"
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

// A value line in range with nothing else on it. NUL bytes are refused
// outright, so that the line is the one the log's own reader takes, whatever
// the splitter makes of a hole's bytes, and so is a line too long to be one.
bool isPlainValueLine(std::string_view line)
{
    if (line.size() >= kLongestLineRead || line.find('\0') != std::string_view::npos) {
        return false;
    }
    const ReadingLine reading = classifyLine(withoutCarriageReturn(line));
    return reading.form == LineForm::Value && reading.number <= kMaxValue;
}

// The first whole line after `window`'s first line end that is `wanted`:
// where it starts and where its line end is; npos for both when there is none.
template <typename Wanted>
std::pair<std::size_t, std::size_t> firstWholeLine(std::string_view window, Wanted wanted)
{
    std::size_t lineEnd = window.find('\n');
    while (lineEnd != std::string_view::npos) {
        const std::size_t lineStart = lineEnd + 1;
        lineEnd = window.find('\n', lineStart);
        if (lineEnd != std::string_view::npos && wanted(window.substr(lineStart, lineEnd - lineStart))) {
            return {lineStart, lineEnd};
        }
    }
    return {std::string_view::npos, std::string_view::npos};
}

}  // namespace

PieceStartWindow::PieceStartWindow(std::uint64_t place, std::uint64_t end)
    : offset(place - 1), bytes(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceStartWindowBytes, end - offset)))
{
}

std::size_t pieceStartInWindow(std::string_view window, PieceCutInsideAReading cut)
{
    const std::size_t temperatureLine = firstWholeLine(window, isPlainTemperatureLine).first;
    if (temperatureLine != std::string_view::npos || cut == PieceCutInsideAReading::Refused) {
        return temperatureLine;
    }
    const std::size_t firstLineEnd = window.find('\n');
    return firstLineEnd == std::string_view::npos ? firstLineEnd : firstLineEnd + 1;
}

std::size_t firstLineAfterValueLine(std::string_view window)
{
    const std::size_t lineEnd = firstWholeLine(window, isPlainValueLine).second;
    return lineEnd == std::string_view::npos ? lineEnd : lineEnd + 1;
}

}  // namespace log_reading
