#pragma once

#include <cstdint>
#include <string>

#include "log_plot/log_summary.h"

namespace log_plot {

// summarizeLog for a log that is no regular file (a pipe, a FIFO, a device),
// which can be read only once, as it comes: its readings are kept aside in
// a temporary file, 4 bytes each, for the few read again; where no temporary
// file can be made, the log is held whole in memory.
LogSummary summarizeStream(const std::string& path, std::uint64_t columns);

}  // namespace log_plot
