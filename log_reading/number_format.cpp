/*
 * Writes hundredths and counts as text with integer arithmetic alone, so no floating-point
 * rounding can change a digit.
 */
#include "number_format.h"

#include "log_format.h"

namespace log_reading {

namespace {

constexpr int kDecimalBase = 10;
constexpr std::size_t kDigitsPerGroup = 3;

// Takes 0 to 99 and keeps the leading zero: 5 gives "05".
std::string twoDigits(std::int64_t number)
{
    return std::string{static_cast<char>('0' + number / kDecimalBase), static_cast<char>('0' + number % kDecimalBase)};
}

}  // namespace

std::string formatHundredths(std::int64_t hundredths, int decimals)
{
    // The sign is taken off first because -5 / 100 is 0 and would lose it; this way -5 gives
    // "-0.05".
    const bool negative = hundredths < 0;
    const std::int64_t magnitude = negative ? -hundredths : hundredths;
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / kHundredthsPerDegree);
    if (decimals > 0) {
        const std::string places = twoDigits(magnitude % kHundredthsPerDegree);
        // Cut, not rounded: 2359 with one decimal gives "23.5".
        text += "." + places.substr(0, static_cast<std::size_t>(decimals));
    }
    return text;
}

std::string formatCount(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t digitsLeft = digits.size() - i;
        // For 1234567 commas go in with 6 and 3 digits left: "1,234,567".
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
