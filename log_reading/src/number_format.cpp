#include "log_reading/number_format.h"

#include <algorithm>
#include <charconv>

#include "log_reading/log_format.h"

namespace log_reading {

namespace {

constexpr std::int64_t kDecimalBase = 10;
constexpr std::size_t kDigitsPerGroup = 3;
// Room for any 64-bit number's digits.
constexpr std::size_t kMostDigits = 24;

}  // namespace

void appendHundredths(std::string& out, std::int64_t hundredths)
{
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char digits[kMostDigits];
    char* const end = std::to_chars(digits, digits + sizeof digits, hundredths / kHundredthsPerDegree).ptr;
    out.append(digits, end);
    const std::int64_t places = hundredths % kHundredthsPerDegree;
    out += '.';
    out += static_cast<char>('0' + places / kDecimalBase);
    out += static_cast<char>('0' + places % kDecimalBase);
}

std::string formatHundredths(std::int64_t hundredths, int decimals)
{
    std::string text;
    appendHundredths(text, hundredths);
    // The places past `decimals` dropped; with none kept, the point too.
    const int dropped = kTemperatureDecimals - std::clamp(decimals, 0, kTemperatureDecimals);
    text.resize(text.size() - static_cast<std::size_t>(dropped) - (dropped == kTemperatureDecimals ? 1 : 0));
    return text;
}

std::string formatCount(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t digitsLeft = digits.size() - i;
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
