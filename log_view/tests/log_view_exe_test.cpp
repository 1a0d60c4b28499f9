// log-view.exe, the Windows program, run under Wine: on a log with CR LF line
// ends, as a Windows user's monitor.exe writes it, its CSV read over HTTP
// from Linux and compared byte for byte; on a log in a folder named outside
// the ANSI code page; and given a serial port or a folder, which it must
// refuse without ever opening. One Wine prefix serves every case of a run
// (wine_run.h).
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "test_support/test_board.h"
#include "wine_run.h"

namespace {

// Generous: Wine starts a program in about a second, more on a loaded machine.
constexpr int kStartWaitMs = 60'000;
constexpr int kStopWaitMs = 20'000;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kFollowWait = std::chrono::seconds(20);
// How much of a long body a failure shows.
constexpr std::size_t kShownBytes = 300;

// One GET from 127.0.0.1:`port`, answered with "Connection: close" or not:
// the whole answer, headers and all, as the server sent it.
std::string httpGet(int port, const std::string& path)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
        if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            ssize_t got = 0;
            while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
                answer.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    close(fd);
    return answer;
}

// Chunks come as their size in hex, a line end, the bytes, a line end; a
// size of 0 ends the body.
std::string joinChunks(const std::string& chunked)
{
    constexpr int kHex = 16;
    constexpr std::size_t kLineEnd = 2;
    std::string whole;
    std::size_t at = 0;
    for (;;) {
        const std::size_t sizeEnd = chunked.find("\r\n", at);
        if (sizeEnd == std::string::npos) {
            return whole + "(cut short)";
        }
        const std::size_t size = std::stoul(chunked.substr(at, sizeEnd - at), nullptr, kHex);
        if (size == 0) {
            return whole;
        }
        whole += chunked.substr(sizeEnd + kLineEnd, size);
        at = sizeEnd + kLineEnd + size + kLineEnd;
    }
}

// The body of an answer, put together from its chunks when it came chunked
// (as /log.csv does to an HTTP/1.1 client).
std::string bodyOf(const std::string& answer)
{
    const std::size_t end = answer.find("\r\n\r\n");
    if (end == std::string::npos) {
        return "";
    }
    const std::string body = answer.substr(end + 4);
    const bool chunked = answer.substr(0, end).find("\r\nTransfer-Encoding: chunked") != std::string::npos;
    return chunked ? joinChunks(body) : body;
}

void appendToFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Whether a file (a pty's device end) is opened by anyone while it is watched.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << "cannot watch " << path;
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    ~OpenWatch() { close(fd_); }

    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

class LogViewExe : public UnderWine {
protected:
    // log-view.exe on `log`, in the scratch folder, on a port of its own;
    // `port` is 0 when it printed no address.
    std::unique_ptr<RunningProgram> startLogView(const std::string& log, int& port)
    {
        auto program = std::make_unique<RunningProgram>(
            ProgramStart{{tools().wine, exe(), "--port", "0", log}, work_.path(), utf8Environment()});
        port = 0;
        EXPECT_TRUE(program->waitForOutput("/\r\n", kStartWaitMs))
            << "no address; it printed: " << program->outputSoFar();
        const std::string firstLine = program->outputSoFar().substr(0, program->outputSoFar().find("\r\n"));
        const std::string start = "http://127.0.0.1:";
        if (firstLine.rfind(start, 0) == 0) {
            port = std::stoi(firstLine.substr(start.size()));
        }
        EXPECT_NE(port, 0) << firstLine;
        return program;
    }

    // Ctrl+C, and what it said on its way.
    static ProgramEnd stop(RunningProgram& program)
    {
        program.sendSignal(SIGINT);
        ProgramEnd end = program.finish(kStopWaitMs);
        EXPECT_FALSE(end.timedOut) << "log-view.exe did not stop on Ctrl+C";
        return end;
    }

    // The body of `path` once `wanted` is in it, or the last one after a while.
    static std::string waitForBody(int port, const std::string& path, const std::string& wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + kFollowWait;
        std::string body;
        while ((body = bodyOf(httpGet(port, path))).find(wanted) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
        }
        return body;
    }

    ScratchDir work_;
};

TEST_F(LogViewExe, FollowsACrLfLogAndServesItsCsv)
{
    writeWholeFile(work_.file("log_fac.txt"), "23.50\r\n 42\r\n23.45\r\n  7\r\n");
    int port = 0;
    const std::unique_ptr<RunningProgram> program = startLogView("log_fac.txt", port);
    ASSERT_NE(port, 0);

    EXPECT_EQ(bodyOf(httpGet(port, "/log.csv")), "reading,temperature,value\r\n1,23.50,42\r\n2,23.45,7\r\n");

    // A half-written reading waits for its end; once whole it is served too.
    appendToFile(work_.file("log_fac.txt"), "19.05\r\n  ");
    appendToFile(work_.file("log_fac.txt"), "0\r\n");
    const std::string grown = "reading,temperature,value\r\n1,23.50,42\r\n2,23.45,7\r\n3,19.05,0\r\n";
    EXPECT_EQ(waitForBody(port, "/log.csv", grown), grown);
    EXPECT_NE(httpGet(port, "/").find("<title>log-view</title>"), std::string::npos);

    stop(*program);
}

TEST_F(LogViewExe, FollowsALogInAFolderNamedOutsideTheAnsiCodePage)
{
    const std::string log = "Măsurători ș ț/log_fac.txt";
    std::filesystem::create_directory(work_.file("Măsurători ș ț"));
    // More readings than log-view holds whole: most of the CSV is read back
    // from the log, opened again by its name.
    constexpr int kReadings = 10'000;
    std::string text;
    std::string csv = "reading,temperature,value\r\n";
    for (int reading = 1; reading <= kReadings; ++reading) {
        text += "23.50\r\n 42\r\n";
        csv += std::to_string(reading) + ",23.50,42\r\n";
    }
    writeWholeFile(work_.file(log), text);
    int port = 0;
    const std::unique_ptr<RunningProgram> program = startLogView(log, port);
    ASSERT_NE(port, 0);
    const std::string body = waitForBody(port, "/log.csv", std::to_string(kReadings) + ",23.50,42");
    EXPECT_EQ(body.size(), csv.size());
    EXPECT_TRUE(body == csv) << body.substr(0, kShownBytes);
    const std::string status = bodyOf(httpGet(port, "/api/status"));
    EXPECT_NE(status.find("{\"log\":\"" + log + "\",\"state\":\"following\""), std::string::npos) << status;
    EXPECT_NE(stop(*program).err.find("log-view: following " + log + " (Ctrl+C stops)"), std::string::npos);
}

// What is no log is named on the page, and never opened: opening a serial
// port raises its DTR line, and a monitor starting meanwhile finds it busy.
TEST_F(LogViewExe, RefusesASerialPortOrAFolderWithoutOpeningIt)
{
    PtyBoard board = newTestBoard();
    prefix().pointComAt(board.devicePath());
    std::filesystem::create_directory(work_.file("logs"));
    struct Case {
        std::string given;
        std::string noticeInJson;
    };
    const Case cases[] = {
        {"COM1", "COM1 is not a regular file"},
        {"com1:", "com1: is not a regular file"},
        {R"(\\.\COM1)", R"(\\\\.\\COM1 is not a regular file)"},
        {"NUL", "NUL is not a regular file"},
        {"logs", "logs is a folder, not a log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const OpenWatch watch(board.devicePath());
        int port = 0;
        const std::unique_ptr<RunningProgram> program = startLogView(c.given, port);
        ASSERT_NE(port, 0);
        const std::string notice =
            R"("notice":")" + c.noticeInJson + R"(: waiting until it is a log that can be read.")";
        const std::string status = waitForBody(port, "/api/status", notice);
        EXPECT_NE(status.find("\"state\":\"waiting\""), std::string::npos) << status;
        EXPECT_NE(status.find(notice), std::string::npos) << status;
        // It looks every 50 ms: some twenty more looks.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(watch.opened()) << "log-view.exe opened the serial port";
        stop(*program);
    }
}

// Wine shows a file's permission bits as its access list: the owner's, and
// Everyone's for the bits of others (the group's it leaves out). A token
// that Everyone may read or change is refused, naming who and the fix; one
// only its owner may is used.
TEST_F(LogViewExe, RefusesATokenFileThatOthersMayReadOrChange)
{
    const std::string token = "wine-token-0123456789";
    const std::string file = work_.file("token");
    std::ofstream(file) << token << "\n";
    appendToFile(work_.file("log_fac.txt"), "");
    for (const std::filesystem::perms others :
         {std::filesystem::perms::others_read, std::filesystem::perms::others_write,
          std::filesystem::perms::others_all}) {
        SCOPED_TRACE(static_cast<int>(others));
        std::filesystem::permissions(file,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | others);
        const ProgramEnd end =
            runProgram(ProgramStart{{tools().wine, exe(), "--port", "0", "--token-file", "token", "log_fac.txt"},
                                    work_.path(),
                                    utf8Environment()},
                       kStartWaitMs);
        EXPECT_EQ(end.exitStatus, 1);
        EXPECT_EQ(end.out, "");
        EXPECT_NE(end.err.find("log-view: token: others may read it (Everyone may); "
                               "icacls \"token\" /inheritance:r /grant:r %USERNAME%:F"),
                  std::string::npos)
            << end.err;
        EXPECT_EQ(end.err.find(token), std::string::npos) << end.err;
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    RunningProgram program(ProgramStart{
        {tools().wine, exe(), "--port", "0", "--token-file", "token", "log_fac.txt"}, work_.path(), utf8Environment()});
    ASSERT_TRUE(program.waitForOutput("/\r\n", kStartWaitMs)) << program.outputSoFar();
    const std::string start = "http://127.0.0.1:";
    ASSERT_EQ(program.outputSoFar().rfind(start, 0), 0U) << program.outputSoFar();
    const int port = std::stoi(program.outputSoFar().substr(start.size()));
    EXPECT_EQ(httpGet(port, "/api/status").rfind("HTTP/1.1 401 ", 0), 0U);
    EXPECT_EQ(httpGet(port, "/?token=" + token).rfind("HTTP/1.1 200 ", 0), 0U);
    stop(program);
}

}  // namespace

int main(int argc, char** argv)
{
    return runUnderWine(argc, argv, "log-view.exe");
}
