// Numbers as the CSV, the JSON answers and the scrape spell them
// (temperatures: log_reading's appendHundredths; strings: text_escape's
// appendJsonString).
#pragma once

#include <charconv>
#include <string>

namespace log_view {

// In decimal, straight into `out`: answers hold millions of numbers.
template <typename Integer>
void appendInteger(std::string& out, Integer number)
{
    constexpr std::size_t kMostChars = 24;  // any 64-bit number's digits, and a sign
    char digits[kMostChars];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

}  // namespace log_view
