// Numbers and strings as the page, the CSV and the JSON answers spell them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hundredths of a degree as the log writes them: 2350 -> "23.50".
void appendHundredths(std::string& out, std::int64_t hundredths);
std::string formatHundredths(std::int64_t hundredths);
// `text` as a JSON string, quotes included; bytes outside printable ASCII
// are escaped, so any line of any log makes valid JSON.
void appendJsonString(std::string& out, std::string_view text);
