#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace log_plot {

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

TemperatureLog read_log(const std::string& path);

// `name` is what error messages call the log.
TemperatureLog read_log(std::istream& in, const std::string& name);

}  // namespace log_plot
