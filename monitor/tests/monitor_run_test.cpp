// The monitor binary as a user runs it: a board on a pty, a working folder,
// and the console, log and exit status compared byte for byte.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "test_support/monitor_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kWorkedExample = {0xEB, 0x40, 0x2A, 0x29, 0x89, 0x07};
const char kWorkedExampleLines[] = "23.50\n 42\n23.45\n  7\n";

void appendCountingReadings(int count, Bytes& bytes, std::string& lines);

TEST(MonitorRun, ShowsAndLogsTheWorkedExample)
{
    MonitorSession session;
    ProgramEnd end = session.sendAndHangUp(kWorkedExample);

    EXPECT_EQ(end.out, consoleOfRun(kWorkedExampleLines, kReceiveFailure));
    EXPECT_EQ(session.log(), kWorkedExampleLines);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitStatus, 1);
    EXPECT_EQ(end.err, "");
}

struct ReadingCase {
    const char* name;
    Bytes bytes;
    const char* lines;  // on the console and in the log alike
};

void PrintTo(const ReadingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MonitorReadings : public testing::TestWithParam<ReadingCase> {};

TEST_P(MonitorReadings, ShowAndLogEveryLineOfTheStream)
{
    MonitorSession session;
    ProgramEnd end = session.sendAndHangUp(GetParam().bytes);

    EXPECT_EQ(end.out, consoleOfRun(GetParam().lines, kReceiveFailure));
    EXPECT_EQ(session.log(), GetParam().lines);
    EXPECT_EQ(end.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MonitorReadings,
    testing::Values(
        ReadingCase{"LargestWordsAndValue", {0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x00}, "16.38\n255\n16383.00\n  0\n"},
        // 0x0D, 0x03, 0x11, 0x13 and 0x04 would be eaten or changed by a cooked tty.
        ReadingCase{
            "ControlCharactersCrossUnchanged", {0x0D, 0x03, 0x11, 0x13, 0x04, 0x0A}, "781.00\n 17\n1043.00\n 10\n"},
        ReadingCase{"HalfHundredthAfterRounding", {0xED, 0xC3, 0x07}, "1.00\n  7\n"},
        ReadingCase{"RecordCutAfterItsValue", {0xEB, 0x40, 0x2A, 0x29}, "23.50\n 42\n"},
        ReadingCase{"RecordCutAfterItsTemperature", {0xEB, 0x40, 0x2A, 0x29, 0x89}, "23.50\n 42\n23.45\n"},
        ReadingCase{"WordCutInHalf", {0xEB}, ""}, ReadingCase{"NothingSent", {}, ""}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST(MonitorRun, IgnoresItsArguments)
{
    MonitorSession session({"--help", "COM2", "-x", "log.txt"});
    ProgramEnd end = session.sendAndHangUp(kWorkedExample);

    EXPECT_EQ(end.out, consoleOfRun(kWorkedExampleLines, kReceiveFailure));
    EXPECT_EQ(session.log(), kWorkedExampleLines);
    EXPECT_EQ(end.exitStatus, 1);
}

TEST(MonitorRun, EmptiesAnOldLog)
{
    MonitorSession session;
    writeWholeFile(session.workDir().file("log_fac.txt"), "99.99\n 99\n99.99\n 99\n99.99\n 99\n");
    session.sendAndHangUp(kWorkedExample);

    EXPECT_EQ(session.log(), kWorkedExampleLines);
}

TEST(MonitorRun, WithNoDeviceShowsTheInitialisationFailureAndLeavesAnEmptyLog)
{
    MonitorSession session;
    writeWholeFile(session.workDir().file("log_fac.txt"), "old reading\n");
    session.start("/dev/no-such-serial-device");
    ProgramEnd end = session.finish();

    EXPECT_EQ(end.out, std::string(kOpenFailure) + "\n\n\n");
    EXPECT_TRUE(std::filesystem::exists(session.workDir().file("log_fac.txt")));
    EXPECT_EQ(session.log(), "");
    EXPECT_EQ(end.exitStatus, 1);
}

TEST(MonitorRun, WithAPortThatIsNotASerialDeviceFailsToInitialise)
{
    MonitorSession session;
    session.start("/dev/null");
    ProgramEnd end = session.finish();

    EXPECT_EQ(end.out, std::string(kOpenFailure) + "\n\n\n");
    EXPECT_EQ(end.exitStatus, 1);
}

TEST(MonitorRun, WithThePortInUseByAnotherMonitorFailsToInitialise)
{
    MonitorSession first;
    RunningProgram& running = first.start();
    ASSERT_TRUE(running.waitForOutput("cu succes", kProgramTimeoutMs));

    MonitorSession second;
    second.start(first.board().devicePath());
    ProgramEnd end = second.finish();

    EXPECT_EQ(end.out, std::string(kOpenFailure) + "\n\n\n");
    EXPECT_EQ(second.log(), "");
    EXPECT_EQ(end.exitStatus, 1);
    // The first monitor still has the line.
    ProgramEnd firstEnd = first.sendAndHangUp(kWorkedExample);
    EXPECT_EQ(firstEnd.out, consoleOfRun(kWorkedExampleLines, kReceiveFailure));
}

// A second monitor started in the folder of a running one empties the log
// before it finds the port busy. The running one's next readings then start
// the log again: no hole of NUL bytes where its earlier lines were, nothing
// in the log but reading lines.
TEST(MonitorRun, ASecondMonitorInTheSameFolderLeavesTheRunningOnesLaterReadingsAtTheStartOfTheLog)
{
    constexpr int kEarlierReadings = 200;
    MonitorSession first;
    RunningProgram& running = first.start();
    ASSERT_TRUE(running.waitForOutput("cu succes", kProgramTimeoutMs));
    Bytes earlier;
    std::string earlierLines;
    appendCountingReadings(kEarlierReadings, earlier, earlierLines);
    first.board().send(earlier);
    ASSERT_TRUE(first.waitForLog(earlierLines, kProgramTimeoutMs));

    ProgramStart secondStart;
    secondStart.argv = {MONITOR_EXE};
    secondStart.workDir = first.workDir().path();
    secondStart.environment = {{"COM1_DEVICE", first.board().devicePath()}};
    ProgramEnd secondEnd = runProgram(secondStart, kProgramTimeoutMs);
    ASSERT_EQ(secondEnd.out, std::string(kOpenFailure) + "\n\n\n");
    ASSERT_EQ(first.log(), "");

    ProgramEnd firstEnd = first.sendAndHangUp(kWorkedExample);
    EXPECT_EQ(firstEnd.out, consoleOfRun(earlierLines + kWorkedExampleLines, kReceiveFailure));
    EXPECT_EQ(first.log(), kWorkedExampleLines);
}

// With the log not creatable the port must stay untouched: a line left at
// 9600 bit/s shows that the monitor never configured it.
TEST(MonitorRun, WithTheLogNotCreatableFailsBeforeTouchingThePort)
{
    MonitorSession session;
    std::filesystem::create_directory(session.workDir().file("log_fac.txt"));
    termios settings{};
    ASSERT_EQ(tcgetattr(session.board().deviceFd(), &settings), 0);
    cfsetspeed(&settings, B9600);
    ASSERT_EQ(tcsetattr(session.board().deviceFd(), TCSANOW, &settings), 0);

    session.start();
    ProgramEnd end = session.finish();

    EXPECT_EQ(end.out, std::string(kLogOpenFailure) + "\n\n\n");
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitStatus, 1);
    ASSERT_EQ(tcgetattr(session.board().deviceFd(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B9600));
}

TEST(MonitorRun, StopsWhenTheLogCannotBeWritten)
{
    MonitorSession session;
    std::filesystem::create_symlink("/dev/full", session.workDir().file("log_fac.txt"));
    ProgramEnd end = session.sendAndHangUp(kWorkedExample);

    EXPECT_EQ(end.out, consoleOfRun("23.50\n", kLogWriteFailure));
    EXPECT_EQ(end.exitStatus, 1);
}

TEST(MonitorRun, InterruptedMidRunKeepsEveryShownLineInTheLog)
{
    MonitorSession session;
    RunningProgram& running = session.start();
    Bytes readings;
    std::string lines;
    for (std::uint8_t value = 1; value <= 10; ++value) {
        readings.insert(readings.end(), {value, 0x40, value});
        lines += (value < 10 ? "0." : "1.") + std::to_string(value % 10) + "0\n";
        lines += (value < 10 ? "  " : " ") + std::to_string(value) + "\n";
    }
    session.board().send(readings);
    ASSERT_TRUE(running.waitForOutput(lines, kProgramTimeoutMs));
    // The console gets each line just before the log does: let the last one
    // reach the log, then stop the monitor while it waits for the board.
    ASSERT_TRUE(session.waitForLog(lines, kProgramTimeoutMs));

    running.sendSignal(SIGINT);
    ProgramEnd end = session.finish();

    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(end.out, "S-a initializat portul COM1 cu succes. \n\n" + lines);
    EXPECT_EQ(session.log(), lines);
}

// The readings `first`, `first` + 1... as sent, and the lines they give.
void appendCountingReadings(int count, Bytes& bytes, std::string& lines)
{
    constexpr unsigned kTwoDecimals = 2u << 14;
    constexpr int kDistinctWords = 10000;
    for (int i = 0; i < count; ++i) {
        unsigned word = static_cast<unsigned>(i % kDistinctWords) | kTwoDecimals;
        auto value = static_cast<std::uint8_t>(i);
        bytes.insert(bytes.end(),
                     {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8), value});
        char text[32];
        std::snprintf(text, sizeof text, "%d.%02d\n%3u\n", (i % kDistinctWords) / 100, (i % kDistinctWords) % 100,
                      static_cast<unsigned>(value));
        lines += text;
    }
}

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Ctrl+C while readings stream in, at several moments: what the log holds is
// complete lines in the order shown, lacking at most the one line being
// shown when the signal came (the console gets each line first).
TEST(MonitorRun, InterruptedWhileReadingsStreamInLogsEveryLineButAtMostTheOneBeingShown)
{
    constexpr int kReadings = 100000;  // more than are shown before any of the stops
    const char kPortReadyText[] = "S-a initializat portul COM1 cu succes. \n\n";
    Bytes readings;
    std::string allLines;
    appendCountingReadings(kReadings, readings, allLines);

    for (std::size_t stopAfterLines : {1, 2, 3, 101, 1000, 20001}) {
        SCOPED_TRACE("stopped after " + std::to_string(stopAfterLines) + " lines shown");
        MonitorSession session;
        RunningProgram& running = session.start();
        ASSERT_TRUE(running.waitForOutput(kPortReadyText, kProgramTimeoutMs));
        volatile std::sig_atomic_t sendingStopped = 0;
        session.board().stopWhen(sendingStopped);
        std::thread sender([&] { session.board().send(readings); });
        while (lineCount(running.outputSoFar()) < 2 + stopAfterLines && running.pump(kProgramTimeoutMs)) {
        }
        running.sendSignal(SIGINT);
        ProgramEnd end = session.finish();
        sendingStopped = 1;
        sender.join();

        ASSERT_EQ(end.out.rfind(kPortReadyText, 0), 0u);
        std::string shown = end.out.substr(sizeof kPortReadyText - 1);
        std::string logged = session.log();
        EXPECT_EQ(end.signal, SIGINT);
        EXPECT_GE(lineCount(shown), stopAfterLines);
        EXPECT_EQ(shown, allLines.substr(0, shown.size()));
        EXPECT_EQ(logged, shown.substr(0, logged.size()));
        EXPECT_TRUE(logged.empty() || logged.back() == '\n') << "a cut line at the end of the log";
        EXPECT_LE(lineCount(shown) - lineCount(logged), 1u);
    }
}

}  // namespace
