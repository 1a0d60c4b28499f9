// The Windows zip as a user meets it: unpacked into a fresh folder, its
// programs run from there under Wine, with COM1 on a board's pty.
//
//   windows_zip_tests --zip=PATH.zip --programs=monitor.exe,log-plot.exe,...
//                     --wine=/usr/lib/wine/wine64 --wineserver=/usr/lib/wine/wineserver
//                     --objdump=x86_64-w64-mingw32-objdump --licence=LICENSE
//                     --linux-log-plot=PATH/log-plot
//
// One Wine prefix and one unpacked zip serve every case.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "board_sim/pty_board.h"
#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "test_support/split_text.h"
#include "test_support/test_arguments.h"
#include "wine_prefix.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKillGuardMs = 60'000;
constexpr int kOutputWaitMs = 30'000;
constexpr int kGiveUpMs = 2'000;
constexpr int kToolTimeoutMs = 60'000;

struct Options {
    std::string zip;
    std::vector<std::string> programs;
    WineTools tools;
    std::string objdump;
    std::string licence;
    std::string linuxLogPlot;
    std::vector<std::string> bundled;  // parts carried from elsewhere, each with its licence
};

Options options;

std::string withWindowsLineEnds(const std::string& text)
{
    std::string converted;
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

bool everyLineEndsWithCrLf(const std::string& text)
{
    std::size_t lineFeeds = std::count(text.begin(), text.end(), '\n');
    std::size_t returns = std::count(text.begin(), text.end(), '\r');
    std::size_t crLfs = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++crLfs;
    }
    return crLfs == lineFeeds && crLfs == returns && text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

std::string zipFolderName()
{
    return std::string("temperature-monitor-") + PROJECT_VERSION + "-windows-x86_64";
}

// The zip unpacked and the Wine prefix made, before the first case; what
// keeps either from being done fails every case, each saying why.
class ZipRun : public testing::Environment {
public:
    void SetUp() override { problem_ = prepare(); }
    void TearDown() override { prefix_.reset(); }

    const std::string& problem() const { return problem_; }
    WinePrefix& prefix() { return *prefix_; }
    const ScratchDir& unpacked() const { return unpacked_; }
    // Where the programs are: the one folder the zip holds.
    std::string programDir() const { return unpacked_.file(zipFolderName()); }

private:
    std::string prepare()
    {
        if (!fs::is_regular_file(options.zip)) {
            return "no zip at '" + options.zip + "': make it with cpack on the windows build";
        }
        ProgramEnd unzip = runProgram({{"unzip", "-q", options.zip, "-d", unpacked_.path()}, "", {}}, kToolTimeoutMs);
        if (unzip.exitStatus != 0) {
            return "unzip failed (exit status " + std::to_string(unzip.exitStatus) +
                   ", 127: apt-get install unzip): " + unzip.err;
        }
        return makeWinePrefix(options.tools, prefix_);
    }

    ScratchDir unpacked_;
    std::unique_ptr<WinePrefix> prefix_;
    std::string problem_ = "the zip was never unpacked";
};

ZipRun* zipRun = nullptr;

class WindowsZip : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(zipRun->problem().empty()) << zipRun->problem(); }

    std::string program(const std::string& name) const { return zipRun->programDir() + "/" + name; }

    // A program from the zip, run under Wine in the user's folder `work_`.
    ProgramStart underWine(const std::string& name, const std::vector<std::string>& arguments = {}) const
    {
        ProgramStart start{{options.tools.wine, program(name)}, work_.path(), zipRun->prefix().environment()};
        start.argv.insert(start.argv.end(), arguments.begin(), arguments.end());
        return start;
    }

    ScratchDir work_;
};

TEST_F(WindowsZip, IsNamedForItsVersionAndArchitectureAndHoldsOneFolder)
{
    EXPECT_EQ(fs::path(options.zip).filename().string(), zipFolderName() + ".zip");
    std::set<std::string> top;
    for (const fs::directory_entry& entry : fs::directory_iterator(zipRun->unpacked().path())) {
        top.insert(entry.path().filename().string());
    }
    EXPECT_EQ(top, std::set<std::string>{zipFolderName()});
}

// The programs run alone: no DLL beside them.
TEST_F(WindowsZip, HoldsTheProgramsTheReadmeAndTheLicenceAndNoDll)
{
    std::set<std::string> expected(options.programs.begin(), options.programs.end());
    expected.insert({"README.txt", "LICENSE.txt"});
    for (const std::string& part : options.bundled) {
        expected.insert(part + "-LICENSE.txt");
    }
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(zipRun->programDir())) {
        found.insert(fs::relative(entry.path(), zipRun->programDir()).string());
    }
    EXPECT_EQ(found, expected);
}

// Linked statically: each program imports only DLLs that come with Windows,
// none of the MinGW runtime (libstdc++-6.dll, libgcc_s_seh-1.dll,
// libwinpthread-1.dll).
TEST_F(WindowsZip, ProgramsImportOnlyDllsThatComeWithWindows)
{
    const std::set<std::string> windowsOwn = {"kernel32.dll", "msvcrt.dll", "ws2_32.dll",  "mswsock.dll",
                                              "advapi32.dll", "user32.dll", "shell32.dll", "bcrypt.dll"};
    for (const std::string& name : options.programs) {
        ProgramEnd dump = runProgram({{options.objdump, "-p", program(name)}, "", {}}, kToolTimeoutMs);
        ASSERT_EQ(dump.exitStatus, 0) << options.objdump << " on " << name << ": " << dump.err;
        const std::string marker = "DLL Name: ";
        int imported = 0;
        for (std::size_t at = dump.out.find(marker); at != std::string::npos; at = dump.out.find(marker, at + 1)) {
            std::string dll = dump.out.substr(at + marker.size(), dump.out.find('\n', at) - at - marker.size());
            std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_EQ(windowsOwn.count(dll), 1u) << name << " imports " << dll;
            ++imported;
        }
        EXPECT_GT(imported, 0) << "no imports seen in " << name << ":\n" << dump.out;
    }
}

TEST_F(WindowsZip, ReadmeAndLicenceHaveWindowsLineEnds)
{
    const std::string readme = readWholeFile(program("README.txt"));
    ASSERT_FALSE(readme.empty());
    EXPECT_TRUE(everyLineEndsWithCrLf(readme)) << "a line of README.txt ends otherwise";
    for (const std::string& mentioned : {"COM1", "Device Manager", "log_fac.txt"}) {
        EXPECT_NE(readme.find(mentioned), std::string::npos) << "README.txt says nothing of " << mentioned;
    }
    for (const std::string& name : options.programs) {
        EXPECT_NE(readme.find(name), std::string::npos) << "README.txt says nothing of " << name;
    }
    EXPECT_EQ(readWholeFile(program("LICENSE.txt")), withWindowsLineEnds(readWholeFile(options.licence)));
    for (const std::string& part : options.bundled) {
        const std::string licence = readWholeFile(program(part + "-LICENSE.txt"));
        EXPECT_TRUE(everyLineEndsWithCrLf(licence)) << part;
        EXPECT_NE(licence.find("Permission is hereby granted"), std::string::npos) << licence;
    }
}

// The board's stream ends with one byte of a word that never completes: under
// Wine a hang-up ends a pending read only when part of it has arrived.
const std::vector<std::uint8_t> kWorkedExample = {0xEB, 0x40, 0x2A, 0x29, 0x89, 0x07, 0x00};
const char kWorkedExampleLines[] = "23.50\r\n 42\r\n23.45\r\n  7\r\n";

TEST_F(WindowsZip, MonitorExeShowsAndLogsTheWorkedExample)
{
    std::optional<PtyBoard> board;
    try {
        board.emplace(PtyBoard::create());
    } catch (const std::runtime_error& error) {
        FAIL() << "no pty for the board: " << error.what();
    }
    zipRun->prefix().pointComAt(board->devicePath());
    ASSERT_TRUE(board->send(kWorkedExample));
    RunningProgram monitor(underWine("monitor.exe"));

    // Wine takes bytes off the tty ahead of the program: hang up only once
    // the last reading is shown and the tty has drained.
    bool shown = monitor.waitForOutput("  7\r\n", kOutputWaitMs);
    EXPECT_TRUE(shown) << "the console shows only " << testing::PrintToString(monitor.outputSoFar());
    board->waitUntilRead();
    board->hangUp();
    ProgramEnd end = monitor.finish(shown ? kKillGuardMs : kGiveUpMs);

    EXPECT_EQ(end.out, std::string("S-a initializat portul COM1 cu succes. \r\n\r\n") + kWorkedExampleLines +
                           "Eroare la primirea datelor de la portul COM1 ! \r\n\r\n\r\n");
    EXPECT_EQ(readWholeFile(work_.file("log_fac.txt")), kWorkedExampleLines);
    EXPECT_TRUE(end.exited && end.exitStatus == 1) << "exit status " << end.exitStatus << ", signal " << end.signal;
}

// The chart of a Windows log is the very chart the Linux log-plot draws of
// the same readings with LF line ends.
TEST_F(WindowsZip, LogPlotExeChartsAWindowsLog)
{
    writeWholeFile(work_.file("log_fac.txt"), kWorkedExampleLines);
    ProgramEnd end = runProgram(underWine("log-plot.exe"), kKillGuardMs);
    EXPECT_EQ(end.out, "log-plot: chart of 2 readings written to log_fac.svg\r\n");
    EXPECT_EQ(end.exitStatus, 0) << end.err;

    ScratchDir linux;
    std::string lfLines = kWorkedExampleLines;
    lfLines.erase(std::remove(lfLines.begin(), lfLines.end(), '\r'), lfLines.end());
    writeWholeFile(linux.file("log_fac.txt"), lfLines);
    ProgramEnd reference = runProgram({{options.linuxLogPlot}, linux.path(), {}}, kToolTimeoutMs);
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    const std::string chart = readWholeFile(work_.file("log_fac.svg"));
    EXPECT_NE(chart.find("</svg>"), std::string::npos) << chart;
    EXPECT_EQ(chart, readWholeFile(linux.file("log_fac.svg")));
}

TEST_F(WindowsZip, ProgramsPrintTheirVersion)
{
    for (const std::string& name : options.programs) {
        if (name == "monitor.exe") {
            continue;  // it takes no arguments
        }
        ProgramEnd end = runProgram(underWine(name, {"--version"}), kKillGuardMs);
        std::string programName = name.substr(0, name.size() - std::string(".exe").size());
        EXPECT_EQ(end.out, programName + " " + PROJECT_VERSION + "\r\n") << end.err;
        EXPECT_EQ(end.exitStatus, 0) << name;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::string programs;
    std::string bundled;
    if (!takeOptions(argc, argv,
                     {{"--zip", &options.zip},
                      {"--programs", &programs},
                      {"--wine", &options.tools.wine},
                      {"--wineserver", &options.tools.wineserver},
                      {"--objdump", &options.objdump},
                      {"--licence", &options.licence},
                      {"--linux-log-plot", &options.linuxLogPlot},
                      {"--bundled", &bundled}})) {
        return 2;
    }
    options.programs = splitAt(programs, ',');
    options.bundled = splitAt(bundled, ',');
    zipRun = new ZipRun;
    testing::AddGlobalTestEnvironment(zipRun);  // gtest owns it from here
    return RUN_ALL_TESTS();
}
