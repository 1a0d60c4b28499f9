// log_reading: what the monitor's log says, read back. The log tools
// (log-plot draws a whole log, log-view follows one as it grows) share this
// one parser, so a line that one of them refuses the other refuses too, with
// the same message. LineChecker takes one line at a time and never throws;
// readLog reads a whole file with it and stops at the first bad line.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace log_reading {

// The last line of a log when it has no line end and is not a whole reading
// line: what a full disk or a killed writer leaves ("23.4"). It is left out
// of the readings.
struct CutLine {
    std::uint64_t lineNumber;
    std::string text;
};

struct TemperatureLog {
    std::vector<std::int32_t> temperatures;  // hundredths of a degree, one per reading
    // One per reading, except that it is one short when the run ended
    // between a temperature line and its value line.
    std::vector<std::int32_t> values;
    std::optional<CutLine> cutLastLine;
};

// What to tell the user about a cut last line, starting with the log's name
// and the line number: log_fac.txt:5: the last line ... "123.4"
std::string cutLineNotice(const std::string& name, const CutLine& cut);

// The log cannot be opened or read, or holds a line that is not a reading.
// The message starts with the log's name (and line number where there is one).
class LogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TemperatureLog readLog(const std::string& path);

// `name` is what error messages call the log. It is read in blocks, so a
// line too long is refused before the rest of it is read.
TemperatureLog readLog(std::istream& in, const std::string& name);

}  // namespace log_reading
