// Where the chart goes: only a new or a plain file is written; anything else
// at the chart's path (a device, a FIFO, a socket, a folder) is refused and
// left as it was; a symbolic link is followed; the temporary file has a name
// of its own, so no file already there (the log itself, say) is touched.

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "log_plot_run.h"
#include "test_support/scratch_dir.h"

namespace log_plot_test {
namespace {

namespace fs = std::filesystem;

const std::string kLog = logText({"20.00", " 10", "21.00", " 20"});
constexpr char kChartStart[] = "<?xml";

bool isChart(const std::string& text)
{
    return text.rfind(kChartStart, 0) == 0 && text.find("</svg>") != std::string::npos;
}

// A null device of its own in the folder, so that no mistake can touch the
// system's; without the right to make one, a link to the system's, which a
// user without that right cannot replace either.
void makeNullDevice(const std::string& path)
{
    constexpr unsigned kMemoryDevices = 1;
    constexpr unsigned kNullDevice = 3;
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(kMemoryDevices, kNullDevice)) != 0) {
        fs::create_symlink("/dev/null", path);
    }
}

void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

// A bound socket; the descriptor is closed at once, the socket file stays.
void makeSocket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

void makeFolder(const std::string& path)
{
    fs::create_directory(path);
}

struct NotAFile {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* kind;
};

TEST(ChartFile, AnythingButAPlainFileIsRefusedAndLeftAsItWas)
{
    const NotAFile cases[] = {
        {"a device", makeNullDevice, "a device"},
        {"a FIFO", makeFifo, "a FIFO"},
        {"a socket", makeSocket, "a socket"},
        {"a folder", makeFolder, "a folder"},
    };
    for (const NotAFile& c : cases) {
        for (bool throughALink : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (throughALink ? " behind a link" : ""));
            ScratchDir workspace;
            writeWholeFile(workspace.file("log_fac.txt"), kLog);
            const std::string thing = workspace.file(throughALink ? "thing" : "chart.svg");
            c.make(thing);
            if (throughALink) {
                fs::create_symlink("thing", workspace.file("chart.svg"));
            }
            const fs::file_status before = fs::status(thing);
            const std::set<std::string> names = workspace.fileNames();
            const ProgramEnd result = runLogPlot(workspace, {"log_fac.txt", "chart.svg"});

            // The end of the links, as log-plot names it: "thing", or the system's
            // /dev/null where no device could be made.
            std::string linkEnd = throughALink ? "thing" : "";
            if (fs::is_symlink(thing)) {
                linkEnd = fs::read_symlink(thing).string();
            }
            const std::string what = linkEnd.empty() ? "it" : "the link leads to " + linkEnd + ", which";
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.err, "log-plot: chart.svg: cannot write the chart: " + what + " is " + c.kind +
                                      ", not a regular file\n");
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(fs::status(thing).type(), before.type());
            EXPECT_EQ(workspace.fileNames(), names);
        }
    }
}

TEST(ChartFile, ALinkIsFollowedAndItsTargetGetsTheChart)
{
    const std::pair<const char*, std::string> links[] = {
        {"to a file", "charts/real.svg"},
        {"to no file yet", "charts/new.svg"},
        {"to a link to a file", "again.svg"},
    };
    for (const auto& [name, linkTarget] : links) {
        SCOPED_TRACE(name);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), kLog);
        fs::create_directory(workspace.file("charts"));
        writeWholeFile(workspace.file("charts/real.svg"), "an old chart");
        fs::create_symlink("charts/real.svg", workspace.file("again.svg"));
        fs::create_symlink(linkTarget, workspace.file("chart.svg"));
        const ProgramEnd result = runLogPlot(workspace, {"log_fac.txt", "chart.svg"});

        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_TRUE(fs::is_symlink(workspace.file("chart.svg")));
        EXPECT_EQ(fs::read_symlink(workspace.file("chart.svg")), linkTarget);
        EXPECT_TRUE(isChart(readWholeFile(workspace.file("chart.svg"))));
        const bool newChart = linkTarget == "charts/new.svg";
        EXPECT_EQ(fs::exists(workspace.file("charts/new.svg")), newChart);
        EXPECT_EQ(isChart(readWholeFile(workspace.file("charts/real.svg"))), !newChart);
        EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"again.svg", "chart.svg", "charts", "log_fac.txt"}));
    }
}

TEST(ChartFile, ALinkThatLeadsToNoPlaceForAFileFails)
{
    const std::pair<std::string, std::string> links[] = {
        {"chart.svg", "chart.svg: cannot write the chart: too many levels of symbolic links"},
        {"nowhere/chart.svg", "chart.svg: cannot write the chart"},
    };
    for (const auto& [linkTarget, message] : links) {
        SCOPED_TRACE(linkTarget);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), kLog);
        fs::create_symlink(linkTarget, workspace.file("chart.svg"));
        const ProgramEnd result = runLogPlot(workspace, {"log_fac.txt", "chart.svg"});

        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.err, "log-plot: " + message + "\n");
        EXPECT_EQ(fs::read_symlink(workspace.file("chart.svg")), linkTarget);
        EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"chart.svg", "log_fac.txt"}));
    }
}

TEST(ChartFile, TheTemporaryFileTakesNoNameThatIsThere)
{
    // The old fixed name, <chart>.tmp: a user's file, and a log, of that name.
    {
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), kLog);
        writeWholeFile(workspace.file("chart.svg.tmp"), "my own notes");
        ASSERT_EQ(runLogPlot(workspace, {"log_fac.txt", "chart.svg"}).exitStatus, 0);
        EXPECT_EQ(readWholeFile(workspace.file("chart.svg.tmp")), "my own notes");
        EXPECT_TRUE(isChart(readWholeFile(workspace.file("chart.svg"))));
        EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"chart.svg", "chart.svg.tmp", "log_fac.txt"}));
    }
    {
        ScratchDir workspace;
        writeWholeFile(workspace.file("chart.svg.tmp"), kLog);
        const ProgramEnd result = runLogPlot(workspace, {"chart.svg.tmp", "chart.svg"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(readWholeFile(workspace.file("chart.svg.tmp")), kLog);
        EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"chart.svg", "chart.svg.tmp"}));
    }
}

TEST(ChartFile, AReplacedChartKeepsItsPermissions)
{
    const std::pair<const char*, fs::perms> charts[] = {
        {"private", fs::perms::owner_read | fs::perms::owner_write},
        {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
    };
    for (const auto& [name, permissions] : charts) {
        SCOPED_TRACE(name);
        ScratchDir workspace;
        writeWholeFile(workspace.file("log_fac.txt"), kLog);
        writeWholeFile(workspace.file("chart.svg"), "an old chart");
        fs::permissions(workspace.file("chart.svg"), permissions);
        const ProgramEnd result = runLogPlot(workspace, {"log_fac.txt", "chart.svg"});

        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_TRUE(isChart(readWholeFile(workspace.file("chart.svg"))));
        EXPECT_EQ(fs::status(workspace.file("chart.svg")).permissions(), permissions);
    }
}

// A chart that cannot be written whole (here: no file may grow past 0 bytes)
// leaves neither its temporary file nor a change to the chart that was there.
TEST(ChartFile, AChartNotWrittenWholeLeavesNoTemporaryFile)
{
    ScratchDir workspace;
    writeWholeFile(workspace.file("log_fac.txt"), kLog);
    writeWholeFile(workspace.file("chart.svg"), "an old chart");
    ProgramStart start{{"/bin/sh", "-c", R"(trap '' XFSZ; ulimit -f 0; exec "$0" "$@")", LOG_PLOT_EXECUTABLE,
                        "log_fac.txt", "chart.svg"},
                       workspace.path(),
                       {}};
    const ProgramEnd result = runProgram(start, kProgramTimeoutMs);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "log-plot: chart.svg: cannot write the chart\n");
    EXPECT_EQ(readWholeFile(workspace.file("chart.svg")), "an old chart");
    EXPECT_EQ(workspace.fileNames(), (std::set<std::string>{"chart.svg", "log_fac.txt"}));
}

}  // namespace
}  // namespace log_plot_test
