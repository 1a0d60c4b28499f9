#pragma once

#include <string>
#include <string_view>

namespace log_reading {

// A log line as a message shows it: quoted, with control characters and
// stray bytes spelled out, and cut after 60 characters ("..." then says so).
std::string quotedLine(std::string_view line);

}  // namespace log_reading
