/*
 * Starts a child process with its output and error on two pipes and gathers what it writes until
 * it ends or runs out of time. The constructor forks, `becomeProgram()` sets up the child and
 * replaces it, and `readSome()` moves bytes from the pipes into `out_` and `err_` for the waiting
 * methods. A descriptor of -1 marks a stream already closed, and `finish()` sets `pid_` to -1 once
 * the child is reaped, which the destructor relies on.
 */
#include "test_support/running_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kReadChunk = 65536;
constexpr int kEndPollMs = 2;

using Clock = std::chrono::steady_clock;

// Never negative, since `poll` takes a negative timeout as waiting forever. Part of a millisecond
// is cut off, so 0.9 ms left gives 0.
int millisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

[[noreturn]] void becomeProgram(const ProgramStart& start, const DescriptorSetup& descriptors, int outFd, int errFd)
{
    // The copies made by `dup2` stay open across exec, while the pipe's own descriptors are
    // close-on-exec and vanish.
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    int nullFd = open("/dev/null", O_RDONLY);
    dup2(nullFd, STDIN_FILENO);
    // When `open` itself returned a standard descriptor, closing it would take that stream away
    // again.
    if (nullFd > STDERR_FILENO) {
        close(nullFd);
    }
    // Done after the redirections, so that a test can also take away a standard stream.
    for (int fd : descriptors.closed) {
        close(fd);
    }
    // With the reading end closed, a write to standard output fails instead of filling a pipe.
    if (descriptors.outputUnread) {
        int unread[2];
        if (pipe(unread) != 0) {
            _exit(kProgramNotStarted);
        }
        close(unread[0]);
        dup2(unread[1], STDOUT_FILENO);
        close(unread[1]);
    }
    // Comes before exec, so a relative program path containing a slash is resolved from `workDir`.
    if (!start.workDir.empty() && chdir(start.workDir.c_str()) != 0) {
        _exit(kProgramNotStarted);
    }
    for (const auto& [name, value] : start.environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& arg : start.argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // `_exit` skips the exit handlers and buffered output copied from the test program.
    _exit(kProgramNotStarted);
}

}  // namespace

RunningProgram::RunningProgram(const ProgramStart& start, const DescriptorSetup& descriptors)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        std::abort();
    }
    pid_ = fork();
    if (pid_ == 0) {
        becomeProgram(start, descriptors, outPipe[1], errPipe[1]);
    }
    // The parent must drop its writing ends, or the pipes would never report end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

RunningProgram::~RunningProgram()
{
    // After `finish()` the number may belong to another process, hence the check. Otherwise the
    // child is killed and reaped, leaving no zombie.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ != -1) {
        close(outFd_);
    }
    if (errFd_ != -1) {
        close(errFd_);
    }
}

// Reads what is there on either stream, waiting at most `timeoutMs`; false
// once both streams are closed or nothing came in time.
bool RunningProgram::readSome(int timeoutMs)
{
    // `poll` skips a negative descriptor and leaves its `revents` at 0, so a closed stream needs
    // no case of its own.
    pollfd entries[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ == -1 && errFd_ == -1) {
        return false;
    }
    int ready = poll(entries, 2, timeoutMs);
    if (ready <= 0) {
        // An interrupted wait counts as progress, and the caller tries again with the time it has
        // left.
        return ready < 0 && errno == EINTR;
    }
    int* fds[2] = {&outFd_, &errFd_};
    std::string* texts[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        if (entries[i].revents == 0) {
            continue;
        }
        char chunk[kReadChunk];
        ssize_t count = read(*fds[i], chunk, sizeof chunk);
        if (count > 0) {
            texts[i]->append(chunk, static_cast<std::size_t>(count));
        } else {
            // End of file and a read error both close the stream for good.
            close(*fds[i]);
            *fds[i] = -1;
        }
    }
    return true;
}

bool RunningProgram::waitForOutput(const std::string& text, int timeoutMs)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches everything gathered so far, so text read earlier, or split over two reads, is
    // found.
    while (out_.find(text) == std::string::npos) {
        int left = millisecondsLeft(deadline);
        if (left == 0 || !readSome(left)) {
            return out_.find(text) != std::string::npos;
        }
    }
    return true;
}

void RunningProgram::sendSignal(int signal) const
{
    kill(pid_, signal);
}

ProgramEnd RunningProgram::finish(int timeoutMs)
{
    ProgramEnd end;
    // One deadline covers both waits: with 1000 ms, outputs that close after 300 ms leave 700 ms
    // for the process to end.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while ((outFd_ != -1 || errFd_ != -1) && millisecondsLeft(deadline) > 0) {
        readSome(millisecondsLeft(deadline));
    }
    if (outFd_ != -1 || errFd_ != -1) {
        end.timedOut = true;
        kill(pid_, SIGKILL);
    }
    // A program started without its outputs closes no pipe when it ends:
    // its end is waited for with the same deadline.
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 && millisecondsLeft(deadline) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndPollMs));
    }
    // Also reached when the kill above has not taken effect yet; this `waitpid` blocks until it
    // has.
    if (ended == 0) {
        end.timedOut = true;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    // A run that timed out never counts as exited. Death by a signal gives an `exitStatus` of -1
    // and the signal's number.
    end.exited = WIFEXITED(status) && !end.timedOut;
    end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.out = out_;
    end.err = err_;
    return end;
}

ProgramEnd runProgram(const ProgramStart& start, int timeoutMs)
{
    RunningProgram program(start);
    return program.finish(timeoutMs);
}
