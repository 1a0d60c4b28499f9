#include "options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <set>
#include <type_traits>
#include <unistd.h>

const char kUsage[] = "Usage: board-sim [--link PATH] [--hex BYTES | --file FILE | [--rate N] [--count N] [--seed N]]\n"
                      "\n"
                      "Plays the temperature board on a new pseudo-terminal. The first line printed\n"
                      "is the device to open (for the monitor: COM1_DEVICE=<device>).\n"
                      "\n"
                      "  --link PATH   also make PATH a symbolic link to the device (removed at exit)\n"
                      "  --hex BYTES   send these bytes, two hex digits each: \"EB 40 2A\" or EB402A\n"
                      "  --file FILE   send the bytes of FILE as they are (at most 256 MiB)\n"
                      "  --rate N      generated readings per second, 0.01 to 1000000, or 0: as fast as\n"
                      "                possible (default 4)\n"
                      "  --count N     stop after N generated readings, 0 to 1000000000000 (default:\n"
                      "                until interrupted)\n"
                      "  --seed N      seed of the generated readings, 0 to 4294967295 (default 1)\n"
                      "  -h, --help    show this text\n"
                      "  --version     show the version\n"
                      "\n"
                      "Numbers are plain decimals (digits, and for --rate a point and more digits).\n"
                      "Given bytes or a counted run end with a hang-up, once every byte has been read.\n"
                      "SIGINT, SIGTERM and SIGHUP stop it; the link is removed at every exit while it\n"
                      "still leads to this board's device.\n";

using tool_arguments::UsageError;

namespace {

constexpr int kHexBase = 16;
constexpr double kLowestRate = 0.01;
constexpr double kHighestRate = 1'000'000;
constexpr std::uint64_t kHighestCount = 1'000'000'000'000;
// Every option takes a value. Given bytes (--hex or --file) and generated
// readings (--rate, --count, --seed) are two different boards: one run plays
// one of them, so mixing them is refused rather than half of it ignored.
constexpr const char* kGivenBytesOptions[] = {"--hex", "--file"};
constexpr const char* kGeneratorOptions[] = {"--rate", "--count", "--seed"};
constexpr const char* kOtherOptions[] = {"--link"};

bool isOneOf(const std::string& name, const char* const* first, const char* const* last)
{
    return std::find(first, last, name) != last;
}

bool isGivenBytesOption(const std::string& name)
{
    return isOneOf(name, std::begin(kGivenBytesOptions), std::end(kGivenBytesOptions));
}

bool isGeneratorOption(const std::string& name)
{
    return isOneOf(name, std::begin(kGeneratorOptions), std::end(kGeneratorOptions));
}

bool isKnownOption(const std::string& name)
{
    return isGivenBytesOption(name) || isGeneratorOption(name) ||
           isOneOf(name, std::begin(kOtherOptions), std::end(kOtherOptions));
}

bool isByteSeparator(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == ',';
}

// Each byte is two hex digits written together ("EB 40 2A", "EB402A"); what
// separates bytes may come only between them, so "1 2 3 4" is refused
// rather than read as 12 34.
std::optional<std::vector<std::uint8_t>> parseHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isByteSeparator(text[i])) {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, kHexBase)));
        i += 2;
    }
    return bytes;
}

// A readings file is held whole before it is sent; anything larger is taken
// for a mistake (a device such as /dev/zero, say) rather than filling memory.
constexpr std::size_t kMostFileBytes = std::size_t{256} << 20;
constexpr std::size_t kFileChunkBytes = 65536;

std::string cannotRead(const std::string& path, int errorNumber)
{
    return "--file: cannot read " + path + ": " + std::strerror(errorNumber);
}

ssize_t readRetrying(int fd, std::uint8_t* buffer, std::size_t size)
{
    ssize_t count = 0;
    while ((count = read(fd, buffer, size)) < 0 && errno == EINTR) {
    }
    return count;
}

// The bytes of the file at `path` (a pipe or a device will do); throws when
// it cannot be read whole (a folder, an I/O error).
std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd == -1) {
        throw UsageError(cannotRead(path, errno));
    }
    std::string error;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[kFileChunkBytes];
    ssize_t count = 0;
    while (error.empty() && (count = readRetrying(fd, chunk, sizeof chunk)) > 0) {
        if (bytes.size() + static_cast<std::size_t>(count) > kMostFileBytes) {
            error = "--file: " + path + " holds more than " + std::to_string(kMostFileBytes >> 20) + " MiB";
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    if (count < 0) {
        error = cannotRead(path, errno);
    }
    close(fd);
    if (!error.empty()) {
        throw UsageError(error);
    }
    return bytes;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits, then at most a point with more digits: "4", "0.25". No sign, no
// spaces, no exponent, no hex, no "nan" or "inf", so that what is given is
// exactly what is meant.
bool isPlainDecimal(const std::string& text, bool fractionAllowed)
{
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    if (i < text.size() && text[i] == '.' && fractionAllowed) {
        std::size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        if (i == fractionStart) {
            return false;
        }
    }
    return i == text.size();
}

template <typename Number>
std::optional<Number> parseDecimal(const std::string& text, Number lowest, Number highest)
{
    if (!isPlainDecimal(text, std::is_floating_point_v<Number>)) {
        return std::nullopt;
    }
    Number value{};
    std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < lowest || value > highest) {
        return std::nullopt;  // out of range, overflow included
    }
    return value;
}

// 0 means as fast as the line takes them; any other rate is a reading at
// least every 100 seconds and at most a million a second.
std::optional<double> parseRate(const std::string& text)
{
    std::optional<double> rate = parseDecimal(text, 0.0, kHighestRate);
    if (rate && *rate != 0 && *rate < kLowestRate) {
        return std::nullopt;
    }
    return rate;
}

// What a wrong value is refused with: the option, what it takes, the value.
template <typename Value>
Value validOrRefused(const std::optional<Value>& value, const std::string& refusal)
{
    if (!value) {
        throw UsageError(refusal);
    }
    return *value;
}

// Applies one option with its value; throws when the value is wrong.
void applyOption(Options& options, const std::string& name, const std::string& value)
{
    if (name == "--link") {
        options.linkPath = value;
    } else if (name == "--hex") {
        options.bytes = validOrRefused(parseHex(value), "--hex: not hex bytes, two digits each: " + value);
    } else if (name == "--file") {
        options.bytes = readFileBytes(value);
    } else if (name == "--rate") {
        options.readingsPerSecond = validOrRefused(
            parseRate(value), "--rate: not 0 or a number of readings per second from 0.01 to 1000000: " + value);
    } else if (name == "--count") {
        options.count = validOrRefused(parseDecimal<std::uint64_t>(value, 0, kHighestCount),
                                       "--count: not a whole number from 0 to 1000000000000: " + value);
    } else if (name == "--seed") {
        options.seed = validOrRefused(parseDecimal<std::uint32_t>(value, 0, std::numeric_limits<std::uint32_t>::max()),
                                      "--seed: not a whole number from 0 to 4294967295: " + value);
    } else {
        throw UsageError("unknown option: " + name);
    }
}

// Notes `name` as the run's source of bytes or as a generator option; throws
// when it clashes with one given before it.
void fitEarlierOptions(const std::string& name, std::string& bytesOption, std::string& generatorOption)
{
    if (isGivenBytesOption(name)) {
        if (!bytesOption.empty()) {
            throw UsageError(name + " cannot be given with " + bytesOption);
        }
        if (!generatorOption.empty()) {
            throw UsageError(generatorOption + " is for generated readings, not with " + name);
        }
        bytesOption = name;
    } else if (isGeneratorOption(name)) {
        if (!bytesOption.empty()) {
            throw UsageError(name + " is for generated readings, not with " + bytesOption);
        }
        if (generatorOption.empty()) {
            generatorOption = name;
        }
    }
}

}  // namespace

Options parseOptions(int argc, char** argv)
{
    Options options;
    std::string bytesOption;      // the --hex or --file given, if any
    std::string generatorOption;  // the first of --rate, --count, --seed given
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "-h" || name == "--help") {
            options.showHelp = true;
            return options;
        }
        if (name == "--version") {
            options.showVersion = true;
            return options;
        }
        if (name.rfind("--", 0) != 0 || name == "--") {
            throw UsageError("unexpected argument: " + name);
        }
        if (!isKnownOption(name)) {
            throw UsageError("unknown option: " + name);
        }
        // A second --hex or --rate would silently undo the first.
        if (!given.insert(name).second) {
            throw UsageError(name + " is given twice");
        }
        fitEarlierOptions(name, bytesOption, generatorOption);
        if (i + 1 >= argc) {
            throw UsageError(name + " needs a value");
        }
        applyOption(options, name, argv[++i]);
    }
    return options;
}
