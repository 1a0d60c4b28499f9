// The programs started with some of standard input, output and error closed,
// as a careless service manager or a shell's `>&-` starts them: files they
// open must not take those numbers, or console text would land in the log
// or go down the serial line to the board.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "test_support/monitor_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const Bytes kWorkedExample = {0xEB, 0x40, 0x2A, 0x29, 0x89, 0x07};
const char kWorkedExampleHex[] = "EB 40 2A 29 89 07";
const char kWorkedExampleLines[] = "23.50\n 42\n23.45\n  7\n";
constexpr int kLookIntervalMs = 2;
// Anything the monitor wrote onto the line is there by the time it has taken
// every byte; this only lets a slow machine deliver it.
constexpr int kLineQuietMs = 200;
constexpr std::size_t kMostBytesLooked = 4096;

struct ClosedCase {
    const char* name;
    std::vector<int> closed;
};

void PrintTo(const ClosedCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string caseName(const testing::TestParamInfo<ClosedCase>& info)
{
    return info.param.name;
}

bool closes(const ClosedCase& c, int fd)
{
    return std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
}

// Every combination: each one gives the first opened files other numbers.
const ClosedCase kClosedCases[] = {
    {"Input", {STDIN_FILENO}},
    {"Output", {STDOUT_FILENO}},
    {"Error", {STDERR_FILENO}},
    {"InputAndOutput", {STDIN_FILENO, STDOUT_FILENO}},
    {"InputAndError", {STDIN_FILENO, STDERR_FILENO}},
    {"OutputAndError", {STDOUT_FILENO, STDERR_FILENO}},
    {"All", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
};

// Waits until the device end of `board` has had every byte taken, looking
// several times in a row, as the board itself does.
bool waitUntilTaken(const PtyBoard& board, int timeoutMs)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int emptyLooks = 0;
    while (emptyLooks < PtyBoard::kEmptyLooksNeeded) {
        if (Clock::now() > deadline) {
            return false;
        }
        emptyLooks = board.bytesNotYetRead() == 0 ? emptyLooks + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookIntervalMs));
    }
    return true;
}

bool waitForPath(const std::string& path, int timeoutMs)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!std::filesystem::is_symlink(path)) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookIntervalMs));
    }
    return true;
}

class MonitorWithout : public testing::TestWithParam<ClosedCase> {};

TEST_P(MonitorWithout, LogsOnlyTheReadingsAndSendsNothingToTheBoard)
{
    MonitorSession session;
    // Queued on the line until the monitor reads it: with its output closed
    // there is no console to tell when the port is open.
    session.board().send(kWorkedExample);
    session.start("", GetParam().closed);
    ASSERT_TRUE(waitUntilTaken(session.board(), kProgramTimeoutMs));
    Bytes onTheLine = session.board().receive(kMostBytesLooked, kLineQuietMs);
    session.board().hangUp();
    ProgramEnd end = session.finish();

    EXPECT_EQ(session.log(), kWorkedExampleLines);
    EXPECT_EQ(std::string(onTheLine.begin(), onTheLine.end()), "");
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitStatus, 1);
    if (!closes(GetParam(), STDOUT_FILENO)) {
        EXPECT_EQ(end.out, consoleOfRun(kWorkedExampleLines, kReceiveFailure));
    }
    EXPECT_EQ(end.err, "");
}

INSTANTIATE_TEST_SUITE_P(StandardDescriptors, MonitorWithout, testing::ValuesIn(kClosedCases), caseName);

class BoardSimWithout : public testing::TestWithParam<ClosedCase> {};

TEST_P(BoardSimWithout, SendsOnlyItsBytes)
{
    ScratchDir dir;
    std::string link = dir.file("com1");
    ProgramStart boardStart{{BOARD_SIM_EXE, "--link", link, "--hex", kWorkedExampleHex}, dir.path(), {}};
    RunningProgram board(boardStart, DescriptorSetup{GetParam().closed});
    // The link is made before anything is sent.
    ASSERT_TRUE(waitForPath(link, kProgramTimeoutMs));

    ProgramEnd monitor = runProgram({{MONITOR_EXE}, dir.path(), {{"COM1_DEVICE", link}}}, kProgramTimeoutMs);
    ProgramEnd boardEnd = board.finish(kProgramTimeoutMs);

    EXPECT_EQ(readWholeFile(dir.file("log_fac.txt")), kWorkedExampleLines);
    EXPECT_EQ(monitor.out, consoleOfRun(kWorkedExampleLines, kReceiveFailure));
    EXPECT_TRUE(boardEnd.exited);
    EXPECT_EQ(boardEnd.exitStatus, 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link outlived board-sim";
}

INSTANTIATE_TEST_SUITE_P(StandardDescriptors, BoardSimWithout, testing::ValuesIn(kClosedCases), caseName);

}  // namespace
