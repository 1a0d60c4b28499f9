#include "log_reading/log_reader.h"

#include <filesystem>
#include <fstream>

#include "log_reading/line_checker.h"
#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "quoted_line.h"

namespace log_reading {

namespace {

constexpr std::size_t kReadBlockBytes = 65536;

}  // namespace

TemperatureLog readLog(std::istream& in, const std::string& name)
{
    TemperatureLog log;
    LineChecker checker;
    LineSplitter splitter(kLongestLineRead);
    // False for a line that is no reading where one should be.
    auto record = [&log](const CheckedLine& checked) {
        if (checked.kind == LineKind::Temperature) {
            log.temperatures.push_back(checked.number);
        } else if (checked.kind == LineKind::Value) {
            log.values.push_back(checked.number);
        }
        return checked.kind != LineKind::Problem;
    };
    auto take = [&](const SplitLine& line) {
        CheckedLine checked = line.tooLong ? checker.checkTooLong(line.text) : checker.check(line.text);
        if (!record(checked)) {
            throw LogError(name + ":" + std::to_string(checker.lineNumber()) + ": " + checked.problem);
        }
    };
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
    // A last line with no line end is where the writing stopped. One that
    // is still a whole reading ("23.00") lacks only its line end and counts;
    // anything else is a cut line ("23.4"), left out, and told of.
    if (splitter.hasTail() && !record(checker.check(splitter.tail().text))) {
        log.cutLastLine = CutLine{checker.lineNumber(), std::string(splitter.tail().text)};
    }
    return log;
}

std::string cutLineNotice(const std::string& name, const CutLine& cut)
{
    return name + ":" + std::to_string(cut.lineNumber) +
           ": the last line has no line end (the log was cut short there) and is left out: " + quotedLine(cut.text);
}

TemperatureLog readLog(const std::string& path)
{
    // The name is UTF-8 on every system; on Windows u8path makes it the wide
    // name the file calls take there.
    const std::filesystem::path fileName = std::filesystem::u8path(path);
    std::error_code ignored;
    if (std::filesystem::is_directory(fileName, ignored)) {
        throw LogError(path + ": is a folder, not a log");
    }
    // Binary, so that a log from Windows reads the same everywhere: the
    // checker drops the "\r" of "\r\n" itself.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        throw LogError(path + ": cannot open the log");
    }
    return readLog(file, path);
}

}  // namespace log_reading
