/*
 * Turns integers into the text that people read: hundredths as a decimal number, counts with
 * thousands separators, and counts with their noun. The work is done on integers and digits, so no
 * floating-point rounding enters.
 */
#include "number_format.h"

#include "log_format.h"

namespace log_plot {

namespace {

constexpr int kDecimalBase = 10;
constexpr std::size_t kDigitsPerGroup = 3;

// `number` must be 0 to 99: a larger one would give a first character past '9'.
std::string two_digits(std::int64_t number)
{
    return std::string{static_cast<char>('0' + number / kDecimalBase), static_cast<char>('0' + number % kDecimalBase)};
}

}  // namespace

std::string format_hundredths(std::int64_t hundredths, int decimals)
{
    const bool negative = hundredths < 0;
    // The sign is set apart first, since -5 / 100 is 0 and would lose it: -5 gives "-0.05".
    const std::int64_t magnitude = negative ? -hundredths : hundredths;
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / kHundredthsPerDegree);
    if (decimals > 0) {
        const std::string places = two_digits(magnitude % kHundredthsPerDegree);
        // Cuts, does not round: 1239 with one decimal gives "12.3".
        text += "." + places.substr(0, static_cast<std::size_t>(decimals));
    }
    return text;
}

std::string format_count(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t digits_left = digits.size() - i;
        // For 1234567 commas go in where 6 and then 3 digits are left: "1,234,567".
        if (i > 0 && digits_left % kDigitsPerGroup == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string readings_phrase(std::uint64_t count)
{
    return format_count(count) + (count == 1 ? " reading" : " readings");
}

}  // namespace log_plot
