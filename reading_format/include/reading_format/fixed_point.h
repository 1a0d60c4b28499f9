// The one way the tools spell a number with a fixed count of decimals: from
// an integer count of units of 1/10^decimals, never through a floating-point
// number that would print 23.499999.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace reading_format {

// `units` of 1/10^decimals each, appended to `out`: (2350, 2) -> "23.50",
// (-5, 2) -> "-0.05", (7, 1) -> "0.7", (23, 0) -> "23". `decimals` is 0 to 18.
inline void appendFixedPoint(std::string& out, std::int64_t units, int decimals)
{
    constexpr std::uint64_t kDecimalBase = 10;
    // Room for any 64-bit number's digits.
    constexpr std::size_t kMostDigits = 24;
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= kDecimalBase;
    }
    // Negated as unsigned, so that even the most negative number has a magnitude.
    const std::uint64_t magnitude =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    if (units < 0) {
        out += '-';
    }
    char digits[kMostDigits];
    char* const end = std::to_chars(digits, digits + sizeof digits, magnitude / scale).ptr;
    out.append(digits, end);
    if (decimals == 0) {
        return;
    }
    out += '.';
    for (std::uint64_t digit = scale / kDecimalBase; digit > 0; digit /= kDecimalBase) {
        out += static_cast<char>('0' + magnitude / digit % kDecimalBase);
    }
}

inline std::string fixedPoint(std::int64_t units, int decimals)
{
    std::string text;
    appendFixedPoint(text, units, decimals);
    return text;
}

}  // namespace reading_format
