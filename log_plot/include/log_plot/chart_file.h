#pragma once

#include <stdexcept>
#include <string>

namespace log_plot {

class ChartFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Puts `contents` at `path` whole or not at all: it is written to a new
// temporary file of a unique name next to `path` first (created exclusively,
// so no file that is already there is ever opened or removed) and renamed
// over it once complete, so a failure midway never leaves a half-written
// chart, nor the temporary file. A symbolic link at `path` is followed: its
// target gets the chart. Anything there that is not a regular file (a
// device, a FIFO, a socket, a folder) is refused and left as it was.
void writeFileWhole(const std::string& path, const std::string& contents);

}  // namespace log_plot
