#include "command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

const char kUsage[] = "Usage: log-view [options] [LOG]\n"
                      "Follow a temperature log written by the monitor and serve a live chart of it.\n"
                      "\n"
                      "  LOG          the log to follow (default: log_fac.txt); it may appear later\n"
                      "  --port N     the port to serve on (default: 8740; 0 picks a free one)\n"
                      "  --bind ADDR  the address to serve on (default: 127.0.0.1, this machine only)\n"
                      "  -h, --help   show this help and exit\n"
                      "  --version    show the version and exit\n"
                      "\n"
                      "The first line printed is the page's address. Ctrl+C stops it.\n"
                      "Exit status: 0 stopped, 1 could not serve (the port taken), 2 wrong usage.\n";

namespace {

constexpr unsigned kMaxPort = 65535;

bool isOption(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

std::uint16_t portNumber(std::string_view text)
{
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > kMaxPort) {
        throw UsageError("--port takes a number from 0 to 65535, not \"" + std::string(text) + "\"");
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

Options parseCommandLine(int count, const char* const* arguments)
{
    Options options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument = arguments[i];
        const bool hasValue = i + 1 < count;
        if (optionsEnded || !isOption(argument)) {
            files.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.showHelp = true;
        } else if (argument == "--version") {
            options.showVersion = true;
        } else if ((argument == "--port" || argument == "--bind") && !hasValue) {
            throw UsageError(std::string(argument) + " needs a value");
        } else if (argument == "--port") {
            options.port = portNumber(arguments[++i]);
        } else if (argument == "--bind") {
            options.bindAddress = arguments[++i];
        } else {
            throw UsageError("unknown option " + std::string(argument));
        }
    }
    if (files.size() > 1) {
        throw UsageError("only one log can be followed");
    }
    if (!files.empty()) {
        options.logPath = files[0];
    }
    return options;
}
