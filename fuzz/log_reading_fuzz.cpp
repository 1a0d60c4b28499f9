// The log as the two log tools read it: log-plot reads a whole log at once
// and stops at its first bad line; log-view follows the same bytes as a file
// that grows, in two looks. Whatever the bytes, both must say the same
// thing about them: the same readings, the same first problem, on the same
// line, in the same words.
//
// Input: one byte that chooses where the log is cut between log-view's two
// looks, then the log's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "log_reading/log_format.h"
#include "log_reading/log_reader.h"
#include "log_view/log_follower.h"

namespace {

using Readings = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr char kLogName[] = "log";
constexpr unsigned kSplitSteps = 255;

struct PlotReading {
    bool refused = false;
    std::string message;  // when refused: "log:7: not a reading line: ..."
    log_reading::TemperatureLog log;
};

PlotReading readAsLogPlot(std::string_view bytes)
{
    PlotReading result;
    std::istringstream in{std::string(bytes)};
    try {
        result.log = log_reading::readLog(in, kLogName);
    } catch (const log_reading::LogError& error) {
        result.refused = true;
        result.message = error.what();
    }
    return result;
}

// Each reading with its value line: the pairs that both tools count.
Readings wholeReadings(const log_reading::TemperatureLog& log)
{
    fuzz::require(log.values.size() <= log.temperatures.size() && log.temperatures.size() - log.values.size() <= 1,
                  "log-plot counted values and temperatures that do not pair up");
    Readings readings;
    for (std::size_t i = 0; i < log.values.size(); ++i) {
        readings.emplace_back(log.temperatures[i], log.values[i]);
    }
    return readings;
}

Readings followerReadings(const LogFollower& follower)
{
    Readings readings;
    const ReadingStore& store = follower.readings();
    for (std::uint64_t i = 0; i < store.size(); ++i) {
        const Reading reading = store.at(i);
        readings.emplace_back(reading.hundredths, reading.value);
    }
    return readings;
}

void pollUntilRead(LogFollower& follower)
{
    while (follower.poll()) {
    }
}

// log-view following `bytes`, of which the first `firstLook` are in the file
// at its first look and the rest are added before the second.
void followAsLogView(LogFollower& follower, const std::string& path, std::string_view bytes, std::size_t firstLook)
{
    fuzz::writeFile(path, bytes.substr(0, firstLook));
    pollUntilRead(follower);
    fuzz::writeFile(path, bytes.substr(firstLook), true);
    pollUntilRead(follower);
    fuzz::require(follower.status().following && follower.status().runs == 1,
                  "log-view took a growing log for a new run");
}

// The line number in a message of log-plot's, "log:7: ...".
std::uint64_t lineNumberOf(const std::string& message)
{
    const std::size_t start = sizeof kLogName;
    return std::stoull(message.substr(start, message.find(':', start) - start));
}

// Where the line numbered `line` (from 1) ends, after its line end.
std::size_t endOfLine(std::string_view bytes, std::uint64_t line)
{
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < line; ++i) {
        at = bytes.find('\n', at) + 1;
    }
    return at;
}

// Both tools stop at or note the first bad line alike: log-view, given the
// log up to that line, names it with log-plot's number and words, and has
// the readings before it that log-plot had.
void checkFirstProblem(std::string_view lines, const PlotReading& plot)
{
    const std::uint64_t line = lineNumberOf(plot.message);
    const std::string_view upToProblem = lines.substr(0, endOfLine(lines, line));
    LogFollower follower(fuzz::scratchFolder() + "/up-to-problem.txt");
    followAsLogView(follower, follower.path(), upToProblem, upToProblem.size());
    fuzz::require(follower.runProblems() == 1 && follower.lastProblem(), "log-view did not find log-plot's problem");
    const std::string logViewMessage = std::string(kLogName) + ":" +
                                       std::to_string(follower.lastProblem()->lineNumber) + ": " +
                                       follower.lastProblem()->message;
    fuzz::require(logViewMessage == plot.message,
                  "log-plot said \"" + plot.message + "\", log-view \"" + logViewMessage + "\"");
    const PlotReading before = readAsLogPlot(lines.substr(0, endOfLine(lines, line - 1)));
    fuzz::require(!before.refused, "log-plot refused the lines before its first problem");
    fuzz::require(followerReadings(follower) == wholeReadings(before.log),
                  "the readings before the first problem differ");
}

// The whole log, with a last line that may lack its line end, against the
// same log cut after its last line end.
void checkLastLine(std::string_view bytes, std::string_view lines, const PlotReading& linesOnly)
{
    const PlotReading whole = readAsLogPlot(bytes);
    const std::string_view tail = bytes.substr(lines.size());
    if (linesOnly.refused) {
        fuzz::require(whole.refused && whole.message == linesOnly.message,
                      "a last line changed what log-plot said about an earlier one");
        return;
    }
    if (whole.refused) {
        // Only a last line too long for any reading is refused rather than left out.
        fuzz::require(tail.size() > log_reading::kLongestLineRead,
                      "log-plot refused a cut last line: " + whole.message);
        return;
    }
    const std::size_t added = whole.log.temperatures.size() + whole.log.values.size() -
                              linesOnly.log.temperatures.size() - linesOnly.log.values.size();
    fuzz::require(std::equal(linesOnly.log.temperatures.begin(), linesOnly.log.temperatures.end(),
                             whole.log.temperatures.begin()),
                  "a last line changed the readings before it");
    if (tail.empty()) {
        fuzz::require(added == 0 && !whole.log.cutLastLine, "no last line, yet log-plot read one");
    } else if (whole.log.cutLastLine) {
        fuzz::require(added == 0 && whole.log.cutLastLine->text == tail, "the cut last line is not the one cut");
    } else {
        fuzz::require(added == 1, "a last line with no line end was neither counted nor left out");
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes = fuzz::asText(data + 1, size - 1);
    const std::size_t firstLook = bytes.size() * data[0] / kSplitSteps;
    const std::size_t lastLineEnd = bytes.rfind('\n');
    const std::string_view lines = bytes.substr(0, lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1);

    const PlotReading plot = readAsLogPlot(lines);
    LogFollower follower(fuzz::scratchFolder() + "/log_fac.txt");
    followAsLogView(follower, follower.path(), bytes, firstLook);
    if (plot.refused) {
        fuzz::require(follower.runProblems() > 0, "log-plot refused a line that log-view took: " + plot.message);
        checkFirstProblem(lines, plot);
    } else {
        fuzz::require(follower.runProblems() == 0, "log-view refused a line that log-plot took");
        fuzz::require(followerReadings(follower) == wholeReadings(plot.log),
                      "log-plot and log-view read different readings");
    }
    checkLastLine(bytes, lines, plot);
    return 0;
}
