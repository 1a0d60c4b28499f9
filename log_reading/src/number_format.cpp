/*
 * Writes hundredths and counts as text for charts, pages and messages, leaving the decimal point
 * to reading_format and working in integers throughout.
 */
#include "log_reading/number_format.h"

#include <algorithm>

#include "log_reading/log_format.h"
#include "reading_format/fixed_point.h"

namespace log_reading {

namespace {

constexpr std::int64_t kDecimalBase = 10;
constexpr std::size_t kDigitsPerGroup = 3;

}  // namespace

// Adds to what `out` already holds, with both decimals.
void appendHundredths(std::string& out, std::int64_t hundredths)
{
    reading_format::appendFixedPoint(out, hundredths, kTemperatureDecimals);
}

std::string formatHundredths(std::int64_t hundredths, int decimals)
{
    // The places past `decimals` cut off, not rounded.
    const int kept = std::clamp(decimals, 0, kTemperatureDecimals);
    // 2359 with one decimal is divided once, to 235 tenths; with none, twice, to 23. A request
    // outside 0 to 2 has been clamped by now.
    std::int64_t units = hundredths;
    for (int dropped = kept; dropped < kTemperatureDecimals; ++dropped) {
        units /= kDecimalBase;
    }
    return reading_format::fixedPoint(units, kept);
}

std::string formatCount(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t digitsLeft = digits.size() - i;
        // A comma goes before each full group of three but never first: 123456 gives "123,456".
        if (i > 0 && digitsLeft % kDigitsPerGroup == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string readingsPhrase(std::uint64_t count)
{
    return formatCount(count) + (count == 1 ? " reading" : " readings");
}

}  // namespace log_reading
