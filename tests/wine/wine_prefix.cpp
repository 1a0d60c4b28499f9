#include "wine_prefix.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPortsKey[] = R"(HKLM\Software\Wine\Ports)";
// No Mono, no Gecko (there is no network to fetch them from, and a console
// program needs neither), and no menu entries written into $HOME.
constexpr char kDllOverrides[] = "mscoree,mshtml=;winemenubuilder.exe=d";
// The server outlives the last Wine program by this long, so that it stays up
// between the cases of a run, yet goes away by itself if the run is killed
// before it can shut the server down.
constexpr char kServerLinger[] = "-p60";

constexpr int kBootTimeoutMs = 300'000;
constexpr int kToolTimeoutMs = 60'000;
constexpr int kMappingTimeoutMs = 30'000;
constexpr int kPollMs = 20;
constexpr int kExecFailedStatus = 127;

// Bit numbers in /proc/self/status's capability masks.
constexpr unsigned kCapSetPcap = CAP_SETPCAP;
constexpr unsigned kCapSysAdmin = CAP_SYS_ADMIN;

bool hasEffectiveCapability(unsigned capability)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            unsigned long long mask = std::strtoull(line.c_str() + std::strlen("CapEff:"), nullptr, 16);
            return ((mask >> capability) & 1U) != 0;
        }
    }
    return false;
}

std::vector<std::string> mergedEnvironment(const Environment& extra)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        bool overridden = false;
        for (const auto& [name, value] : extra) {
            overridden = overridden || text.rfind(name + "=", 0) == 0;
        }
        if (!overridden) {
            merged.push_back(text);
        }
    }
    for (const auto& [name, value] : extra) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);  // and the null that ends them
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

WinePrefix::~WinePrefix()
{
    shutDown();
}

// Wine's server, started on the way by the first Wine program, keeps the
// standard output and error it was given: a tool gets no pipe of ours, only
// the setup log, or a pipe would stay open long after the tool has ended.
//
// The server opens the devices for its programs. Without CAP_SYS_ADMIN it
// honours another program's exclusive hold on a tty (TIOCEXCL), as every
// program of an ordinary user does; so each tool drops that capability before
// it starts, in case the tests run as root.
int WinePrefix::runTool(const std::vector<std::string>& argv, int timeoutMs) const
{
    std::vector<std::string> arguments = argv;
    std::vector<char*> argp = pointersTo(arguments);
    std::vector<std::string> environment = mergedEnvironment(this->environment());
    std::vector<char*> envp = pointersTo(environment);
    std::string logPath = dir_.file("wine-setup.log");

    pid_t pid = fork();
    if (pid == 0) {
        int nullFd = open("/dev/null", O_RDONLY);
        int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (nullFd == -1 || logFd == -1) {
            _exit(kExecFailedStatus);
        }
        dup2(nullFd, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        prctl(PR_CAPBSET_DROP, kCapSysAdmin, 0, 0, 0);  // refused without CAP_SETPCAP: nothing to drop then
        execve(argp[0], argp.data(), envp.data());
        _exit(kExecFailedStatus);
    }
    if (pid < 0) {
        return -1;
    }
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WinePrefix::create(const WineTools& tools, std::string& error)
{
    tools_ = tools;
    opensDevicesUnprivileged_ = !hasEffectiveCapability(kCapSysAdmin) || hasEffectiveCapability(kCapSetPcap);
    created_ = true;  // from here on, a server may be running: shutDown() stops it

    auto step = [&](const std::vector<std::string>& argv, int timeoutMs, const char* what) {
        int status = runTool(argv, timeoutMs);
        if (status != 0) {
            error = std::string(what) + " failed (status " + std::to_string(status) + ")";
            return false;
        }
        return true;
    };
    if (!step({tools_.wine, "wineboot", "--init"}, kBootTimeoutMs, "wineboot --init") ||
        !step({tools_.wine, "reg", "add", kPortsKey, "/v", "COM1", "/d", comLink(), "/f"}, kToolTimeoutMs,
              "mapping COM1 in the registry")) {
        return false;
    }
    // Wine puts COM1 in place (dosdevices/com1) when its services start, from
    // the registry: so it starts afresh, with a server that stays up.
    runTool({tools_.wineserver, "-k"}, kToolTimeoutMs);
    if (!step({tools_.wineserver, "-w"}, kToolTimeoutMs, "waiting for the first wineserver to end") ||
        !step({tools_.wineserver, kServerLinger}, kToolTimeoutMs, "starting the wineserver") ||
        !step({tools_.wine, "reg", "query", kPortsKey, "/v", "COM1"}, kToolTimeoutMs, "starting Wine's services")) {
        return false;
    }
    if (!waitForComMapping(kMappingTimeoutMs)) {
        error = "Wine did not map COM1 to " + comLink();
        return false;
    }
    return true;
}

bool WinePrefix::waitForComMapping(int timeoutMs) const
{
    std::string dosDevice = dir_.file("prefix/dosdevices/com1");
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        char target[4096];
        ssize_t length = readlink(dosDevice.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == comLink()) {
            return true;
        }
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

void WinePrefix::shutDown()
{
    if (!created_) {
        return;
    }
    created_ = false;
    runTool({tools_.wineserver, "-k"}, kToolTimeoutMs);
    runTool({tools_.wineserver, "-w"}, kToolTimeoutMs);
}

Environment WinePrefix::environment(const std::string& debug) const
{
    return {
        {"WINEPREFIX", dir_.file("prefix")},
        {"WINESERVER", tools_.wineserver},
        {"WINEDEBUG", debug},
        {"WINEDLLOVERRIDES", kDllOverrides},
    };
}

void WinePrefix::pointComAt(const std::string& device) const
{
    // A new link renamed over the old one: COM1 is never missing in between.
    std::string fresh = comLink() + ".new";
    unlink(fresh.c_str());
    if (symlink(device.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), comLink().c_str()) != 0) {
        std::perror(("pointing COM1 at " + device).c_str());
        std::abort();
    }
}

std::string makeWinePrefix(const WineTools& tools, std::unique_ptr<WinePrefix>& prefix)
{
    for (const std::string& tool : {tools.wine, tools.wineserver}) {
        if (access(tool.c_str(), X_OK) != 0) {
            return "Wine is missing: nothing to run at '" + tool + "' (apt-get install wine64)";
        }
    }
    prefix = std::make_unique<WinePrefix>();
    std::string error;
    if (!prefix->create(tools, error)) {
        return "could not make a Wine prefix: " + error + "\nWine said:\n" + prefix->setupLog();
    }
    return "";
}
