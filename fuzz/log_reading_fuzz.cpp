// The log as the two log tools read it: log-plot reads a whole log and stops
// at its first bad line, as a stream (readLog) and as a file, in pieces
// and blocks on threads (its chart's summary); log-view follows the same bytes
// as a file, in one look or in two as it grows, reads them on threads as it
// reads a long log already there, and reads them as a new run after the log
// was emptied, replaced or removed. Whatever the bytes, all must
// say the same thing about them: the same readings, the same first problem,
// on the same line, in the same words.
//
// Input: one byte that chooses where the log is cut between log-view's two
// looks and how log-plot cuts it into pieces, then the log's bytes.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "log_plot/log_summary.h"
#include "log_reading/line_end.h"
#include "log_reading/log_format.h"
#include "log_reading/log_reader.h"
#include "log_view/log_follower.h"

namespace {

using log_view::HistorySizes;
using log_view::LogFollower;
using log_view::lookAtLog;
using log_view::ReadingStore;

using Readings = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr char kLogName[] = "log";
constexpr unsigned kSplitSteps = 255;

struct PlotReading {
    bool refused = false;
    std::string message;  // when refused: "log:7: not a reading line: ..."
    Readings readings;
};

PlotReading readAsLogPlot(std::string_view bytes)
{
    PlotReading result;
    std::istringstream in{std::string(bytes)};
    try {
        const log_reading::TemperatureLog log = log_reading::readLog(in, kLogName);
        fuzz::require(log.temperatures.size() == log.values.size(), "log-plot's temperatures and values do not pair");
        for (std::size_t i = 0; i < log.values.size(); ++i) {
            result.readings.emplace_back(log.temperatures[i], log.values[i]);
        }
    } catch (const log_reading::LogError& error) {
        result.refused = true;
        result.message = error.what();
    }
    return result;
}

struct ViewReading {
    Readings readings;
    std::uint64_t problems = 0;
    std::string lastProblem;  // as log-plot words a problem: "log:7: ..."
};

// Every look log-view takes until it has read all there is, its history
// (read on threads) included.
void readAll(LogFollower& follower)
{
    while (follower.poll() || !follower.history().done) {
    }
}

// What the follower's current run holds.
ViewReading viewOf(const LogFollower& follower)
{
    ViewReading result;
    const ReadingStore& store = follower.readings();
    for (const log_reading::Reading& reading : store.readings(0, store.size())) {
        result.readings.emplace_back(reading.hundredths, reading.value);
    }
    result.problems = follower.runProblems();
    if (const auto& problem = follower.lastProblem()) {
        result.lastProblem =
            std::string(kLogName) + ":" + std::to_string(problem->lineNumber) + ": " + problem->message;
    }
    return result;
}

// log-view following `bytes`, of which the first `firstLook` are in the file
// at its first look and the rest are added before the second; with
// `historySizes`, a first look that finds a log already there reads it as
// log-view reads a long one.
ViewReading followAsLogView(const std::string& name, std::string_view bytes, std::size_t firstLook,
                            HistorySizes historySizes = {})
{
    LogFollower follower(fuzz::scratchFolder() + "/" + name, lookAtLog, historySizes);
    fuzz::writeFile(follower.path(), bytes.substr(0, firstLook));
    readAll(follower);
    fuzz::writeFile(follower.path(), bytes.substr(firstLook), true);
    readAll(follower);
    fuzz::require(follower.status().following && follower.status().runs == 1,
                  "log-view took a growing log for a new run");
    return viewOf(follower);
}

// What becomes of the log between two looks, the second of which finds it
// all: each is a new run, which holds what the log says read in one look.
enum class Change {
    Emptied,
    Replaced,
    RemovedAndBack
};

ViewReading followThroughChange(std::string_view bytes, std::size_t firstLook, Change change)
{
    const std::string path = fuzz::scratchFolder() + "/changes.txt";
    LogFollower follower(path);
    fuzz::writeFile(path, bytes.substr(0, firstLook));
    readAll(follower);
    std::string notice;
    std::uint64_t runs = 2;
    switch (change) {
    case Change::Emptied:
        fuzz::writeFile(path, "");
        readAll(follower);
        fuzz::require(follower.readings().size() == 0, "log-view kept readings of a log emptied");
        fuzz::writeFile(path, bytes);
        notice = "The log was emptied: a new run.";
        if (firstLook == 0) {
            runs = 1;  // nothing to empty: the log grew from nothing
            notice.clear();
        }
        break;
    case Change::Replaced: {
        const std::string other = fuzz::scratchFolder() + "/changes.new";
        fuzz::writeFile(other, bytes);
        std::filesystem::rename(other, path);
        notice = "The log was replaced by another file: a new run.";
        break;
    }
    case Change::RemovedAndBack:
        std::filesystem::remove(path);
        readAll(follower);
        fuzz::require(!follower.status().following, "log-view follows a log removed");
        fuzz::writeFile(path, bytes);
        notice = "The log is back: a new run.";
        break;
    }
    readAll(follower);
    fuzz::require(follower.status().following && follower.status().runs == runs && follower.runNotice() == notice,
                  "log-view took the log changed between two looks for run " + std::to_string(follower.status().runs) +
                      " (\"" + follower.runNotice() + "\")");
    return viewOf(follower);
}

bool sameView(const ViewReading& a, const ViewReading& b)
{
    return a.readings == b.readings && a.problems == b.problems && a.lastProblem == b.lastProblem;
}

// What a view says, for a message that two views differ.
std::string described(const ViewReading& view)
{
    return std::to_string(view.readings.size()) + " readings, " + std::to_string(view.problems) +
           " problems, the last \"" + view.lastProblem + "\"";
}

// The line number in a message of log-plot's, "log:7: ...".
std::uint64_t lineNumberOf(const std::string& message)
{
    const std::size_t start = sizeof kLogName;
    return std::stoull(message.substr(start, message.find(':', start) - start));
}

// The bytes up to the end of the line numbered `line` (from 1), its line end
// included; all of them when they have fewer lines.
std::string_view throughLine(std::string_view bytes, std::uint64_t line)
{
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < line && at < bytes.size(); ++i) {
        const std::size_t end = bytes.find('\n', at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    return bytes.substr(0, at);
}

// Both tools note the first bad line alike: log-view, given the log up to
// that line, names it with log-plot's number and words, and has the readings
// before it that log-plot had.
void checkFirstProblem(std::string_view bytes, const PlotReading& plot)
{
    const std::uint64_t line = lineNumberOf(plot.message);
    const std::string_view upToProblem = throughLine(bytes, line);
    if (upToProblem.empty() || upToProblem.back() != '\n') {
        return;  // a last line too long for any reading: log-view waits for its end
    }
    const ViewReading view = followAsLogView("up-to-problem.txt", upToProblem, upToProblem.size());
    fuzz::require(view.problems == 1 && view.lastProblem == plot.message,
                  "log-plot said \"" + plot.message + "\", log-view \"" + view.lastProblem + "\"");
    const PlotReading before = readAsLogPlot(throughLine(bytes, line - 1));
    fuzz::require(!before.refused, "log-plot refused the lines before its first problem");
    fuzz::require(view.readings == before.readings, "the readings before the first problem differ");
}

// What the whole log says against the same log cut after its last line end:
// the bytes after it add one reading at most.
void checkLastLine(const PlotReading& whole, std::string_view lines, std::size_t tailSize)
{
    const PlotReading linesOnly = readAsLogPlot(lines);
    if (linesOnly.refused) {
        fuzz::require(whole.refused && whole.message == linesOnly.message,
                      "a last line changed what log-plot said about an earlier one");
    } else if (whole.refused) {
        fuzz::require(tailSize > log_reading::kLongestLineRead, "log-plot refused a last line: " + whole.message);
    } else {
        fuzz::require(whole.readings.size() - linesOnly.readings.size() <= 1 &&
                          std::equal(linesOnly.readings.begin(), linesOnly.readings.end(), whole.readings.begin()),
                      "a last line changed the readings before it");
    }
}

bool sameLeftOut(const std::optional<log_reading::LeftOutLine>& a, const std::optional<log_reading::LeftOutLine>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->lineNumber == b->lineNumber && a->text == b->text));
}

bool samePoints(const std::vector<log_plot::SeriesPoint>& a, const std::vector<log_plot::SeriesPoint>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.index == y.index && x.value == y.value; });
}

bool sameSummary(const log_plot::LogSummary& a, const log_plot::LogSummary& b)
{
    const bool sameFigures = a.readingCount == b.readingCount && a.temperatureSum == b.temperatureSum &&
                             (a.readingCount == 0 || (a.lowestTemperature == b.lowestTemperature &&
                                                      a.highestTemperature == b.highestTemperature));
    return sameFigures && samePoints(a.temperaturePoints, b.temperaturePoints) &&
           samePoints(a.valuePoints, b.valuePoints) && sameLeftOut(a.cutLastLine, b.cutLastLine) &&
           sameLeftOut(a.loneTemperature, b.loneTemperature) && sameLeftOut(a.headlessValue, b.headlessValue) &&
           a.nulBytes == b.nulBytes;
}

// Bytes fed to the FIFO at `path` from a thread of its own, as a pipe gives
// log-plot a log; the writer gives up when no reader comes within a second.
class FifoWriter {
public:
    FifoWriter(const std::string& path, std::string_view bytes) : thread_([path, bytes] { feed(path, bytes); }) {}
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;
    ~FifoWriter() { thread_.join(); }

private:
    static void feed(const std::string& path, std::string_view bytes)
    {
        constexpr int kLooks = 2000;
        constexpr std::chrono::microseconds kLookInterval{500};
        int fd = -1;
        for (int look = 0; look < kLooks && fd < 0; ++look) {
            fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(kLookInterval);
            }
        }
        // A reader that stopped early takes no more: EPIPE (SIGPIPE is ignored)
        // ends the feed. libFuzzer's timer (SIGALRM) may cut a write short.
        while (fd >= 0 && !bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            }
            bytes.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

    std::thread thread_;
};

// log-plot's chart of the log at `path` against its chart of the same log
// read whole as a stream.
void checkChartOf(const std::string& path, std::string_view bytes, const log_plot::ReadPlan& plan)
{
    constexpr std::uint64_t kColumns = 5;  // few, so that columns hold blocks and split them
    std::string streamError;
    log_plot::LogSummary expected;
    try {
        std::istringstream in{std::string(bytes)};
        expected = log_plot::summarizeReadings(log_reading::readLog(in, path), kColumns);
    } catch (const log_reading::LogError& error) {
        streamError = error.what();
    }
    try {
        const log_plot::LogSummary summary = log_plot::summarizeLog(path, kColumns, plan);
        fuzz::require(streamError.empty(), "log-plot took from " + path + " a log it refuses whole: " + streamError);
        fuzz::require(sameSummary(summary, expected), "log-plot charts a log from " + path + " otherwise");
    } catch (const log_reading::LogError& error) {
        fuzz::require(error.what() == streamError, std::string("log-plot said \"") + error.what() +
                                                       "\" of a log it refuses whole with \"" + streamError + "\"");
    }
}

// log-plot reading the log as a file, in pieces and blocks small enough
// (chosen by `choice`) that a short log is cut as a day's log is, and as a
// pipe, read once.
void checkChartSummary(std::string_view bytes, std::uint8_t choice)
{
    constexpr std::uint64_t kMostPieceBytes = 32;
    constexpr std::uint64_t kMostBlockReadings = 4;
    constexpr unsigned kMostThreads = 3;
    const std::string file = fuzz::scratchFolder() + "/chart.txt";
    fuzz::writeFile(file, bytes);
    checkChartOf(
        file, bytes,
        {1 + choice % kMostPieceBytes, 1 + choice / kMostPieceBytes % kMostBlockReadings, 1 + choice % kMostThreads});
    static const std::string kFifo = [] {
        std::string path = fuzz::scratchFolder() + "/chart.fifo";
        fuzz::require(::mkfifo(path.c_str(), S_IRUSR | S_IWUSR) == 0, "cannot make a FIFO at " + path);
        return path;
    }();
    const FifoWriter writer(kFifo, bytes);
    checkChartOf(kFifo, bytes, {});
}

// Whether log-view, at its first look, counted the bytes after the last line
// end as a whole value line, which then grew into another line, one the
// monitor never writes: that reading stays counted, where log-plot, given the
// whole log at once, refuses its line.
bool valueLineGrewPastItsEnd(std::string_view bytes, std::size_t firstLook)
{
    const std::string_view first = bytes.substr(0, firstLook);
    const std::size_t lastLineEnd = first.rfind('\n');
    const std::size_t lineStart = lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
    const std::string_view firstLines = first.substr(0, lineStart);
    const std::string_view tail = first.substr(lineStart);
    const std::string_view line = bytes.substr(lineStart, bytes.find('\n', lineStart) - lineStart);
    if (log_reading::withoutCarriageReturn(line) == log_reading::withoutCarriageReturn(tail)) {
        return false;
    }
    return followAsLogView("first-look.txt", first, first.size()).readings.size() >
           followAsLogView("first-lines.txt", firstLines, firstLines.size()).readings.size();
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A pipe whose reader stopped early fails the writer's write, and kills nobody.
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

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

    const PlotReading plot = readAsLogPlot(bytes);
    const ViewReading view = followAsLogView("log_fac.txt", bytes, bytes.size());
    if (!plot.refused) {
        fuzz::require(view.problems == 0, "log-view refused a line that log-plot took: " + view.lastProblem);
        fuzz::require(view.readings == plot.readings, "log-plot and log-view read different readings");
    } else if (lineNumberOf(plot.message) <= static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'))) {
        fuzz::require(view.problems > 0, "log-plot refused a line that log-view took: " + plot.message);
        checkFirstProblem(bytes, plot);
    } else {
        fuzz::require(view.problems == 0 && view.readings == readAsLogPlot(lines).readings,
                      "log-view read otherwise a log whose unended last line log-plot refused");
    }
    checkLastLine(plot, lines, bytes.size() - lines.size());
    checkChartSummary(bytes, data[0]);

    const ViewReading grown = followAsLogView("grown.txt", bytes, firstLook);
    const bool same = sameView(grown, view);
    fuzz::require(same || valueLineGrewPastItsEnd(bytes, firstLook),
                  "log-view read a log otherwise for its growing in two looks");

    // The same looks with the log's history read on threads, in pieces of
    // 16 to 143 bytes, so that a short log is cut as a long one is.
    constexpr std::uint64_t kFewestPieceBytes = 16;
    constexpr unsigned kPieceSizes = 128;
    const HistorySizes small{1, kFewestPieceBytes + data[0] % kPieceSizes};
    const ViewReading history = followAsLogView("history.txt", bytes, bytes.size(), small);
    fuzz::require(sameView(history, view), "log-view read a log otherwise on threads, as a long one (" +
                                               described(history) + "), than in one look (" + described(view) + ")");
    const ViewReading historyGrown = followAsLogView("history-grown.txt", bytes, firstLook, small);
    fuzz::require(sameView(historyGrown, grown), "log-view read a growing log otherwise on threads, as a long one (" +
                                                     described(historyGrown) + "), than in looks (" + described(grown) +
                                                     ")");

    // The log emptied, replaced or removed after a first look: the new run
    // that follows is the log read in one look.
    const auto change = static_cast<Change>(data[0] % 3);
    const ViewReading changed = followThroughChange(bytes, firstLook, change);
    fuzz::require(sameView(changed, view), "log-view read a log otherwise after a change of the log (" +
                                               described(changed) + ") than in one look (" + described(view) + ")");
    return 0;
}
