// log-view.exe, the Windows program, run under Wine on a log with CR LF line
// ends, as a Windows user's monitor.exe writes it; its CSV is read over HTTP
// from Linux and compared byte for byte.
//
//   log_view_wine_test --exe=PATH/log-view.exe --wine=/usr/lib/wine/wine64
//                      --wineserver=/usr/lib/wine/wineserver
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "test_support/running_program.h"
#include "test_support/scratch_dir.h"
#include "test_support/test_arguments.h"
#include "wine_prefix.h"

namespace {

// Generous: Wine starts a program in about a second, more on a loaded machine.
constexpr int kStartWaitMs = 60'000;
constexpr int kStopWaitMs = 20'000;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kFollowWait = std::chrono::seconds(20);

struct Options {
    std::string exe;
    WineTools tools;
};

Options options;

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

TEST(LogViewExe, FollowsACrLfLogAndServesItsCsv)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(options.exe))
        << "no log-view.exe at '" << options.exe << "': build it with the windows preset";
    for (const std::string& tool : {options.tools.wine, options.tools.wineserver}) {
        ASSERT_EQ(access(tool.c_str(), X_OK), 0)
            << "Wine is missing: nothing to run at '" << tool << "'. Install Debian's wine64.";
    }
    WinePrefix prefix;
    std::string error;
    ASSERT_TRUE(prefix.create(options.tools, error)) << error << "\nWine said:\n" << prefix.setupLog();

    ScratchDir work;
    writeWholeFile(work.file("log_fac.txt"), "23.50\r\n 42\r\n23.45\r\n  7\r\n");
    RunningProgram program({{options.tools.wine, options.exe, "--port", "0"}, work.path(), prefix.environment()});
    ASSERT_TRUE(program.waitForOutput("/\r\n", kStartWaitMs)) << "no address; it printed: " << program.outputSoFar();
    const std::string firstLine = program.outputSoFar().substr(0, program.outputSoFar().find("\r\n"));
    const std::string start = "http://127.0.0.1:";
    ASSERT_EQ(firstLine.rfind(start, 0), 0u) << firstLine;
    const int port = std::stoi(firstLine.substr(start.size()));

    EXPECT_EQ(bodyOf(httpGet(port, "/log.csv")), "reading,temperature,value\r\n1,23.50,42\r\n2,23.45,7\r\n");

    // A half-written reading waits for its end; once whole it is served too.
    appendToFile(work.file("log_fac.txt"), "19.05\r\n  ");
    appendToFile(work.file("log_fac.txt"), "0\r\n");
    const std::string grown = "reading,temperature,value\r\n1,23.50,42\r\n2,23.45,7\r\n3,19.05,0\r\n";
    const auto deadline = std::chrono::steady_clock::now() + kFollowWait;
    std::string csv;
    while ((csv = bodyOf(httpGet(port, "/log.csv"))) != grown && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
    }
    EXPECT_EQ(csv, grown);
    EXPECT_NE(httpGet(port, "/").find("<title>log-view</title>"), std::string::npos);

    program.sendSignal(SIGINT);
    const ProgramEnd end = program.finish(kStopWaitMs);
    EXPECT_FALSE(end.timedOut) << "log-view.exe did not stop on Ctrl+C";
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!takeOptions(
            argc, argv,
            {{"--exe", &options.exe}, {"--wine", &options.tools.wine}, {"--wineserver", &options.tools.wineserver}})) {
        return 2;
    }
    return RUN_ALL_TESTS();
}
