// bench-rusage: runs one program and writes what it cost to a report file.
//
//   bench-rusage REPORT PROGRAM [ARGUMENTS...]
//
// The program inherits this process's standard streams, working directory and
// environment. When it has ended, REPORT gets one line of key=value figures:
// exit status (or the signal that ended it), user and system CPU time in
// microseconds, peak resident set in KiB, and wall time in microseconds from
// just before the start to just after the end.
//
// The benchmark measures through this small program rather than from its own
// interpreter because Linux carries the peak resident set of the process that
// forks across exec: a child forked straight from a large parent would report
// the parent's peak as its own.
#include <cerrno>
#include <cstdio>
#include <ctime>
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

bool writeReport(const char* path, int status, const rusage& usage, long long wallMicroseconds)
{
    std::FILE* report = std::fopen(path, "w");
    if (report == nullptr) {
        std::perror(path);
        return false;
    }
    int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::fprintf(report, "exit_status=%d signal=%d user_us=%lld sys_us=%lld maxrss_kib=%ld wall_us=%lld\n", exitStatus,
                 signal, microsecondsOf(usage.ru_utime), microsecondsOf(usage.ru_stime), usage.ru_maxrss,
                 wallMicroseconds);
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
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) == -1) {
        if (errno != EINTR) {
            std::perror("wait4");
            return kExitFailure;
        }
    }
    long long wall = monotonicMicroseconds() - start;
    return writeReport(argv[1], status, usage, wall) ? 0 : kExitFailure;
}
