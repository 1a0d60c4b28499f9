// A log read in pieces and blocks, a few readings read again where a
// column starts inside a block, or read once from a FIFO, says exactly what
// the whole log read into memory says: the same counts and figures, the same points for the chart,
// the same notice, or the same error at the same line. Small pieces and
// blocks make a log of a few thousand readings go through every path a
// day's log takes.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "log_plot/log_summary.h"
#include "log_plot_run.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {
namespace {

using log_plot::LogSummary;
using log_plot::ReadPlan;
using log_plot::SeriesPoint;

constexpr std::uint64_t kColumns = 800;

// Bytes per piece, readings per block, threads.
const ReadPlan kPlans[] = {
    {0, 0, 0},                       // as log-plot chooses: one piece for a log this small
    {64, 1, 3},                      // a piece every few readings, a block a reading
    {700, 5, 4},                     // columns that start and end inside blocks
    {4096, 64, 2},                   // blocks longer than a column
    {1, 3, 16},                      // a piece at every temperature line
    {std::uint64_t{1} << 30, 1, 1},  // one piece with more blocks than it keeps: two become one
};

// A random walk in small steps, so that equal lowest and highest points in a
// column are common and the first of them has to be the one kept.
std::string walkLog(int readings, unsigned seed, bool windows = false)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(-2, 2);
    std::uniform_int_distribution<int> value(0, 3);
    int hundredths = 2000;
    std::string log;
    for (int i = 0; i < readings; ++i) {
        hundredths = std::max(0, hundredths + step(random));
        for (char c : readingLines(hundredths, value(random) * 80)) {
            log += windows && c == '\n' ? "\r\n" : std::string(1, c);
        }
    }
    return log;
}

std::string sameReading(int readings)
{
    std::string log;
    for (int i = 0; i < readings; ++i) {
        log += readingLines(2100, 7);
    }
    return log;
}

std::string pointsText(const std::vector<SeriesPoint>& points)
{
    std::string text;
    for (const SeriesPoint& point : points) {
        text += std::to_string(point.index) + ":" + std::to_string(point.value) + " ";
    }
    return text;
}

// Everything a chart shows of the summary, as one text to compare.
std::string summaryText(const LogSummary& summary)
{
    std::string text = std::to_string(summary.readingCount) + " readings";
    if (summary.readingCount > 0) {
        text += ", sum " + std::to_string(summary.temperatureSum) + ", lowest " +
                std::to_string(summary.lowestTemperature) + ", highest " + std::to_string(summary.highestTemperature);
    }
    for (const std::string& notice : log_plot::leftOutNotices("log", summary)) {
        text += "\n" + notice;
    }
    return text + "\ntemperatures " + pointsText(summary.temperaturePoints) + "\nvalues " +
           pointsText(summary.valuePoints);
}

// The summary, or the error's message.
template <typename Summarize>
std::string outcome(Summarize summarize)
{
    try {
        return summaryText(summarize());
    } catch (const log_reading::LogError& error) {
        return std::string("error: ") + error.what();
    }
}

struct LogCase {
    const char* name;
    std::string log;
};

std::vector<LogCase> tableOfLogs()
{
    const std::string walk = walkLog(3001, 1);
    const std::string windowsWalk = walkLog(1700, 2, true);
    return {
        {"no readings", ""},
        {"one reading", walkLog(1, 3)},
        {"one reading fewer than columns", walkLog(799, 4)},
        {"as many readings as columns", walkLog(800, 5)},
        {"one reading more than columns", walkLog(801, 6)},
        {"twice the columns and one", walkLog(1601, 7)},
        {"thousands of readings", walk},
        {"more blocks of one reading than a piece keeps", walkLog(140'000, 8)},
        {"a Windows log", windowsWalk},
        {"the same reading throughout", sameReading(2000)},
        {"the run ended between a temperature and its value", walk + "23.00\n"},
        {"a last temperature with no line end", walk + "23.00"},
        {"a last value with no line end", walk + "23.00\n 17"},
        {"a cut last line", walk + "23.4"},
        {"a last value with no line end, from Windows", windowsWalk + "23.00\r\n 17\r"},
        {"a value line that starts the log", " 42\n" + walk},
        {"a value line out of range that starts the log", "256\n" + walk},
        {"a hole of NUL bytes in a line", walk + std::string(5000, '\0') + "23.00\n 17\n" + walk},
        {"NUL bytes at the end", walk + std::string(3000, '\0')},
        {"a line of NUL bytes alone", walk + std::string(70, '\0') + "\n" + walk},
        {"NUL bytes amid a line", walk + "23.0" + '\0' + "0\n 17\n" + walk},
        {"a bad line late in the log", walk + "23.00\nabc\n" + walk},
        {"two temperatures in a row", walk + "23.00\n" + walk},
        {"two values in a row", walk + " 42\n" + walk},
        {"a line too long", walk + std::string(300, '7') + "\n" + walk},
        {"a value out of range", walk + "23.00\n256\n" + walk},
    };
}

TEST(LogSummary, ReadInPiecesAndBlocksItIsTheWholeLogsSummary)
{
    ScratchDir workspace;
    const std::string path = workspace.file("log_fac.txt");
    for (const LogCase& c : tableOfLogs()) {
        SCOPED_TRACE(c.name);
        writeWholeFile(path, c.log);
        const std::string whole =
            outcome([&] { return log_plot::summarizeReadings(log_reading::readLog(path), kColumns); });
        for (const ReadPlan& plan : kPlans) {
            SCOPED_TRACE("pieces of " + std::to_string(plan.pieceBytes) + " bytes, blocks of " +
                         std::to_string(plan.blockReadings) + ", " + std::to_string(plan.threads) + " threads");
            EXPECT_EQ(outcome([&] { return log_plot::summarizeLog(path, kColumns, plan); }), whole);
        }
    }
}

// Writes `log` into the FIFO at `path` for as long as it is read.
void writeIntoFifo(const std::string& path, const std::string& log)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    for (std::size_t written = 0; fd >= 0 && written < log.size();) {
        const ssize_t wrote = ::write(fd, log.data() + written, log.size() - written);
        if (wrote <= 0) {
            break;  // the reader stopped at a bad line
        }
        written += static_cast<std::size_t>(wrote);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

TEST(LogSummary, ALogThatIsNoFileIsReadOnceAsItComesAndSaysTheSame)
{
    // A reader that stops at a bad line leaves the writer writing to no one.
    std::signal(SIGPIPE, SIG_IGN);
    ScratchDir workspace;
    const std::string path = workspace.file("log_fac.txt");
    const std::string fifo = workspace.file("log.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const LogCase& c : tableOfLogs()) {
        SCOPED_TRACE(c.name);
        writeWholeFile(path, c.log);
        const std::string whole =
            outcome([&] { return log_plot::summarizeReadings(log_reading::readLog(path), kColumns); });
        std::thread writer([&] { writeIntoFifo(fifo, c.log); });
        std::string fromFifo = outcome([&] { return log_plot::summarizeLog(fifo, kColumns); });
        writer.join();
        // An error names the log it was read from.
        if (fromFifo.rfind("error: " + fifo, 0) == 0) {
            fromFifo.replace(std::string("error: ").size(), fifo.size(), path);
        }
        EXPECT_EQ(fromFifo, whole);
    }
}

TEST(LogSummary, ALogThatIsNoFileLongerThanOneIndexHoldsSaysTheSame)
{
    // A pipe's length is not known ahead: past 2^14 blocks of 256 readings
    // (4,194,304 readings) its blocks go on in a second index of blocks
    // twice as long, whose blocks at the columns' edges are read back from
    // the temporary file too.
    ScratchDir workspace;
    const std::string path = workspace.file("log_fac.txt");
    const std::string fifo = workspace.file("log.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string log = walkLog(4'500'000, 9);
    writeWholeFile(path, log);
    const std::string whole =
        outcome([&] { return log_plot::summarizeReadings(log_reading::readLog(path), kColumns); });
    std::thread writer([&] { writeIntoFifo(fifo, log); });
    const std::string fromFifo = outcome([&] { return log_plot::summarizeLog(fifo, kColumns); });
    writer.join();
    EXPECT_EQ(fromFifo, whole);
}

void ignoreSignal(int /*signal*/) {}

// The open of a FIFO waits for its writer. A signal that the program handles
// (here a timer's, every millisecond, as libFuzzer's is every second) cuts
// that wait short, and the open is made again: it is no log that cannot be
// opened. The reads that follow are cut short as often.
TEST(LogSummary, ASignalWhileAFifoWaitsForItsWriterIsNoFailure)
{
    ScratchDir workspace;
    const std::string path = workspace.file("log_fac.txt");
    const std::string fifo = workspace.file("log.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string log = walkLog(3001, 1);
    writeWholeFile(path, log);
    const std::string whole = outcome([&] { return log_plot::summarizeLog(path, kColumns); });

    struct sigaction handled {};
    handled.sa_handler = ignoreSignal;  // no SA_RESTART: a blocking call returns EINTR
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGALRM, &handled, &before), 0);
    constexpr suseconds_t kTimerMicroseconds = 1000;
    const itimerval every{{0, kTimerMicroseconds}, {0, kTimerMicroseconds}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
    std::thread writer([&] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the reader's open is the one to cut short
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        writeIntoFifo(fifo, log);
    });
    std::string fromFifo = outcome([&] { return log_plot::summarizeLog(fifo, kColumns); });
    // A reader that gave up leaves the writer waiting for one: this one
    // lets it open, and its writes then fail (SIGPIPE ignored).
    std::signal(SIGPIPE, SIG_IGN);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(reader);
    const itimerval stopped{};
    ::setitimer(ITIMER_REAL, &stopped, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    if (fromFifo.rfind("error: " + fifo, 0) == 0) {
        fromFifo.replace(std::string("error: ").size(), fifo.size(), path);
    }
    EXPECT_EQ(fromFifo, whole);
}

}  // namespace
}  // namespace log_plot_test
