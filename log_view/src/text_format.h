// Numbers and strings as the CSV, the JSON answers and the scrape spell them
// (temperatures: log_reading's appendHundredths).
#pragma once

#include <charconv>
#include <string>
#include <string_view>

// In decimal, straight into `out`: answers hold millions of numbers.
template <typename Integer>
void appendInteger(std::string& out, Integer number)
{
    constexpr std::size_t kMostChars = 24;  // any 64-bit number's digits, and a sign
    char digits[kMostChars];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}
// `text` as a JSON string, quotes included; bytes outside printable ASCII
// are escaped, so any line of any log makes valid JSON.
void appendJsonString(std::string& out, std::string_view text);
