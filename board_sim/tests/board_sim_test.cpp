// board-sim with the real monitor on the other end, as in the README's demo.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "test_support/board_sim_run.h"
#include "test_support/monitor_session.h"

namespace {

const BoardSimPrograms kBuiltPrograms = {BOARD_SIM_EXE, MONITOR_EXE};

BoardSimRun runBoardSimAndMonitor(const std::vector<std::string>& arguments)
{
    return runBoardSimAndMonitor(kBuiltPrograms, arguments);
}

TEST(BoardSim, SendsGivenBytesAndHangsUpOnceTheyAreRead)
{
    BoardSimRun run = runBoardSimAndMonitor({"--hex", "EB 40 2A 29 89 07"});

    EXPECT_EQ(run.monitor.out, consoleOfRun("23.50\n 42\n23.45\n  7\n", kReceiveFailure));
    EXPECT_EQ(run.log, "23.50\n 42\n23.45\n  7\n");
    EXPECT_EQ(run.board.exitStatus, 0);
}

TEST(BoardSim, GeneratesPlausibleReadingsThatTheMonitorShowsAndLogs)
{
    constexpr int kCount = 40;
    BoardSimRun run = runBoardSimAndMonitor({"--count", std::to_string(kCount), "--rate", "0", "--seed", "7"});

    EXPECT_EQ(run.monitor.out, consoleOfRun(run.log, kReceiveFailure));
    std::istringstream lines(run.log);
    std::string temperature;
    std::string value;
    int readings = 0;
    std::vector<std::string> distinctValues;
    while (std::getline(lines, temperature) && std::getline(lines, value)) {
        ++readings;
        double degrees = std::stod(temperature);
        EXPECT_GE(degrees, 20.0) << temperature;
        EXPECT_LE(degrees, 30.0) << temperature;
        EXPECT_EQ(value.size(), 3u) << value;
        if (std::find(distinctValues.begin(), distinctValues.end(), value) == distinctValues.end()) {
            distinctValues.push_back(value);
        }
    }
    EXPECT_EQ(readings, kCount);
    EXPECT_GT(distinctValues.size(), 1u) << "the 8-bit value never changed";
}

// The temperature lines of a log as the monitor wrote them ("23.50"), in order.
std::vector<std::string> temperaturesOf(const std::string& log)
{
    std::istringstream lines(log);
    std::vector<std::string> temperatures;
    std::string temperature;
    std::string value;
    while (std::getline(lines, temperature) && std::getline(lines, value)) {
        temperatures.push_back(temperature);
    }
    return temperatures;
}

// A real board sends every reading with one count of decimal places, and
// its temperature drifts: no reading falls away from the one before it. The
// cycle through the counts, which a test of what reads them wants, is asked
// for. The monitor logs two decimals whatever the count: the places not sent
// are zeros there.
TEST(BoardSim, GeneratesOneCountOfDecimalPlacesUnlessAskedForTheCycle)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<unsigned> places;  // of reading i: places[i % size]
    };
    const Case cases[] = {
        {{}, {2}},
        {{"--decimals", "2"}, {2}},
        {{"--decimals", "1"}, {1}},
        {{"--decimals", "0"}, {0}},
        {{"--decimals", "cycle"}, {2, 2, 1, 2, 2, 1, 2, 0}},
    };
    constexpr int kCount = 2000;
    constexpr double kLargestStep = 0.05;
    std::vector<std::string> byDefault;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.empty() ? "by default" : test.arguments[1]);
        std::vector<std::string> arguments = {"--count", std::to_string(kCount), "--rate", "0", "--seed", "7"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const std::vector<std::string> temperatures = temperaturesOf(runBoardSimAndMonitor(arguments).log);
        ASSERT_EQ(temperatures.size(), static_cast<std::size_t>(kCount));
        if (test.arguments.empty()) {
            byDefault = temperatures;
        }

        std::vector<bool> lastPlaceUsed(3, false);
        for (std::size_t i = 0; i < temperatures.size(); ++i) {
            const std::string& text = temperatures[i];
            const unsigned places = test.places[i % test.places.size()];
            for (unsigned place = places + 1; place <= 2; ++place) {
                ASSERT_EQ(text[text.size() - 3 + place], '0') << "reading " << i << ": " << text;
            }
            lastPlaceUsed[places] = lastPlaceUsed[places] || (places > 0 && text[text.size() - 3 + places] != '0');
        }
        for (unsigned places : test.places) {
            EXPECT_TRUE(places == 0 || lastPlaceUsed[places]) << "no reading uses its place " << places;
        }
    }
    const std::vector<std::string>& drift = byDefault;
    for (std::size_t i = 1; i < drift.size(); ++i) {
        ASSERT_LE(std::abs(std::stod(drift[i]) - std::stod(drift[i - 1])), kLargestStep)
            << "reading " << i << ": " << drift[i - 1] << " then " << drift[i];
    }
    const auto [lowest, highest] = std::minmax_element(
        drift.begin(), drift.end(), [](const auto& a, const auto& b) { return std::stod(a) < std::stod(b); });
    EXPECT_GE(std::stod(*highest) - std::stod(*lowest), 0.1) << "the temperature never drifted";
}

// Each answers on standard output and ends at once, without making a board.
TEST(BoardSim, PrintsItsVersionAndItsHelp)
{
    const std::string helpStart = "Usage: board-sim ";
    const std::string versionLine = "  --version     show the version and exit\n";
    for (const std::string option : {"--help", "-h"}) {
        ProgramEnd end = runProgram({{BOARD_SIM_EXE, option}, "", {}}, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 0) << option;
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
    const std::vector<std::string> cases[] = {
        {"--rate", "fast"},
        {"--count", "-1"},
        {"--count", "2.5"},
        {"--hex", "EB 4"},
        {"--hex", "XY"},
        // Each byte two digits written together: a space never splits one.
        {"--hex", "1 2 3 4"},
        {"--hex", "E B"},
        {"--hex", "EB4 0"},
        {"--hex", "EB 40 2"},
        {"--bogus", "1"},
        {"stray"},
        {"--count"},
        // Numbers: plain decimals within the stated range only.
        {"--rate", "1e-12"},
        {"--rate", "0.001"},
        {"--rate", "1000001"},
        {"--rate", "1e1"},
        {"--rate", "0x10"},
        {"--rate", "nan"},
        {"--rate", "inf"},
        {"--rate", " 3"},
        {"--rate", "3 "},
        {"--rate", "+3"},
        {"--rate", "-0"},
        {"--rate", "3."},
        {"--rate", ".5"},
        {"--rate", "3,5"},
        {"--rate", ""},
        {"--count", "0x10"},
        {"--count", "1e1"},
        {"--count", " 3"},
        {"--count", "nan"},
        {"--count", "1000000000001"},
        {"--count", "18446744073709551616"},
        {"--count", "99999999999999999999999999"},
        {"--seed", "4294967296"},
        {"--seed", "-1"},
        {"--seed", "0x10"},
        {"--seed", "1.0"},
        {"--decimals", "3"},
        {"--decimals", "-1"},
        {"--decimals", "2.0"},
        {"--decimals", "Cycle"},
        {"--decimals", ""},
        // Only --file names a file.
        {"-"},
        {"--", "readings.bin"},
        {"--file", "readings.bin", "readings.bin"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        ProgramStart start{{BOARD_SIM_EXE}, "", {}};
        start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
        ProgramEnd end = runProgram(start, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 2) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
        EXPECT_EQ(end.out, "") << arguments[0];
        EXPECT_EQ(end.err.rfind("board-sim: ", 0), 0u) << end.err;
        EXPECT_NE(end.err.find("Usage: board-sim"), std::string::npos) << end.err;
    }
}

// What the usage error says names the argument at fault. Given bytes and
// generated readings are two boards: asking for both is refused, not half of
// it ignored.
TEST(BoardSim, SaysWhichArgumentIsWrong)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus: unknown option"},
        {{"--bogus", "1"}, "--bogus: unknown option"},
        {{"stray"}, "stray: not an option (a file to send is given with --file)"},
        {{"--link"}, "--link: needs a value"},
        {{"--hex", "EB 40 2A", "--file", "/dev/null"}, "--file: cannot be given with --hex"},
        {{"--file", "/dev/null", "--hex", "EB 40 2A"}, "--hex: cannot be given with --file"},
        {{"--hex", "EB 40 2A", "--count", "1"}, "--count: is for generated readings, not with --hex"},
        {{"--hex", "EB", "--decimals", "cycle"}, "--decimals: is for generated readings, not with --hex"},
        {{"--rate", "0", "--seed", "3", "--file", "/dev/null"}, "--rate: is for generated readings, not with --file"},
        {{"--hex", "EB", "--hex", "40"}, "--hex: given twice"},
        {{"--rate", "4", "--count", "2", "--rate", "5"}, "--rate: given twice"},
        {{"--link", "a", "--link", "b"}, "--link: given twice"},
        {{"--hex", "1 2 3 4"}, "--hex: not hex bytes, two digits each: 1 2 3 4"},
        {{"--decimals", "3"}, "--decimals: not 0, 1, 2 or cycle: 3"},
    };
    for (const Case& test : cases) {
        ProgramStart start{{BOARD_SIM_EXE}, "", {}};
        start.argv.insert(start.argv.end(), test.arguments.begin(), test.arguments.end());
        ProgramEnd end = runProgram(start, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 2) << test.message;
        EXPECT_EQ(end.out, "") << test.message;
        EXPECT_EQ(end.err.rfind("board-sim: " + test.message + "\n\nUsage: board-sim ", 0), 0u) << end.err;
    }
}

// Bytes may stand together or apart, in either case, but each is two digits.
TEST(BoardSim, TakesHexBytesTogetherOrApart)
{
    for (const char* hex : {"EB402A298907", "eb 40 2a 29 89 07", " EB\t40  2A,29 89\n07 "}) {
        BoardSimRun run = runBoardSimAndMonitor({"--hex", hex});

        EXPECT_EQ(run.log, "23.50\n 42\n23.45\n  7\n") << hex;
        EXPECT_EQ(run.board.exitStatus, 0) << hex;
    }
}

TEST(BoardSim, TakesNumbersAtTheEdgesOfTheirRanges)
{
    BoardSimRun run = runBoardSimAndMonitor({"--count", "2", "--rate", "1000000", "--seed", "4294967295"});
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 4) << run.log;
    EXPECT_EQ(run.board.exitStatus, 0);

    run = runBoardSimAndMonitor({"--count", "1", "--rate", "0.01", "--seed", "0"});
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 2) << run.log;
    EXPECT_EQ(run.board.exitStatus, 0);
}

// A file to send that cannot be read whole is a failed run, as log-plot's
// unreadable log is, said with its reason before any device is made.
TEST(BoardSim, FailsWithTheReasonWhenAFileCannotBeSent)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/no/such/file", "cannot read the file: No such file or directory"},
        {"/", "cannot read the file: Is a directory"},
        {"/proc/self/mem", "cannot read the file: Input/output error"},
        {"/dev/zero", "holds more than 256 MiB"},
    };
    for (const auto& [file, reason] : cases) {
        ScratchDir dir;
        const std::string link = dir.file("com1");
        ProgramEnd end = runProgram({{BOARD_SIM_EXE, "--link", link, "--file", file}, "", {}}, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 1) << file;
        EXPECT_EQ(end.out, "") << file;
        EXPECT_EQ(end.err, std::string("board-sim: --file ") + file + ": " + reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << file;
    }
}

// board-sim started with a link in a scratch folder, once it has shown its device.
struct LinkedBoardSim {
    explicit LinkedBoardSim(const std::vector<std::string>& arguments, bool outputUnread = false)
        : link(dir.file("com1"))
    {
        ProgramStart start{{BOARD_SIM_EXE, "--link", link}, dir.path(), {}};
        start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
        DescriptorSetup descriptors;
        descriptors.outputUnread = outputUnread;
        program = std::make_unique<RunningProgram>(start, descriptors);
    }

    ScratchDir dir;
    std::string link;
    std::unique_ptr<RunningProgram> program;
};

struct WaitCase {
    const char* name;
    std::vector<std::string> arguments;  // "FILE" stands for a file larger than the line's queues
};

// With nobody reading the device, board-sim waits in each of these places;
// a stop signal must end every one of them, and the link must go.
TEST(BoardSim, StopsOnASignalWhereverItWaitsForAReader)
{
    const WaitCase waits[] = {
        {"for given bytes to be read", {"--hex", "EB 40 2A"}},
        {"for room for a file's bytes", {"--file", "FILE"}},
        {"for room for readings sent as fast as possible", {"--rate", "0"}},
        {"for the time of the next reading", {"--rate", "0.01"}},
    };
    constexpr std::size_t kMoreThanTheQueuesHold = std::size_t{1} << 20;
    for (const WaitCase& wait : waits) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(wait.name) + ", signal " + std::to_string(signal));
            ScratchDir files;
            std::vector<std::string> arguments = wait.arguments;
            if (arguments.back() == "FILE") {
                arguments.back() = files.file("readings.bin");
                writeWholeFile(arguments.back(), std::string(kMoreThanTheQueuesHold, '\x42'));
            }
            LinkedBoardSim board(arguments);
            ASSERT_TRUE(board.program->waitForOutput("\n", kProgramTimeoutMs));
            board.program->sendSignal(signal);
            ProgramEnd end = board.program->finish(kProgramTimeoutMs);

            EXPECT_FALSE(end.timedOut);
            EXPECT_TRUE(end.exited);
            EXPECT_EQ(end.exitStatus, 0);
            EXPECT_EQ(end.err, "");
            EXPECT_FALSE(std::filesystem::is_symlink(board.link)) << "the link outlived board-sim";
        }
    }
}

TEST(BoardSim, WithNobodyReadingItsOutputRemovesItsLinkAndFails)
{
    LinkedBoardSim board({"--hex", "EB 40 2A"}, true);
    ProgramEnd end = board.program->finish(kProgramTimeoutMs);

    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitStatus, 1);
    EXPECT_EQ(end.err, "board-sim: cannot write the device's name to standard output\n");
    EXPECT_FALSE(std::filesystem::is_symlink(board.link)) << "the link outlived board-sim";
}

// A send that the line refuses is a failed run, not a finished one: a
// write of the board's to its end of the pty is made to fail with EIO
// (strace's fault injection, on the real program), the first one or a
// later one.
TEST(BoardSim, SaysSoAndFailsWhenTheLineRefusesASend)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* failingWrite;  // counted among the writes to the pty
    };
    const Case cases[] = {
        {{"--hex", "EB 40 2A"}, "1"},
        {{"--count", "3", "--rate", "0"}, "1"},
        {{"--count", "3", "--rate", "0"}, "2"},
        {{"--rate", "1000"}, "3"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments[0] + " " + test.arguments[1] + ", write " + test.failingWrite);
        ScratchDir dir;
        const std::string link = dir.file("com1");
        ProgramStart start{{"strace", "-o", "/dev/null", "-P", "/dev/ptmx", "-e", "trace=write", "-e",
                            std::string("inject=write:error=EIO:when=") + test.failingWrite, BOARD_SIM_EXE, "--link",
                            link},
                           "",
                           // LeakSanitizer cannot work under ptrace: off in the sanitizer build.
                           {{"ASAN_OPTIONS", "detect_leaks=0"}}};
        start.argv.insert(start.argv.end(), test.arguments.begin(), test.arguments.end());
        ProgramEnd end = runProgram(start, kProgramTimeoutMs);

        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.exitStatus, 1);
        EXPECT_EQ(end.err, "board-sim: cannot send to the device: Input/output error\n");
        EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link outlived board-sim";
    }
}

// What is at `path` now: its type, and the target of a link or the bytes of a file.
std::pair<std::filesystem::file_type, std::string> whatIsAt(const std::string& path)
{
    std::filesystem::file_status status = std::filesystem::symlink_status(path);
    std::string content;
    if (std::filesystem::is_symlink(status)) {
        content = std::filesystem::read_symlink(path).string();
    } else if (std::filesystem::is_regular_file(status)) {
        content = readWholeFile(path);
    }
    return {status.type(), content};
}

// A link that cannot be made ends the run before the device is shown, and
// what is at its path is left as it was: only a link is ever replaced.
TEST(BoardSim, SaysWhyItsLinkCannotBeMadeAndLeavesThePathAlone)
{
    struct Case {
        const char* name;
        const char* link;  // in a scratch folder
        std::function<void(const std::string&)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"a file there", "com1", [](const std::string& path) { writeWholeFile(path, "mine\n"); }, "File exists"},
        {"a folder there", "com1", [](const std::string& path) { std::filesystem::create_directory(path); },
         "File exists"},
        {"no such folder", "missing/com1", [](const std::string&) {}, "No such file or directory"},
    };
    for (const Case& test : cases) {
        ScratchDir dir;
        const std::string path = dir.file(test.link);
        test.prepare(path);
        auto before = whatIsAt(path);
        ProgramEnd end = runProgram({{BOARD_SIM_EXE, "--link", path, "--hex", "EB"}, "", {}}, kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 1) << test.name;
        EXPECT_EQ(end.out, "") << test.name;
        EXPECT_EQ(end.err, "board-sim: --link " + path + ": cannot make the link: " + test.reason + "\n") << test.name;
        EXPECT_EQ(whatIsAt(path), before) << test.name;
    }
}

// A file put where the link was is someone else's by the time board-sim ends.
TEST(BoardSim, LeavesAloneWhatReplacedItsLink)
{
    namespace fs = std::filesystem;
    const std::pair<const char*, std::function<void(const std::string&)>> replacements[] = {
        {"a plain file",
         [](const std::string& path) {
             fs::remove(path);
             writeWholeFile(path, "mine\n");
         }},
        {"a link elsewhere",
         [](const std::string& path) {
             fs::remove(path);
             fs::create_symlink("/dev/null", path);
         }},
        {"a link to a longer name",
         [](const std::string& path) {
             fs::create_symlink(fs::read_symlink(path).string() + "0", path + ".new");
             fs::rename(path + ".new", path);
         }},
    };
    for (const auto& [name, replace] : replacements) {
        SCOPED_TRACE(name);
        LinkedBoardSim board({"--hex", "EB 40 2A"});
        ASSERT_TRUE(board.program->waitForOutput("\n", kProgramTimeoutMs));
        replace(board.link);
        auto replaced = whatIsAt(board.link);
        board.program->sendSignal(SIGTERM);
        ProgramEnd end = board.program->finish(kProgramTimeoutMs);

        EXPECT_EQ(end.exitStatus, 0);
        EXPECT_EQ(whatIsAt(board.link), replaced);
        EXPECT_NE(replaced.first, fs::file_type::not_found);
    }
}

}  // namespace
