// The Debian package as a user meets it: `apt-get install ./...deb` on this
// machine, the programs run by name from PATH, their man pages found by man,
// then `apt-get remove`.
//
//   debian_package_tests --deb-dir=DIR --programs=temperature-monitor,log-plot,... --readme=README.md
//
// DIR holds the one .deb that cpack made of this build. All cases share one
// install, made before the first and removed by the last; whatever happens in
// between, the package is removed at the end. Another run of these tests (or
// of another checkout's) waits for this one: they all install the same package.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "test_support/board_sim_run.h"
#include "test_support/monitor_session.h"
#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "test_support/split_text.h"
#include "test_support/test_arguments.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPackage[] = "temperature-monitor";
constexpr char kBinDir[] = "/usr/bin/";
constexpr char kDocDir[] = "/usr/share/doc/temperature-monitor/";
// Held from the install to the removal: every run installs the same package.
constexpr char kRunLock[] = "/run/lock/temperature-monitor-package-tests.lock";
// There from just before the install until the package is removed again: a
// run that was killed in between left the package, and the next run removes
// it. An install without it is someone's own, and is left alone.
constexpr char kInstalledByTests[] = "/var/tmp/temperature-monitor-package-tests.installed";
// apt-get waits this long for another dpkg run (an install-deps, say) to end.
constexpr char kDpkgLockWait[] = "DPkg::Lock::Timeout=120";
constexpr int kAptTimeoutMs = 300'000;
constexpr int kToolTimeoutMs = 60'000;

struct Options {
    std::string debDir;
    std::vector<std::string> programs;
    std::string readme;
    std::vector<std::string> bundled;  // parts carried from elsewhere, each with its licence
};

Options options;

ProgramEnd runTool(const std::vector<std::string>& argv, int timeoutMs = kToolTimeoutMs)
{
    return runProgram({argv, "", {{"DEBIAN_FRONTEND", "noninteractive"}, {"LC_ALL", "C"}}}, timeoutMs);
}

// apt-get and dpkg change the machine: root, or sudo without a password.
ProgramEnd runAsRoot(std::vector<std::string> argv)
{
    if (geteuid() != 0) {
        argv.insert(argv.begin(), {"sudo", "-n"});
    }
    return runTool(argv, kAptTimeoutMs);
}

std::string describe(const ProgramEnd& end)
{
    return "exit status " + std::to_string(end.exitStatus) + (end.timedOut ? " (timed out)" : "") + "\nout:\n" +
           end.out + "\nerr:\n" + end.err;
}

bool packageInstalled()
{
    return runTool({"dpkg-query", "-W", "-f=${db:Status-Status}", kPackage}).out == "installed";
}

// Installs the package before the first case and removes it after the last.
class Installation : public testing::Environment {
public:
    void SetUp() override { problem_ = install(); }
    void TearDown() override
    {
        if (fs::exists(kInstalledByTests)) {
            removePackage();
        }
        if (lockFd_ != -1) {
            close(lockFd_);
        }
    }

    const std::string& problem() const { return problem_; }
    const std::string& deb() const { return deb_; }
    // Every path the package installed, as dpkg lists them.
    const std::vector<std::string>& installedPaths() const { return installedPaths_; }

private:
    std::string install()
    {
        std::string problem = findDeb();
        if (!problem.empty()) {
            return problem;
        }
        lockFd_ = open(kRunLock, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ == -1 || flock(lockFd_, LOCK_EX) != 0) {
            return std::string("cannot lock ") + kRunLock + ": " + std::strerror(errno);
        }
        if (packageInstalled() && fs::exists(kInstalledByTests)) {
            removePackage();
        }
        if (packageInstalled()) {
            return std::string(kPackage) +
                   " is installed on this machine already, and not by these tests, which install it and "
                   "remove it again. Remove it first: apt-get remove " +
                   kPackage;
        }
        writeWholeFile(kInstalledByTests, deb_ + "\n");
        if (!fs::exists(kInstalledByTests)) {
            return std::string("cannot write ") + kInstalledByTests;
        }
        ProgramEnd end = runAsRoot({"apt-get", "install", "-y", "-o", kDpkgLockWait, deb_});
        if (end.exitStatus != 0 || !packageInstalled()) {
            return "apt-get install " + deb_ + " failed: " + describe(end);
        }
        installedPaths_ = splitAt(runTool({"dpkg", "-L", kPackage}).out, '\n');
        return "";
    }

    static void removePackage()
    {
        if (packageInstalled()) {
            runAsRoot({"apt-get", "remove", "-y", "-o", kDpkgLockWait, kPackage});
        }
        if (!packageInstalled()) {
            std::error_code ignored;
            fs::remove(kInstalledByTests, ignored);
        }
    }

    std::string findDeb()
    {
        std::vector<std::string> debs;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(options.debDir, error)) {
            if (entry.path().extension() == ".deb") {
                debs.push_back(entry.path().string());
            }
        }
        if (debs.size() != 1) {
            return "expected the one .deb of this build in " + options.debDir + ", found " +
                   std::to_string(debs.size()) + " (ctest makes it in the test package.deb_made)";
        }
        deb_ = debs.front();
        return "";
    }

    std::string problem_ = "the package was never installed";
    std::string deb_;
    std::vector<std::string> installedPaths_;
    int lockFd_ = -1;
};

Installation* installation = nullptr;

class DebianPackage : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installation->problem().empty()) << installation->problem(); }
};

// The name `apt install ./temperature-monitor_*.deb` expects, with this
// machine's architecture.
TEST_F(DebianPackage, IsNamedForItsVersionAndArchitecture)
{
    std::string architecture = runTool({"dpkg", "--print-architecture"}).out;
    architecture.erase(architecture.find_last_not_of('\n') + 1);
    EXPECT_EQ(fs::path(installation->deb()).filename().string(),
              std::string(kPackage) + "_" + PROJECT_VERSION + "_" + architecture + ".deb");
    EXPECT_EQ(runTool({"dpkg-query", "-W", "-f=${Version}", kPackage}).out, PROJECT_VERSION);
}

// lintian's errors are refused; a warning is let through only when the
// README says why it is left.
TEST_F(DebianPackage, LintianFindsNoErrorAndOnlyWarningsTheReadmeExplains)
{
    ProgramEnd end = runTool({"lintian", "--tag-display-limit", "0", installation->deb()}, kAptTimeoutMs);
    ASSERT_TRUE(end.exited && end.exitStatus != 127) << "no lintian to run (apt-get install lintian)";
    // A package lintian cannot read is skipped with no tag at all, and status 1.
    EXPECT_EQ(end.exitStatus, 0) << describe(end);
    const std::string readme = readWholeFile(options.readme);
    ASSERT_FALSE(readme.empty()) << options.readme;
    for (const std::string& line : splitAt(end.out, '\n')) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        if (line.rfind("W: ", 0) == 0) {
            std::vector<std::string> words = splitAt(line, ' ');
            ASSERT_GE(words.size(), 3u) << line;
            EXPECT_NE(readme.find("`" + words[2] + "`"), std::string::npos) << "not explained in the README: " << line;
        }
    }
}

// The packages that hold the libraries a program is linked against, as ldd
// finds them and dpkg knows them: what Depends must name.
std::vector<std::string> packagesOfLinkedLibraries(const std::string& program)
{
    std::vector<std::string> packages;
    std::string linked = runTool({"ldd", program}).out;
    std::replace(linked.begin(), linked.end(), '\t', ' ');
    for (const std::string& line : splitAt(linked, '\n')) {
        // "libc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x...)", or the loader's "/lib64/ld-linux-x86-64.so.2 (0x...)"
        std::vector<std::string> words = splitAt(line, ' ');
        std::string path = words.size() > 2 && words[1] == "=>" ? words[2] : words.empty() ? "" : words[0];
        if (path.empty() || path[0] != '/') {
            continue;  // linux-vdso.so.1: in the kernel, no file
        }
        // With /usr merged, dpkg may know it with or without the /usr in front.
        if (path.rfind("/usr/", 0) == 0) {
            path.erase(0, std::strlen("/usr"));
        }
        std::string owner = runTool({"dpkg", "-S", "*" + path}).out;
        std::string package = owner.substr(0, owner.find_first_of(":,"));
        EXPECT_FALSE(package.empty()) << program << " links " << path << ", which no package holds";
        packages.push_back(package);
    }
    EXPECT_FALSE(packages.empty()) << "ldd found no library in " << program << ":\n" << linked;
    return packages;
}

TEST_F(DebianPackage, DependsOnThePackagesOfEveryLinkedLibrary)
{
    const std::string depends = runTool({"dpkg-query", "-W", "-f=${Depends}", kPackage}).out;
    std::vector<std::string> dependedOn;
    for (const std::string& entry : splitAt(depends, ',')) {
        std::vector<std::string> words = splitAt(entry, ' ');
        dependedOn.push_back(words.empty() ? "" : words[0]);
    }
    for (const std::string& program : options.programs) {
        for (const std::string& package : packagesOfLinkedLibraries(kBinDir + program)) {
            EXPECT_NE(std::find(dependedOn.begin(), dependedOn.end(), package), dependedOn.end())
                << program << " needs " << package << "; Depends: " << depends;
        }
    }
    EXPECT_EQ(runTool({"dpkg-query", "-W", "-f=${Section}", kPackage}).out, "electronics");
    EXPECT_NE(runTool({"dpkg-query", "-W", "-f=${Maintainer}", kPackage}).out.find('@'), std::string::npos);
}

// The first program of that name in PATH, as a shell finds it.
std::string foundInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    for (const std::string& dir : splitAt(path ? path : "", ':')) {
        std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

TEST_F(DebianPackage, PutsEveryProgramInUsrBinWhereThePathFindsIt)
{
    for (const std::string& program : options.programs) {
        EXPECT_EQ(foundInPath(program), kBinDir + program);
    }
}

TEST_F(DebianPackage, ProgramsFromThePathPrintTheirVersion)
{
    for (const std::string& program : options.programs) {
        if (program == MONITOR_COMMAND) {
            continue;  // it takes no arguments
        }
        ProgramEnd end = runTool({program, "--version"});
        EXPECT_EQ(end.out, program + " " + PROJECT_VERSION + "\n") << describe(end);
        EXPECT_EQ(end.err, "") << program;
        EXPECT_EQ(end.exitStatus, 0) << program;
    }
}

TEST_F(DebianPackage, BoardSimAndMonitorFromThePathShowAndLogTheWorkedExample)
{
    BoardSimRun run = runBoardSimAndMonitor({"board-sim", MONITOR_COMMAND}, {"--hex", "EB 40 2A 29 89 07"});

    EXPECT_EQ(run.monitor.out, consoleOfRun("23.50\n 42\n23.45\n  7\n", kReceiveFailure));
    EXPECT_EQ(run.monitor.err, "");
    EXPECT_EQ(run.monitor.exitStatus, 1);
    EXPECT_EQ(run.log, "23.50\n 42\n23.45\n  7\n");
    EXPECT_EQ(run.board.exitStatus, 0);
}

// `man PROGRAM` as plain text, as a terminal-less shell gets it.
std::string manPage(const std::string& program)
{
    return runProgram({{"man", program}, "", {{"LC_ALL", "C"}, {"MANWIDTH", "100"}, {"MANPAGER", "cat"}}},
                      kToolTimeoutMs)
        .out;
}

// Every long option a program's --help names.
std::vector<std::string> optionsInHelp(const std::string& program)
{
    std::vector<std::string> found;
    std::string help = runTool({program, "--help"}).out;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        std::string option = help.substr(at, end - at);
        if (option.size() > 2 && std::find(found.begin(), found.end(), option) == found.end()) {
            found.push_back(option);
        }
    }
    return found;
}

TEST_F(DebianPackage, ManFindsAPageForEachProgramWithWhatAUserLooksFor)
{
    const std::string sections[] = {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"};
    for (const std::string& program : options.programs) {
        ProgramEnd where = runTool({"man", "-w", program});
        EXPECT_EQ(where.out, "/usr/share/man/man1/" + program + ".1.gz\n") << describe(where);

        const std::string page = manPage(program);
        for (const std::string& section : sections) {
            EXPECT_NE(page.find("\n" + section + "\n"), std::string::npos) << program << "(1) has no " << section;
        }
        if (program == MONITOR_COMMAND) {
            continue;  // no --help
        }
        for (const std::string& option : optionsInHelp(program)) {
            EXPECT_NE(page.find(option), std::string::npos) << program << "(1) does not describe " << option;
        }
    }
}

TEST_F(DebianPackage, PutsTheReadmeCopyrightAndChangelogUnderUsrShareDoc)
{
    EXPECT_EQ(runTool({"zcat", std::string(kDocDir) + "README.md.gz"}).out, readWholeFile(options.readme));
    const std::string copyright = readWholeFile(std::string(kDocDir) + "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << copyright;
    EXPECT_NE(copyright.find("License: Expat\n Permission is hereby granted"), std::string::npos) << copyright;
    for (const std::string& part : options.bundled) {
        EXPECT_NE(copyright.find("\nFiles: " + part + "/*\n"), std::string::npos) << "no licence of " << part;
    }
    ProgramEnd changelog = runTool({"zcat", std::string(kDocDir) + "changelog.gz"});
    EXPECT_EQ(changelog.out.rfind(std::string(kPackage) + " (" + PROJECT_VERSION + ") ", 0), 0u) << changelog.out;
}

// Last: the removal, with nothing of the package left behind.
TEST_F(DebianPackage, RemovesWithoutLeavingAFile)
{
    ProgramEnd end = runAsRoot({"apt-get", "remove", "-y", "-o", kDpkgLockWait, kPackage});
    EXPECT_EQ(end.exitStatus, 0) << describe(end);
    EXPECT_FALSE(packageInstalled());
    for (const std::string& program : options.programs) {
        EXPECT_FALSE(fs::exists(kBinDir + program)) << kBinDir << program << " is left";
    }
    for (const std::string& path : installation->installedPaths()) {
        if (!fs::is_directory(path)) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " is left";
        }
    }
    ASSERT_FALSE(installation->installedPaths().empty());
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::string programs;
    std::string bundled;
    if (!takeOptions(argc, argv,
                     {{"--deb-dir", &options.debDir},
                      {"--programs", &programs},
                      {"--readme", &options.readme},
                      {"--bundled", &bundled}})) {
        return 2;
    }
    options.programs = splitAt(programs, ',');
    options.bundled = splitAt(bundled, ',');
    installation = new Installation;
    testing::AddGlobalTestEnvironment(installation);  // gtest owns it from here
    return RUN_ALL_TESTS();
}
