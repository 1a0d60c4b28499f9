#pragma once

#include <cstdint>
#include <string>

#include "log_plot/log_summary.h"

namespace log_plot {

// summarizeLog for a log that is a regular file of `size` bytes: read as it
// was at that size, in pieces on up to plan.threads threads at once.
LogSummary summarizeFile(const std::string& path, std::uint64_t size, std::uint64_t columns, const ReadPlan& plan);

}  // namespace log_plot
