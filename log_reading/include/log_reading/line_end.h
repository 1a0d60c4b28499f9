#pragma once

#include <string_view>

namespace log_reading {

// A log line, its "\n" already removed, without the "\r" of a CR LF line
// end, as monitor.exe writes them.
inline std::string_view withoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace log_reading
