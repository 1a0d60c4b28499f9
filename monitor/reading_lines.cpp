/*
 * Writes one number a line and flushes it; the width lasts for that number only, but fixed
 * notation and precision stay set on the caller's stream.
 */
#include "monitor/reading_lines.h"

#include <iomanip>

namespace {
constexpr int kTemperatureDecimals = 2;
constexpr int kTemperatureWidth = 2;
constexpr int kValueWidth = 3;
}  // namespace

void writeTemperatureLine(std::ostream& out, float temp)
{
    out << std::fixed << std::setprecision(kTemperatureDecimals) << std::setw(kTemperatureWidth) << temp
        << std::endl;
}

void writeValueLine(std::ostream& out, std::uint8_t value)
{
    out << std::setw(kValueWidth) << static_cast<unsigned>(value) << std::endl;
}
