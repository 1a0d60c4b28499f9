// log-view's command line: any arguments are either refused as wrong usage
// or give a log, a port, an address, the names added, a token file and a
// proxy that the same command line, written plainly (each option once, each
// name added in order, then "--" and the log), gives again.
//
// Input: the arguments, each ended by a NUL byte.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_support.h"

namespace {

using log_view::Options;
using log_view::parseCommandLine;
using log_view::UsageError;

constexpr unsigned kMaxPort = 65535;

Options parse(const std::vector<std::string>& arguments)
{
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    return parseCommandLine(static_cast<int>(pointers.size()), pointers.data());
}

// Every --port value taken (before any "--") is a plain number within range.
void checkPorts(const std::vector<std::string>& arguments)
{
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    for (auto at = arguments.begin(); at != end && at + 1 != end; ++at) {
        if (*at == "--bind" || *at == "--allow-host" || *at == "--token-file" || *at == "--trusted-proxy") {
            ++at;  // its value, whatever it looks like
        } else if (*at == "--port") {
            ++at;
            unsigned port = 0;
            const auto [stop, error] = std::from_chars(at->data(), at->data() + at->size(), port);
            fuzz::require(!at->empty() && error == std::errc() && stop == at->data() + at->size() && port <= kMaxPort &&
                              std::all_of(at->begin(), at->end(), [](char c) { return c >= '0' && c <= '9'; }),
                          "--port took " + *at);
        }
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments = fuzz::argumentsOf(fuzz::asText(data, size));
    Options options;
    try {
        options = parse(arguments);
    } catch (const UsageError& error) {
        fuzz::require(std::string(error.what()).size() > 0, "a usage error that says nothing");
        return 0;
    }
    checkPorts(arguments);
    std::vector<std::string> written = {"--port", std::to_string(options.port), "--bind", options.bindAddress};
    for (const std::string& host : options.allowedHosts) {
        written.insert(written.end(), {"--allow-host", host});
    }
    if (!options.tokenFile.empty()) {
        written.insert(written.end(), {"--token-file", options.tokenFile});
    }
    if (!options.trustedProxy.empty()) {
        written.insert(written.end(), {"--trusted-proxy", options.trustedProxy});
    }
    written.insert(written.end(), {"--", options.logPath});
    const Options plain = parse(written);
    fuzz::require(plain.port == options.port && plain.bindAddress == options.bindAddress &&
                      plain.allowedHosts == options.allowedHosts && plain.tokenFile == options.tokenFile &&
                      plain.trustedProxy == options.trustedProxy && plain.logPath == options.logPath &&
                      !plain.showHelp && !plain.showVersion,
                  "the options read do not read back the same");
    return 0;
}
