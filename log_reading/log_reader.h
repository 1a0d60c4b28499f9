// log_reading: what the monitor's log says, read back. The log tools
// (log-plot draws a whole log, log-view follows one as it grows) share this
// one parser, so a line that one of them refuses the other refuses too, with
// the same message. LineChecker takes one line at a time and never throws;
// readLog reads a whole file with it and stops at the first bad line.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace log_reading {

struct TemperatureLog {
    std::vector<std::int32_t> temperatures;  // hundredths of a degree, one per reading
    // One per reading, except that it is one short when the run ended
    // between a temperature line and its value line.
    std::vector<std::int32_t> values;
};

// The log cannot be opened or read, or holds a line that is not a reading.
// The message starts with the log's name (and line number where there is one).
class LogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TemperatureLog readLog(const std::string& path);

// `name` is what error messages call the log.
TemperatureLog readLog(std::istream& in, const std::string& name);

}  // namespace log_reading
