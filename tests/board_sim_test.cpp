// board-sim with the real monitor on the other end, as in the README's demo.
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "board_sim_run.h"
#include "monitor_session.h"

namespace {

// Runs the built board-sim program, in some tests with the monitor reading from it, and compares
// output, log and exit status. In the paired runs the board hangs up after its last byte, so the
// monitor ends with a receive failure even when all went well. The remaining tests start board-sim
// alone, for its help, its version and its refusals.
const BoardSimPrograms kBuiltPrograms = {BOARD_SIM_EXE, MONITOR_EXE};

BoardSimRun runBoardSimAndMonitor(const std::vector<std::string>& arguments)
{
    return runBoardSimAndMonitor(kBuiltPrograms, arguments);
}

TEST(BoardSim, SendsGivenBytesAndHangsUpOnceTheyAreRead)
{
    // EB 40 is the word 0x40EB, 235 with one decimal place, and 2A is 42. 29 89 is 0x8929, 2345
    // with two places, and 07 is 7.
    BoardSimRun run = runBoardSimAndMonitor({"--hex", "EB 40 2A 29 89 07"});

    EXPECT_EQ(run.monitor.out, consoleOfRun("23.50\n 42\n23.45\n  7\n", kReceiveFailure));
    EXPECT_EQ(run.log, "23.50\n 42\n23.45\n  7\n");
    EXPECT_EQ(run.board.exitStatus, 0);
}

TEST(BoardSim, GeneratesPlausibleReadingsThatTheMonitorShowsAndLogs)
{
    constexpr int count = 40;
    BoardSimRun run = runBoardSimAndMonitor({"--count", std::to_string(count), "--rate", "0", "--seed", "7"});

    EXPECT_EQ(run.monitor.out, consoleOfRun(run.log, kReceiveFailure));
    std::istringstream lines(run.log);
    std::string temperature;
    std::string value;
    int readings = 0;
    std::vector<std::string> distinctValues;
    // A reading is two lines, so a temperature without its value is not counted and the total
    // falls short.
    while (std::getline(lines, temperature) && std::getline(lines, value)) {
        ++readings;
        double degrees = std::stod(temperature);
        EXPECT_GE(degrees, 20.0) << temperature;
        EXPECT_LE(degrees, 30.0) << temperature;
        // getline keeps leading spaces, so this checks the padding as well: 7 must come as "  7".
        EXPECT_EQ(value.size(), 3u) << value;
        if (std::find(distinctValues.begin(), distinctValues.end(), value) == distinctValues.end()) {
            distinctValues.push_back(value);
        }
    }
    EXPECT_EQ(readings, count);
    EXPECT_GT(distinctValues.size(), 1u) << "the 8-bit value never changed";
}

// Each answers on standard output and ends at once, without making a board.
TEST(BoardSim, PrintsItsVersionAndItsHelp)
{
    const std::string helpStart = "usage: board-sim ";
    const std::string versionLine = "  --version     show the version\n";
    for (const std::string option : {"--help", "-h"}) {
        ProgramEnd end = runProgram({{BOARD_SIM_EXE, option}, "", {}}, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 0) << option;
        // rfind from position 0 can only match at the start, so this means "begins with".
        EXPECT_EQ(end.out.rfind(helpStart, 0), 0u) << end.out;
        EXPECT_NE(end.out.find(versionLine), std::string::npos) << end.out;
        EXPECT_EQ(end.err, "") << option;
    }
    ProgramEnd version = runProgram({{BOARD_SIM_EXE, "--version"}, "", {}}, kProgramTimeoutMs);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "board-sim " PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(BoardSim, RejectsBadArgumentsWithItsUsage)
{
    // The last row is an option without its value; "EB 4" ends in half a byte.
    const std::vector<std::string> cases[] = {
        {"--rate", "fast"},          {"--count", "-1"}, {"--count", "2.5"}, {"--hex", "EB 4"}, {"--hex", "XY"},
        {"--file", "/no/such/file"}, {"--bogus", "1"},  {"stray"},          {"--count"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        ProgramStart start{{BOARD_SIM_EXE}, "", {}};
        start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
        ProgramEnd end = runProgram(start, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 2) << arguments[0];
        // Complaints belong on standard error alone, so a caller that captures the output gets
        // none of them.
        EXPECT_EQ(end.out, "") << arguments[0];
        EXPECT_EQ(end.err.rfind("board-sim: ", 0), 0u) << end.err;
        EXPECT_NE(end.err.find("usage: board-sim"), std::string::npos) << end.err;
    }
}

}  // namespace
