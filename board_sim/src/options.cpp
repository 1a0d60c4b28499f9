#include "options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <string_view>
#include <type_traits>

namespace board_sim {

const char kUsage[] =
    "Usage: board-sim [--link PATH] [--hex BYTES | --file FILE | [--rate N] [--count N] [--seed N] [--decimals D]]\n"
    "Play the temperature board on a new pseudo-terminal. The first line printed is\n"
    "the device to open (for the monitor: COM1_DEVICE=<device>).\n"
    "\n"
    "  --link PATH   also make PATH a symbolic link to the device (removed at exit)\n"
    "  --hex BYTES   send these bytes, two hex digits each: \"EB 40 2A\" or EB402A\n"
    "  --file FILE   send the bytes of FILE as they are (at most 256 MiB)\n"
    "  --rate N      generated readings per second, 0.01 to 1000000, or 0: as fast as\n"
    "                possible (default 4)\n"
    "  --count N     stop after N generated readings, 0 to 1000000000000 (default:\n"
    "                until interrupted)\n"
    "  --seed N      seed of the generated readings, 0 to 4294967295 (default 1)\n"
    "  --decimals D  decimal places of the generated temperatures: 0, 1 or 2\n"
    "                (default 2), or cycle: 2, 2, 1, 2, 2, 1, 2, 0 in turn\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Numbers are plain decimals (digits, and for --rate a point and more digits).\n"
    "Given bytes or a counted run end with a hang-up, once every byte has been read.\n"
    "SIGINT, SIGTERM and SIGHUP stop it; the link is removed at every exit while it\n"
    "still leads to this board's device.\n"
    "Exit status: 0 the board ran to its end or was stopped, 1 it could not run\n"
    "(a file unreadable, no link, the line failed), 2 wrong usage.\n";

using tool_arguments::UsageError;

namespace {

constexpr int kHexBase = 16;
constexpr double kLowestRate = 0.01;
constexpr double kHighestRate = 1'000'000;
constexpr std::uint64_t kHighestCount = 1'000'000'000'000;
// Three places would not fit 20 degrees in the word's 14 bits.
constexpr unsigned kMostDecimalPlaces = 2;
constexpr std::string_view kDecimalPlacesInTurn = "cycle";
// Given bytes (--hex or --file) and generated readings (--rate, --count,
// --seed, --decimals) are two different boards: one run plays one of them, so
// mixing them is refused rather than half of it ignored.
constexpr std::string_view kGivenBytesOptions[] = {"--hex", "--file"};

bool isGivenBytesOption(std::string_view name)
{
    return std::find(std::begin(kGivenBytesOptions), std::end(kGivenBytesOptions), name) !=
           std::end(kGivenBytesOptions);
}

bool isByteSeparator(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == ',';
}

// Each byte is two hex digits written together ("EB 40 2A", "EB402A"); what
// separates bytes may come only between them, so "1 2 3 4" is refused
// rather than read as 12 34.
std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isByteSeparator(text[i])) {
            ++i;
            continue;
        }
        std::uint8_t byte = 0;
        const char* pair = text.data() + i;
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
            return std::nullopt;
        }
        std::from_chars(pair, pair + 2, byte, kHexBase);
        bytes.push_back(byte);
        i += 2;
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
bool isPlainDecimal(std::string_view text, bool fractionAllowed)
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
std::optional<Number> parseDecimal(std::string_view text, Number lowest, Number highest)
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
std::optional<double> parseRate(std::string_view text)
{
    std::optional<double> rate = parseDecimal(text, 0.0, kHighestRate);
    if (rate && *rate != 0 && *rate < kLowestRate) {
        return std::nullopt;
    }
    return rate;
}

std::optional<DecimalPlaces> parseDecimalPlaces(std::string_view text)
{
    if (text == kDecimalPlacesInTurn) {
        return DecimalPlaces{true, 0};
    }
    const std::optional<unsigned> count = parseDecimal(text, 0U, kMostDecimalPlaces);
    if (!count) {
        return std::nullopt;
    }
    return DecimalPlaces{false, *count};
}

// What a wrong value is refused with: the option, what it takes, the value.
template <typename Value>
Value validOrRefused(const std::optional<Value>& value, std::string_view refusal, std::string_view text)
{
    if (!value) {
        throw UsageError(std::string(refusal) + std::string(text));
    }
    return *value;
}

// Which of the two boards the options given so far ask for, so that the
// first option of the other board is refused, naming both.
class BoardKind {
public:
    // Notes `name`; throws when it is of the other board than one given before.
    void note(std::string_view name)
    {
        const bool givenBytes = isGivenBytesOption(name);
        if (givenBytes && !bytesOption_.empty()) {
            throw UsageError(std::string(name) + ": cannot be given with " + bytesOption_);
        }
        if (givenBytes && !generatorOption_.empty()) {
            throw UsageError(generatorOption_ + ": is for generated readings, not with " + std::string(name));
        }
        if (!givenBytes && !bytesOption_.empty()) {
            throw UsageError(std::string(name) + ": is for generated readings, not with " + bytesOption_);
        }
        if (givenBytes) {
            bytesOption_ = std::string(name);
        } else if (generatorOption_.empty()) {
            generatorOption_ = std::string(name);
        }
    }

private:
    std::string bytesOption_;      // the --hex or --file given, if any
    std::string generatorOption_;  // the first generator option given, if any
};

}  // namespace

Options parseOptions(int count, const char* const* arguments)
{
    Options options;
    BoardKind kind;
    // Each option's value is taken where it stands, so that the first thing
    // wrong is the one said.
    auto option = [&kind](std::string_view name, auto take) {
        return tool_arguments::ValueOption{name, [&kind, name, take](std::string_view value) {
                                               kind.note(name);
                                               take(value);
                                           }};
    };
    const tool_arguments::Arguments given = tool_arguments::parseArguments(
        count, arguments,
        {
            {"--link", [&options](std::string_view value) { options.linkPath = std::string(value); }},
            option("--hex",
                   [&options](std::string_view value) {
                       options.bytes =
                           validOrRefused(parseHex(value), "--hex: not hex bytes, two digits each: ", value);
                   }),
            option("--file", [&options](std::string_view value) { options.bytesFile = std::string(value); }),
            option("--rate",
                   [&options](std::string_view value) {
                       options.readingsPerSecond = validOrRefused(
                           parseRate(value),
                           "--rate: not 0 or a number of readings per second from 0.01 to 1000000: ", value);
                   }),
            option("--count",
                   [&options](std::string_view value) {
                       options.count = validOrRefused(parseDecimal<std::uint64_t>(value, 0, kHighestCount),
                                                      "--count: not a whole number from 0 to 1000000000000: ", value);
                   }),
            option("--seed",
                   [&options](std::string_view value) {
                       options.seed = validOrRefused(
                           parseDecimal<std::uint32_t>(value, 0, std::numeric_limits<std::uint32_t>::max()),
                           "--seed: not a whole number from 0 to 4294967295: ", value);
                   }),
            option("--decimals",
                   [&options](std::string_view value) {
                       options.decimalPlaces =
                           validOrRefused(parseDecimalPlaces(value), "--decimals: not 0, 1, 2 or cycle: ", value);
                   }),
        });
    if (!given.files.empty()) {
        throw UsageError(given.files.front() + ": not an option (a file to send is given with --file)");
    }
    options.showHelp = given.showHelp;
    options.showVersion = given.showVersion;
    return options;
}

}  // namespace board_sim
