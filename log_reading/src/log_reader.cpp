#include "log_reading/log_reader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "log_reading/located_line_reader.h"
#include "log_reading/log_format.h"
#include "log_reading/number_format.h"
#include "quoted_line.h"

namespace log_reading {

namespace {

constexpr std::size_t kReadBlockBytes = 65536;

}  // namespace

LogError cannotOpenLog(const std::string& path)
{
    const int why = errno;  // before anything else can change it
    return LogError(path + ": cannot open the log: " + std::generic_category().message(why));
}

TemperatureLog readLog(std::istream& in, const std::string& name)
{
    TemperatureLog log;
    LocatedLineReader reader;
    const auto onReading = [&log](const Reading& reading, std::uint64_t /*place*/) {
        log.temperatures.push_back(reading.hundredths);
        log.values.push_back(reading.value);
    };
    // Thrown at the first line that is no reading where one should be; a
    // line too long as soon as it is.
    const auto onProblem = [&name](const LineProblem& problem) {
        throw LogError(name + ":" + std::to_string(problem.lineNumber) + ": " + problem.message);
    };
    std::vector<char> block(kReadBlockBytes);
    std::uint64_t at = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        reader.feed(std::string_view(block.data(), got), at, onReading, onProblem);
        at += got;
    }
    if (in.bad()) {
        throw LogError(name + ": cannot read the log");
    }
    reader.finishLog(onReading);
    log.cutLastLine = reader.cutLastLine();
    log.loneTemperature = reader.loneTemperature();
    log.headlessValue = reader.headlessValue();
    log.nulBytes = reader.nulBytes();
    return log;
}

std::vector<std::string> leftOutNotices(const std::string& name, const TemperatureLog& log)
{
    std::vector<std::string> notices;
    auto at = [&name](const LeftOutLine& line) { return name + ":" + std::to_string(line.lineNumber) + ": "; };
    if (log.headlessValue) {
        notices.push_back(at(*log.headlessValue) +
                          "the log starts with a value line, the rest of a reading whose temperature line was "
                          "emptied away, and it is left out: " +
                          quotedLine(log.headlessValue->text));
    }
    if (log.nulBytes > 0) {
        notices.push_back(name + ": " + formatCount(log.nulBytes) +
                          " NUL bytes, a hole in the file where its writing was lost (a crash, a power cut), are "
                          "left out");
    }
    if (log.loneTemperature) {
        notices.push_back(at(*log.loneTemperature) +
                          "the last temperature has no value line after it (the run ended inside that reading) and is "
                          "left out: " +
                          quotedLine(log.loneTemperature->text));
    }
    if (log.cutLastLine) {
        notices.push_back(at(*log.cutLastLine) +
                          "the last line has no line end (the log was cut short there) and is left out: " +
                          quotedLine(log.cutLastLine->text));
    }
    return notices;
}

std::ifstream openLogFile(const std::string& path)
{
    // The name is UTF-8 on every system; on Windows u8path makes it the wide
    // name the file calls take there.
    const std::filesystem::path fileName = std::filesystem::u8path(path);
    for (;;) {
        errno = 0;
        // Binary, so that a log from Windows reads the same everywhere: the
        // checker drops the "\r" of "\r\n" itself. Its reads go on after a
        // signal by themselves (libstdc++ reads again on EINTR).
        std::ifstream file(fileName, std::ios::binary);
        if (file) {
            return file;
        }
        if (errno != EINTR) {
            throw cannotOpenLog(path);
        }
    }
}

TemperatureLog readLog(const std::string& path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(std::filesystem::u8path(path), ignored)) {
        throw LogError(path + ": is a folder, not a log");
    }
    std::ifstream file = openLogFile(path);
    return readLog(file, path);
}

}  // namespace log_reading
