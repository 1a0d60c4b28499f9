// bench-rusage: runs one program and writes what it cost to a report file.
//
//   bench-rusage REPORT PROGRAM [ARGUMENTS...]
//
// The program inherits this process's standard streams, working directory and
// environment. When it has ended, REPORT gets one line of key=value figures:
// exit status (or the signal that ended it), user and system CPU time in
// microseconds, peak resident set in KiB, wall time in microseconds from just
// before the start to just after the end, and the bytes its reads took (the
// kernel's rchar: from files, pipes and sockets alike; -1 where the kernel
// does not say).
//
// The benchmark measures through this small program rather than from its own
// interpreter because Linux carries the peak resident set of the process that
// forks across exec: a child forked straight from a large parent would report
// the parent's peak as its own.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
constexpr int kExitExecFailed = 127;
constexpr long long kMicrosecondsPerSecond = 1'000'000;
constexpr long long kNanosecondsPerMicrosecond = 1'000;

long long microsecondsOf(const timeval& time)
{
    return static_cast<long long>(time.tv_sec) * kMicrosecondsPerSecond + time.tv_usec;
}

long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * kMicrosecondsPerSecond + now.tv_nsec / kNanosecondsPerMicrosecond;
}

// What the ended child read, while it is still there to ask: it has ended but
// is not yet waited for, so its /proc entry holds its whole count.
long long bytesRead(pid_t child)
{
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) == -1) {
        if (errno != EINTR) {
            return -1;
        }
    }
    const std::string path = "/proc/" + std::to_string(child) + "/io";
    std::FILE* io = std::fopen(path.c_str(), "r");
    if (io == nullptr) {
        return -1;
    }
    long long bytes = -1;
    if (std::fscanf(io, "rchar: %lld", &bytes) != 1) {
        bytes = -1;
    }
    std::fclose(io);
    return bytes;
}

bool writeReport(const char* path, int status, const rusage& usage, long long wallMicroseconds, long long readBytes)
{
    std::FILE* report = std::fopen(path, "w");
    if (report == nullptr) {
        std::perror(path);
        return false;
    }
    int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::fprintf(report,
                 "exit_status=%d signal=%d user_us=%lld sys_us=%lld maxrss_kib=%ld wall_us=%lld read_bytes=%lld\n",
                 exitStatus, signal, microsecondsOf(usage.ru_utime), microsecondsOf(usage.ru_stime), usage.ru_maxrss,
                 wallMicroseconds, readBytes);
    return std::fclose(report) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: bench-rusage REPORT PROGRAM [ARGUMENTS...]\n", stderr);
        return kExitUsage;
    }
    long long start = monotonicMicroseconds();
    pid_t child = fork();
    if (child == -1) {
        std::perror("fork");
        return kExitFailure;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(kExitExecFailed);
    }
    const long long readBytes = bytesRead(child);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) == -1) {
        if (errno != EINTR) {
            std::perror("wait4");
            return kExitFailure;
        }
    }
    long long wall = monotonicMicroseconds() - start;
    return writeReport(argv[1], status, usage, wall, readBytes) ? 0 : kExitFailure;
}
