// A log that can be read only once (a pipe) is charted whatever room the
// system's temporary folder has for its readings: none (read-only), none
// left (full), or room for some of them and not the rest. The chart is the
// one the same log gives as a file, byte for byte. Each run has a /tmp of its
// own, a small tmpfs mounted in a mount namespace of its own (unshare -m),
// so the machine's /tmp is never filled (which takes root, as the tests run).

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "log_plot_run.h"
#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {
namespace {

// More readings than the spool writes at once (65,536), so that a /tmp with
// room for one write takes some and refuses the rest.
constexpr int kReadings = 200'000;
// Prime steps, so that the columns' extremes fall all over the log and the
// chart reads readings back from all of it.
constexpr int kTemperatureStep = 37;
constexpr int kTemperatureSpan = 1500;
constexpr int kValueStep = 7;
constexpr int kValues = 256;

std::string variedLog()
{
    std::string log;
    for (int i = 0; i < kReadings; ++i) {
        log += readingLines(2000 + i * kTemperatureStep % kTemperatureSpan, i * kValueStep % kValues);
    }
    return log;
}

// log-plot run in `folder` on /dev/stdin, a pipe from `cat log.txt` or the
// file itself, with /tmp mounted as `mountOptions` says and, when `fill`,
// filled up first. The folder is reached by its relative names, since /tmp
// (where it may be) is another file system once the tmpfs is mounted.
ProgramEnd runWithTemporaryFolder(const ScratchDir& folder, const std::string& mountOptions, bool fill, bool piped)
{
    const std::string script =
        R"(mount -t tmpfs -o "$1" tmpfs /tmp || exit 99
if [ "$2" = fill ]; then head -c 1M /dev/zero > /tmp/fill 2> /dev/null; fi
if [ "$3" = piped ]; then cat log.txt | "$4" /dev/stdin chart.svg; else "$4" /dev/stdin chart.svg < log.txt; fi)";
    ProgramStart start;
    start.argv = {"unshare",
                  "-m",
                  "sh",
                  "-c",
                  script,
                  "sh",
                  mountOptions,
                  fill ? "fill" : "room",
                  piped ? "piped" : "file",
                  LOG_PLOT_EXECUTABLE};
    start.workDir = folder.path();
    return runProgram(start, kProgramTimeoutMs);
}

struct Room {
    const char* name;
    const char* mountOptions;
    bool fill;
};

TEST(TemporaryRoom, APipedLogIsChartedAsItsFileWhateverRoomTheTemporaryFolderHas)
{
    ScratchDir folder;
    writeWholeFile(folder.file("log.txt"), variedLog());
    const ProgramEnd asFile = runWithTemporaryFolder(folder, "size=1m", false, false);
    ASSERT_EQ(asFile.exitStatus, 0) << asFile.err;
    const std::string expected = readWholeFile(folder.file("chart.svg"));

    const Room rooms[] = {
        {"room for all", "size=4m", false},
        {"room for one write of the readings, not the next", "size=256k", false},
        {"full", "size=256k", true},
        {"read-only", "ro", false},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        std::filesystem::remove(folder.file("chart.svg"));
        const ProgramEnd piped = runWithTemporaryFolder(folder, room.mountOptions, room.fill, true);
        EXPECT_EQ(piped.exitStatus, 0) << piped.err;
        EXPECT_EQ(piped.out, asFile.out);
        EXPECT_EQ(piped.err, asFile.err);
        EXPECT_TRUE(readWholeFile(folder.file("chart.svg")) == expected) << "the chart differs from the file's";
    }
}

}  // namespace
}  // namespace log_plot_test
