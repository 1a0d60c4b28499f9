#include "log_reading/log_reader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/number_format.h"
#include "quoted_line.h"

namespace log_reading {

namespace {

constexpr std::size_t kReadBlockBytes = 65536;

// The log's last bytes, which have no line end: a whole value line completes
// its reading; anything else that is no reading line is a cut line.
void takeLastLine(const SplitLine& tail, ReadingAssembler& assembler, TemperatureLog& log)
{
    const AssembledLine last = assembler.takeLastLine(tail);
    if (last.kind == AssembledLine::Kind::Reading) {
        log.temperatures.push_back(last.reading.hundredths);
        log.values.push_back(last.reading.value);
    } else if (last.kind == AssembledLine::Kind::Problem) {
        log.cutLastLine = LeftOutLine{assembler.lineNumber(), std::string(tail.text)};
    }
}

}  // namespace

LogError cannotOpenLog(const std::string& path)
{
    const int why = errno;  // before anything else can change it
    return LogError(path + ": cannot open the log: " + std::generic_category().message(why));
}

TemperatureLog readLog(std::istream& in, const std::string& name)
{
    TemperatureLog log;
    ReadingAssembler assembler;
    LineSplitter splitter(kLongestLineRead);
    // Throws at the first line that is no reading where one should be.
    auto record = [&](const AssembledLine& line) {
        if (line.kind == AssembledLine::Kind::Reading) {
            log.temperatures.push_back(line.reading.hundredths);
            log.values.push_back(line.reading.value);
        } else if (line.kind == AssembledLine::Kind::Problem) {
            throw LogError(name + ":" + std::to_string(assembler.lineNumber()) + ": " + assembler.problem());
        }
    };
    auto take = [&](const SplitLine& line) { record(assembler.take(line)); };
    std::vector<char> block(kReadBlockBytes);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        splitter.feed(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())), take);
        if (splitter.tailTooLong()) {
            take(splitter.tail());  // throws: no reading line is that long
        }
    }
    if (in.bad()) {
        throw LogError(name + ": cannot read the log");
    }
    if (splitter.hasTail()) {
        takeLastLine(splitter.tail(), assembler, log);
    }
    log.loneTemperature = assembler.loneTemperature();
    log.headlessValue = assembler.headlessValue();
    log.nulBytes = splitter.nulBytes();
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
