#include "command_line.h"

#include <charconv>
#include <string_view>

const char kUsage[] = "Usage: log-view [options] [LOG]\n"
                      "Follow a temperature log written by the monitor and serve a live chart of it.\n"
                      "\n"
                      "  LOG          the log to follow (default: log_fac.txt); it may appear later\n"
                      "  --port N     the port to serve on (default: 8740; 0 picks a free one)\n"
                      "  --bind ADDR  the address to serve on (default: 127.0.0.1, this machine only)\n"
                      "  -h, --help   show this help and exit\n"
                      "  --version    show the version and exit\n"
                      "  --           what follows is LOG, even if it begins with -\n"
                      "\n"
                      "The first line printed is the page's address. Ctrl+C stops it.\n"
                      "Exit status: 0 stopped, 1 could not serve (the port taken), 2 wrong usage.\n";

namespace {

constexpr unsigned kMaxPort = 65535;

std::uint16_t portNumber(std::string_view text)
{
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > kMaxPort) {
        throw UsageError("--port: not a number from 0 to 65535: " + std::string(text));
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

Options parseCommandLine(int count, const char* const* arguments)
{
    Options options;
    const tool_arguments::Arguments given = tool_arguments::parseArguments(
        count, arguments,
        {{"--port", [&options](std::string_view value) { options.port = portNumber(value); }},
         {"--bind", [&options](std::string_view value) { options.bindAddress = std::string(value); }}});
    if (given.files.size() > 1) {
        throw UsageError(given.files[1] + ": only one log can be followed");
    }
    if (!given.files.empty()) {
        if (given.files[0].empty()) {
            throw UsageError("the log's name is empty");
        }
        options.logPath = given.files[0];
    }
    options.showHelp = given.showHelp;
    options.showVersion = given.showVersion;
    return options;
}
