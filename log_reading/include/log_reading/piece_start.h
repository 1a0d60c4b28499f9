// A long log is read in pieces, each on a thread of its own. A piece starts
// where a reading does, at a temperature line as the monitor writes it, so
// that a reader starting there takes the same readings as one that read the
// whole log in order.
#pragma once

#include <cstddef>
#include <string_view>

namespace log_reading {

// Where in `window` the first whole line after its first line end that is a
// temperature line begins; npos when there is none. `window` begins anywhere
// in a log: whatever comes before its first line end is a line's tail.
std::size_t firstTemperatureLineStart(std::string_view window);

}  // namespace log_reading
