// Strings as the JSON answers spell them (temperatures: log_reading's
// appendHundredths).
#pragma once

#include <string>
#include <string_view>

// `text` as a JSON string, quotes included; bytes outside printable ASCII
// are escaped, so any line of any log makes valid JSON.
void appendJsonString(std::string& out, std::string_view text);
