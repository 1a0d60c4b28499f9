/*
 * Reads a log from start to end into two lists, temperatures and values, giving each line to one
 * LineChecker and throwing LogError at the first line it refuses. The overload taking a path turns
 * away folders and files that do not open, then passes its stream on with the path as the name for
 * messages.
 */
#include "log_reader.h"

#include <filesystem>
#include <fstream>

#include "line_checker.h"

namespace log_reading {

TemperatureLog readLog(std::istream& in, const std::string& name)
{
    TemperatureLog log;
    LineChecker checker;
    std::string line;
    while (std::getline(in, line)) {
        CheckedLine checked = checker.check(line);
        switch (checked.kind) {
        case LineKind::Temperature:
            log.temperatures.push_back(checked.number);
            break;
        case LineKind::Value:
            log.values.push_back(checked.number);
            break;
        case LineKind::Problem:
            throw LogError(name + ":" + std::to_string(checker.lineNumber()) + ": " + checked.problem);
        }
    }
    // The loop ends alike at the end of the log and on a failed read; badbit tells the two apart.
    if (in.bad()) {
        throw LogError(name + ": cannot read the log");
    }
    return log;
}

TemperatureLog readLog(const std::string& path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw LogError(path + ": is a folder, not a log");
    }
    // Binary, so that a log from Windows reads the same everywhere: the
    // checker drops the "\r" of "\r\n" itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw LogError(path + ": cannot open the log");
    }
    return readLog(file, path);
}

}  // namespace log_reading
