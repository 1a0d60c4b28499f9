#pragma once

#include <stdexcept>
#include <string>

namespace log_plot {

class ChartFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Puts `contents` at `path` whole or not at all: it is written to a temporary
// file next to `path` first and renamed over it once complete, so a failure
// midway never leaves a half-written chart, nor the temporary file.
void writeFileWhole(const std::string& path, const std::string& contents);

}  // namespace log_plot
