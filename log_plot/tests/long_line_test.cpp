// A line longer than any reading line is refused as soon as that is clear,
// without the rest of it being read into memory: a 100 MB line, /dev/zero,
// and pipes that never end. Peak memory is checked against a generous bound
// (a fraction of the line), not timed.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "log_plot_run.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHugeLineBytes = 100'000'000;
// log-plot itself takes a few MiB (more under the sanitizers); reading a 100 MB
// line, or an endless one, whole would take far more.
constexpr long kMostPeakKiB = 64L * 1024;
// A run that grows past this is stopped before it can trouble the machine.
constexpr long kRunawayKiB = 1024L * 1024;
constexpr int kRunSeconds = 60;
constexpr int kLookIntervalMs = 10;
constexpr std::size_t kFeedBlockBytes = 65536;
constexpr int kExecFailed = 127;

struct MeasuredRun {
    int exitStatus = -1;  // -1: killed (ran away, or past its time)
    std::string err;
    long peakKiB = 0;
};

long residentKiB(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long sizePages = 0;
    long residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs log-plot with `arguments` in `folder`; with `feed`, standard input is
// a pipe that `feed` keeps filling until log-plot stops reading it.
MeasuredRun runMeasured(const fs::path& folder, const std::vector<std::string>& arguments, std::optional<char> feed)
{
    // Kept apart, so that the folder holds only what log-plot left there.
    ScratchDir outputs;
    const std::string errPath = outputs.file("stderr.txt");
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = open("/dev/null", O_RDWR);
        dup2(feed ? input[0] : null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) {
            _exit(kExecFailed);
        }
        std::vector<char*> argv{const_cast<char*>(LOG_PLOT_EXECUTABLE)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(kExecFailed);
    }
    close(input[0]);
    std::thread feeder([&] {
        const std::string block(kFeedBlockBytes, feed.value_or('\0'));
        while (feed && write(input[1], block.data(), block.size()) > 0) {
        }
        close(input[1]);  // EPIPE: log-plot has stopped reading
    });

    int status = 0;
    rusage usage{};
    bool killed = false;
    for (int waited = 0; wait4(pid, &status, WNOHANG, &usage) == 0; waited += kLookIntervalMs) {
        if (!killed && (residentKiB(pid) > kRunawayKiB || waited > kRunSeconds * 1000)) {
            kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookIntervalMs));
    }
    feeder.join();
    MeasuredRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readWholeFile(errPath);
    run.peakKiB = usage.ru_maxrss;
    return run;
}

std::string notAReadingLine(const std::string& logName, char filler)
{
    std::string start;
    for (int i = 0; i < 60; ++i) {
        start += filler == '\0' ? std::string("\\x00") : std::string(1, filler);
    }
    return "log-plot: " + logName + ":1: not a reading line: \"" + start + "\"...\n";
}

struct LongCase {
    const char* name;
    std::string log;      // kWrittenLog, kPipedLog or a path
    char filler;          // the byte the long line is made of (what a pipe repeats)
    std::string lineEnd;  // of kWrittenLog's long line, and what follows it
};

// The long line is written in blocks: held whole here, it would count in the
// peak of log-plot, which starts as a copy of this process.
void writeLongLine(const fs::path& path, char filler, const std::string& after)
{
    std::ofstream file(path, std::ios::binary);
    const std::string block(kFeedBlockBytes, filler);
    for (std::size_t written = 0; written < kHugeLineBytes; written += block.size()) {
        file.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), kHugeLineBytes - written)));
    }
    file << after;
}

const char kWrittenLog[] = "log_fac.txt";
const char kPipedLog[] = "/dev/stdin";

TEST(LongLine, IsRefusedWithoutBeingReadIntoMemory)
{
    // Writing from this process into a pipe log-plot has left must fail, not kill.
    std::signal(SIGPIPE, SIG_IGN);
    const LongCase cases[] = {
        {"a 100 MB line with its line end", kWrittenLog, 'x', "\n20.00\n 10\n"},
        {"a 100 MB line with none", kWrittenLog, '7', ""},
        {"/dev/zero", "/dev/zero", '\0', ""},
        {"an endless pipe of text", kPipedLog, 'x', ""},
        {"an endless pipe of zeros", kPipedLog, '\0', ""},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir workspace;
        if (c.log == kWrittenLog) {
            writeLongLine(workspace.file(c.log), c.filler, c.lineEnd);
        }
        std::optional<char> feed;
        if (c.log == kPipedLog) {
            feed = c.filler;
        }
        const MeasuredRun run = runMeasured(workspace.path(), {c.log, "chart.svg"}, feed);

        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, notAReadingLine(c.log, c.filler));
        EXPECT_FALSE(fs::exists(workspace.file("chart.svg")));
        EXPECT_LT(run.peakKiB, kMostPeakKiB) << "peak resident set, KiB";
        std::cout << "[ figures  ] " << c.name << ": peak " << run.peakKiB << " KiB\n";
    }
}

}  // namespace
}  // namespace log_plot_test
