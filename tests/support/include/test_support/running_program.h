// A program started by a test, with its standard output and error captured
// byte for byte.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Long enough for any healthy run, short enough that a hung one fails its test.
constexpr int kProgramTimeoutMs = 20000;
// The exit status of a program that could not be started (not found, say),
// as a shell gives it.
constexpr int kProgramNotStarted = 127;

struct ProgramStart {
    std::vector<std::string> argv;                                 // argv[0]: a path, or a name in PATH
    std::string workDir;                                           // empty: the test's own
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of the test's own
};

// Odd ways to hand a program its standard descriptors; by default output and
// error are captured and input is the null device.
struct DescriptorSetup {
    std::vector<int> closed;    // of 0, 1 and 2: the program starts without them
    bool outputUnread = false;  // standard output a pipe whose reader is gone (writes get EPIPE)
};

struct ProgramEnd {
    bool exited = false;  // false: killed by a signal (or by the time guard)
    int exitStatus = -1;
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

class RunningProgram {
public:
    explicit RunningProgram(const ProgramStart& start, const DescriptorSetup& descriptors = {});
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    // Waits until standard output contains `text`; false if the program
    // closed its output or `timeoutMs` passed first.
    bool waitForOutput(const std::string& text, int timeoutMs);
    const std::string& outputSoFar() const { return out_; }
    // Takes in whatever output arrives within `timeoutMs`; false once the
    // program has closed both its outputs (it has ended).
    bool pump(int timeoutMs) { return readSome(timeoutMs) || outFd_ != -1 || errFd_ != -1; }
    void sendSignal(int signal) const;

    // Waits for the program to end; kills it if it takes more than `timeoutMs`,
    // so that a hung program fails its test instead of hanging the suite.
    ProgramEnd finish(int timeoutMs);

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
};

// Starts, then finishes, a program with nothing to do on the side.
ProgramEnd runProgram(const ProgramStart& start, int timeoutMs);
