// log_reading: what the monitor's log says, read back. The log tools
// (log-plot draws a whole log, log-view follows one as it grows) share this
// one parser, so a line that one of them refuses the other refuses too, with
// the same message. LineChecker takes one line at a time and never throws;
// readLog reads a whole file with it and stops at the first bad line.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_reading/reading_assembler.h"

namespace log_reading {

struct TemperatureLog {
    // One of each per reading, in hundredths of a degree and 0..255: the
    // readings as reading_assembler.h says what one is.
    std::vector<std::int32_t> temperatures;
    std::vector<std::int32_t> values;
    // What at the log's ends is no reading and is left out: its last line
    // when it has no line end and is no whole reading line, what a full disk
    // or a killed writer leaves ("23.4"); a last temperature whose value line
    // never came (a run that ended inside that reading); a value line before
    // any temperature (the log emptied under its writer).
    std::optional<LeftOutLine> cutLastLine;
    std::optional<LeftOutLine> loneTemperature;
    std::optional<LeftOutLine> headlessValue;
    // NUL bytes passed over: a hole in the file (a crash, a power cut).
    std::uint64_t nulBytes = 0;
};

// What to tell the user about what was left out, one line each, each
// starting with the log's name (and line number where there is one):
// log_fac.txt:5: the last line ... "123.4"
std::vector<std::string> leftOutNotices(const std::string& name, const TemperatureLog& log);

// The log cannot be opened or read, or holds a line that is not a reading.
// The message starts with the log's name (and line number where there is one).
class LogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<path>: cannot open the log: <why>", the why from errno as a failed open
// of the log (a file stream's too) has just left it.
LogError cannotOpenLog(const std::string& path);

TemperatureLog readLog(const std::string& path);

// The log at `path` (its UTF-8 name) opened to read its bytes as they are.
// Throws LogError: "<path>: cannot open the log: <why>". The open of a FIFO waits
// for its writer, and a signal the program handles may cut that wait short:
// the open is then made again.
std::ifstream openLogFile(const std::string& path);

// `name` is what error messages call the log. It is read in blocks, so a
// line too long is refused before the rest of it is read.
TemperatureLog readLog(std::istream& in, const std::string& name);

}  // namespace log_reading
