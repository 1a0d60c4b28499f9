// bench-parse: what reading a log costs per reading in log_reading alone, the
// bytes already in memory: the located-line reader cutting lines, making
// readings of them and saying where each lies, as log-plot and log-view's
// history read do. The log is of readings as the monitor writes them, "\n"
// and "\r\n" ends.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "log_reading/located_line_reader.h"

namespace {

constexpr std::size_t kReadings = 10'000'000;
constexpr std::size_t kBlockBytes = 65536;
constexpr int kRounds = 5;
constexpr int kHighestHundredths = 16383;

// Where each result goes, so that the work cannot be left out.
volatile std::uint64_t checksum = 0;

std::string generatedLog(std::size_t readings, const char* lineEnd)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-7, 7);
    std::string log;
    log.reserve(readings * 11);
    int hundredths = 2500;
    char line[32];
    for (std::size_t i = 0; i < readings; ++i) {
        hundredths = std::clamp(hundredths + step(random), 0, kHighestHundredths);
        const int written = std::snprintf(line, sizeof line, "%d.%02d%s%3d%s", hundredths / 100, hundredths % 100,
                                          lineEnd, static_cast<int>(i * 7 % 256), lineEnd);
        log.append(line, static_cast<std::size_t>(written));
    }
    return log;
}

// One pass over `log` in blocks, as a file is read; returns nanoseconds a reading.
double nanosecondsPerReading(const std::string& log, std::size_t readings)
{
    const auto start = std::chrono::steady_clock::now();
    log_reading::LocatedLineReader reader;
    std::uint64_t sum = 0;
    std::size_t taken = 0;
    const auto onReading = [&](const log_reading::Reading& reading, std::uint64_t place) {
        sum += static_cast<std::uint64_t>(reading.hundredths) + reading.value + place;
        ++taken;
    };
    const auto onProblem = [](const log_reading::LineProblem& /*problem*/) {};
    for (std::size_t at = 0; at < log.size(); at += kBlockBytes) {
        reader.feed(std::string_view(log).substr(at, kBlockBytes), at, onReading, onProblem);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    checksum = sum;
    if (taken != readings) {
        std::fprintf(stderr, "bench-parse: %zu readings taken of %zu\n", taken, readings);
    }
    return spent.count() / static_cast<double>(readings);
}

}  // namespace

int main()
{
    std::printf("%-10s %12s %14s\n", "line ends", "readings", "ns a reading");
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string log = generatedLog(kReadings, lineEnd);
        double best = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double spent = nanosecondsPerReading(log, kReadings);
            best = round == 0 ? spent : std::min(best, spent);
        }
        std::printf("%-10s %12zu %14.2f\n", lineEnd[0] == '\r' ? "CR LF" : "LF", kReadings, best);
    }
    return 0;
}
