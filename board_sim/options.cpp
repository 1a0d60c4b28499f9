/*
 * Turns the command line into an Options value, or into nullopt with a message in the caller's
 * error string. parseOptions walks the arguments and pairs each option with the argument after it;
 * applyOption converts that value through parseHex, readFileBytes or parseNumber and stores it.
 * The converters report failure only as nullopt, and applyOption words the message. The first bad
 * argument ends the parse.
 */
#include "options.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <type_traits>

const char kUsage[] = "usage: board-sim [--link PATH] [--hex BYTES | --file FILE | [--rate N] [--count N] [--seed N]]\n"
                      "\n"
                      "Plays the temperature board on a new pseudo-terminal. The first line printed\n"
                      "is the device to open (for the monitor: COM1_DEVICE=<device>).\n"
                      "\n"
                      "  --link PATH   also make PATH a symbolic link to the device (removed at exit)\n"
                      "  --hex BYTES   send these bytes, in hex, e.g. \"EB 40 2A\" or EB402A\n"
                      "  --file FILE   send the bytes of FILE as they are\n"
                      "  --rate N      generated readings per second (default 4; 0: as fast as possible)\n"
                      "  --count N     stop after N generated readings (default: until interrupted)\n"
                      "  --seed N      seed of the generated readings (default 1)\n"
                      "  -h, --help    show this text\n"
                      "  --version     show the version\n"
                      "\n"
                      "Given bytes or a counted run end with a hang-up, once every byte has been read.\n";

namespace {

constexpr int kHexBase = 16;

// Separators are dropped before pairing, so they need not fall between bytes: "EB 40 2A" and
// "EB402A" both become the digits EB402A and then 235, 64, 42. An odd digit count is refused,
// since the last byte would be half given. Text without digits gives an empty list, not a failure.
std::optional<std::vector<std::uint8_t>> parseHex(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        // The cast matters: isxdigit and isspace are undefined for negative char values other than
        // EOF.
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else if (!std::isspace(static_cast<unsigned char>(c)) && c != ',') {
            return std::nullopt;
        }
    }
    if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, kHexBase)));
    }
    return bytes;
}

// Nullopt means the file could not be opened; an empty file gives an empty list.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Number>
std::optional<Number> parseNumber(const std::string& text)
{
    // strtod would read "" as 0 with end on the terminator, and "-0" as a zero that passes value <
    // 0, so both are turned away here.
    if (text.empty() || text[0] == '-') {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // For whole-number types the round trip through Number refuses fractions: 2.5 becomes 2 and
    // differs, while "1e3" passes as 1000.
    if (*end != '\0' || value < 0 || value > static_cast<double>(std::numeric_limits<Number>::max()) ||
        (std::is_integral_v<Number> && value != static_cast<double>(static_cast<Number>(value)))) {
        return std::nullopt;
    }
    return static_cast<Number>(value);
}

// Applies one option with its value; false with `error` set when it is wrong.
bool applyOption(Options& options, const std::string& name, const std::string& value, std::string& error)
{
    if (name == "--link") {
        options.linkPath = value;
    } else if (name == "--hex") {
        // --hex and --file fill the same field, so the later one given wins.
        options.bytes = parseHex(value);
        error = options.bytes ? "" : "--hex: not hex bytes: " + value;
    } else if (name == "--file") {
        options.bytes = readFileBytes(value);
        error = options.bytes ? "" : "--file: cannot read " + value;
    } else if (name == "--rate") {
        std::optional<double> rate = parseNumber<double>(value);
        // The 0 is only a filler on failure; the error text, not the stored value, tells a bad
        // rate from a real 0.
        options.readingsPerSecond = rate.value_or(0);
        error = rate ? "" : "--rate: not a number of readings per second: " + value;
    } else if (name == "--count") {
        options.count = parseNumber<std::uint64_t>(value);
        error = options.count ? "" : "--count: not a whole number: " + value;
    } else if (name == "--seed") {
        std::optional<std::uint32_t> seed = parseNumber<std::uint32_t>(value);
        options.seed = seed.value_or(0);
        error = seed ? "" : "--seed: not a whole number: " + value;
    } else {
        error = "unknown option: " + name;
    }
    // --link leaves error untouched, so it must be empty on entry for that option to succeed.
    return error.empty();
}

}  // namespace

// The caller passes error in empty. Help and version return at once, leaving later arguments
// unchecked.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options options;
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
            error = "unexpected argument: " + name;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value even if it begins with "--".
        if (!applyOption(options, name, argv[++i], error)) {
            return std::nullopt;
        }
    }
    return options;
}
