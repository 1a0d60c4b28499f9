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

// Where in `window` the first line after a whole value line begins, the
// value line being a whole line after the first line end; npos when there is
// none. A reader of the log's lines that came from the log's start expects a
// temperature line there whatever came before, since a value line in range
// either completes a reading or is refused, and a refused line changes
// nothing; so a reader started there takes the same readings from there on.
// A part of a block is read so, from a little before it, without the bytes
// of the block before that.
std::size_t firstLineAfterValueLine(std::string_view window);

}  // namespace log_reading
