// board-sim's command line: any arguments are either refused with a reason
// or make a board that the same board, written plainly (its bytes as --hex,
// its file, or its generator's numbers), makes again; and --hex takes exactly
// the bytes written as two hex digits each, with separators only between them.
//
// Input: the arguments, each ended by a NUL byte. A --file is only named by
// the command line, never read there.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "options.h"

namespace {

using board_sim::DecimalPlaces;
using board_sim::Options;
using board_sim::parseOptions;

// The options, or nullopt with `error` saying why they are refused.
std::optional<Options> parse(std::vector<std::string> arguments, std::string& error)
{
    std::string program = "board-sim";
    std::vector<char*> argv = fuzz::argvOf(program, arguments);
    try {
        return parseOptions(static_cast<int>(argv.size() - 2), argv.data() + 1);
    } catch (const tool_arguments::UsageError& wrongUsage) {
        error = wrongUsage.what();
        return std::nullopt;
    }
}

// The bytes --hex should take from `text`: the runs between separators
// (white space, commas), each an even number of hex digits, two to a byte.
std::optional<std::vector<std::uint8_t>> hexBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::string run;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool separator =
            i == text.size() || std::isspace(static_cast<unsigned char>(text[i])) != 0 || text[i] == ',';
        if (!separator) {
            if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) {
                return std::nullopt;
            }
            run += text[i];
            continue;
        }
        if (run.size() % 2 != 0) {
            return std::nullopt;
        }
        for (std::size_t at = 0; at < run.size(); at += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(run.substr(at, 2), nullptr, 16)));
        }
        run.clear();
    }
    return bytes;
}

std::string asHex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    return text;
}

std::string plainRate(double rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", rate);
    return text;
}

// The same board in the plainest words.
std::vector<std::string> plainArguments(const Options& options)
{
    std::vector<std::string> arguments;
    if (!options.linkPath.empty()) {
        arguments.insert(arguments.end(), {"--link", options.linkPath});
    }
    if (options.bytes) {
        arguments.insert(arguments.end(), {"--hex", asHex(*options.bytes)});
        return arguments;
    }
    if (options.bytesFile) {
        arguments.insert(arguments.end(), {"--file", *options.bytesFile});
        return arguments;
    }
    const DecimalPlaces& places = options.decimalPlaces;
    arguments.insert(arguments.end(),
                     {"--rate", plainRate(options.readingsPerSecond), "--seed", std::to_string(options.seed),
                      "--decimals", places.inTurn ? std::string("cycle") : std::to_string(places.count)});
    if (options.count) {
        arguments.insert(arguments.end(), {"--count", std::to_string(*options.count)});
    }
    return arguments;
}

// Each option takes the argument after it as its value, whatever it looks like.
void checkHexValues(const std::vector<std::string>& arguments, const std::optional<Options>& options,
                    const std::string& error)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "-h" || arguments[i] == "--help" || arguments[i] == "--version") {
            return;
        }
        if (arguments[i] != "--hex") {
            continue;
        }
        const std::string& value = arguments[i + 1];
        const std::optional<std::vector<std::uint8_t>> expected = hexBytes(value);
        if (options) {
            fuzz::require(expected == options->bytes, "--hex took other bytes from \"" + value + "\"");
        } else if (error == "--hex: not hex bytes, two digits each: " + value) {
            fuzz::require(!expected, "--hex refused good bytes: \"" + value + "\"");
        }
        return;  // a second --hex is refused as given twice
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = fuzz::argumentsOf(fuzz::asText(data, size));
    std::string error;
    const std::optional<Options> options = parse(arguments, error);
    fuzz::require(options.has_value() == error.empty(), "a refusal with no reason, or a reason with no refusal");
    checkHexValues(arguments, options, error);
    if (!options || options->showHelp || options->showVersion) {
        return 0;
    }
    std::string plainError;
    const std::optional<Options> plain = parse(plainArguments(*options), plainError);
    fuzz::require(plain && plain->linkPath == options->linkPath && plain->bytes == options->bytes &&
                      plain->bytesFile == options->bytesFile &&
                      plain->readingsPerSecond == options->readingsPerSecond && plain->count == options->count &&
                      (options->bytes || options->bytesFile ||
                       (plain->seed == options->seed && plain->decimalPlaces == options->decimalPlaces)),
                  "the board read does not read back the same: " + plainError);
    return 0;
}
