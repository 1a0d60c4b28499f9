#include "monitor/reading_lines.h"

#include <charconv>
#include <iomanip>
#include <string_view>

#include "reading_format/log_lines.h"

namespace {
using reading_format::kTemperatureDecimals;
constexpr auto kTemperatureWidth = static_cast<int>(reading_format::kTemperatureFieldWidth);
constexpr auto kValueWidth = static_cast<int>(reading_format::kValueFieldWidth);
// Room for the widest temperature, "16383.00", and then some.
constexpr std::size_t kTemperatureTextBytes = 16;
}  // namespace

void writeTemperatureLine(std::ostream& out, float temp)
{
    // The same digits as the stream's own fixed notation with two decimals
    // ("%.2f" of the value widened to double), without the stream's trip
    // through printf, which took more than half the instructions the monitor
    // itself spent on a reading.
    char text[kTemperatureTextBytes];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, static_cast<double>(temp),
                                                std::chars_format::fixed, kTemperatureDecimals);
    std::string_view digits(text, static_cast<std::size_t>(result.ptr - text));
    // The stream is still switched to the notation the digits are in.
    out << std::fixed << std::setprecision(kTemperatureDecimals) << std::setw(kTemperatureWidth) << digits << std::endl;
}

void writeValueLine(std::ostream& out, std::uint8_t value)
{
    out << std::setw(kValueWidth) << static_cast<unsigned>(value) << std::endl;
}
