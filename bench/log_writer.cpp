// bench-log-writer: writes a long log in the monitor's format, fast, for the
// log tools' benchmarks (a week at the line rate is 2.3 billion readings).
//
//   bench-log-writer READINGS [--seed N] [--crlf] [--spike-at K] > LOG
//
// The temperature drifts between 15 and 35 degrees in steps of up to 0.07,
// the value counts up by 7, and reading K (1 for the first; default none) is a
// one-reading spike to 99.99. The same arguments always give the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
constexpr std::int32_t kStartHundredths = 2500;
constexpr std::int32_t kLowestHundredths = 1500;
constexpr std::int32_t kHighestHundredths = 3500;
constexpr std::int32_t kLargestStep = 7;
constexpr std::int32_t kSpikeHundredths = 9999;
constexpr std::int32_t kValueStep = 7;
constexpr std::int32_t kValues = 256;
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
// "16383.00\r\n255\r\n" and then some.
constexpr std::size_t kMostReadingBytes = 32;

struct Arguments {
    std::uint64_t readings = 0;
    std::uint64_t seed = 1;
    std::uint64_t spikeAt = 0;
    bool crlf = false;
};

bool parseNumber(const char* text, std::uint64_t& number)
{
    char* end = nullptr;
    number = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

bool parseArguments(int argc, char** argv, Arguments& arguments)
{
    if (argc < 2 || !parseNumber(argv[1], arguments.readings)) {
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--crlf") {
            arguments.crlf = true;
        } else if (option == "--seed" && i + 1 < argc) {
            if (!parseNumber(argv[++i], arguments.seed)) {
                return false;
            }
        } else if (option == "--spike-at" && i + 1 < argc) {
            if (!parseNumber(argv[++i], arguments.spikeAt)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

char* appendLineEnd(char* out, bool crlf)
{
    if (crlf) {
        *out++ = '\r';
    }
    *out++ = '\n';
    return out;
}

char* appendDigits(char* out, std::int32_t number)
{
    char digits[kMostReadingBytes];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

// "23.50" and "  7", as the monitor writes them (by hand: printf would take
// longer than the disk for a week's log).
char* appendReading(char* out, std::int32_t hundredths, std::int32_t value, bool crlf)
{
    out = appendDigits(out, hundredths / 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + hundredths % 100 / 10);
    *out++ = static_cast<char>('0' + hundredths % 10);
    out = appendLineEnd(out, crlf);
    *out++ = value >= 100 ? static_cast<char>('0' + value / 100) : ' ';
    *out++ = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
    *out++ = static_cast<char>('0' + value % 10);
    return appendLineEnd(out, crlf);
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fputs("usage: bench-log-writer READINGS [--seed N] [--crlf] [--spike-at K] > LOG\n", stderr);
        return kExitUsage;
    }
    std::mt19937_64 random(arguments.seed);
    std::uniform_int_distribution<std::int32_t> step(-kLargestStep, kLargestStep);
    std::vector<char> buffer(kBufferBytes + kMostReadingBytes * 2);
    char* out = buffer.data();
    std::int32_t hundredths = kStartHundredths;
    for (std::uint64_t reading = 1; reading <= arguments.readings; ++reading) {
        hundredths = std::min(kHighestHundredths, std::max(kLowestHundredths, hundredths + step(random)));
        const std::int32_t shown = reading == arguments.spikeAt ? kSpikeHundredths : hundredths;
        const auto value = static_cast<std::int32_t>((reading * kValueStep) % kValues);
        out = appendReading(out, shown, value, arguments.crlf);
        if (static_cast<std::size_t>(out - buffer.data()) >= kBufferBytes) {
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(out - buffer.data()), stdout) !=
                static_cast<std::size_t>(out - buffer.data())) {
                return kExitFailure;
            }
            out = buffer.data();
        }
    }
    const auto left = static_cast<std::size_t>(out - buffer.data());
    return std::fwrite(buffer.data(), 1, left, stdout) == left && std::fflush(stdout) == 0 ? 0 : kExitFailure;
}
