/*
 * Turns the arguments into Options, beginning with the defaults set in that struct.
 * parseArguments() gets one small function per option, which checks the value where needed and
 * stores it; the log's name and the help and version flags are then taken from what it returns. A
 * value that fails a check here ends in a UsageError saying what was wrong, so no half-filled
 * Options is returned.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace log_view {

const char kUsage[] = "Usage: log-view [options] [LOG]\n"
                      "Follow a temperature log written by the monitor and serve a live chart of it.\n"
                      "\n"
                      "  LOG          the log to follow (default: log_fac.txt); it may appear later\n"
                      "  --port N     the port to serve on (default: 8740; 0 picks a free one)\n"
                      "  --bind ADDR  the address to serve on (default: 127.0.0.1, this machine only;\n"
                      "               0.0.0.0 or :: for every address this machine has)\n"
                      "  --allow-host NAME\n"
                      "               a name of this machine's that clients use (a DNS alias), besides\n"
                      "               its host name; may be given more than once\n"
                      "  --token-file FILE\n"
                      "               the login's token: FILE's first line (readable by its owner only),\n"
                      "               in place of a new random one at each start\n"
                      "  --trusted-proxy ADDR\n"
                      "               the address of the proxy in front (nginx with TLS), whose\n"
                      "               X-Forwarded-For, -Host and -Proto are believed\n"
                      "  -h, --help   show this help and exit\n"
                      "  --version    show the version and exit\n"
                      "  --           what follows is LOG, even if it begins with -\n"
                      "\n"
                      "Bound beyond loopback, with --token-file or with --trusted-proxy, every client\n"
                      "must give the token: the page's address carries it once, and scripts send\n"
                      "\"Authorization: Bearer TOKEN\".\n"
                      "The first line printed is the page's address (with a random token, that too).\n"
                      "Ctrl+C stops it.\n"
                      "Exit status: 0 stopped, 1 could not serve (the port taken, the token file refused),\n"
                      "2 wrong usage.\n";

namespace {

constexpr unsigned kMaxPort = 65535;

std::uint16_t portNumber(std::string_view text)
{
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be digits: "80x" stops before its end, "-1" fails because an unsigned
    // takes no sign, and 65536 parses but is over the limit. The limit also makes the narrowing
    // cast below lossless.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > kMaxPort) {
        throw UsageError("--port: not a number from 0 to 65535: " + std::string(text));
    }
    return static_cast<std::uint16_t>(port);
}

// For options whose empty string in Options means not given: an empty value, as from an unset
// shell variable, would otherwise pass silently for the option left out.
std::string nonEmpty(std::string_view option, std::string_view value)
{
    if (value.empty()) {
        throw UsageError(std::string(option) + ": empty");
    }
    return std::string(value);
}

// A name as a Host header carries it, without a port: letters, digits, '-'
// and '.', or an IPv6 address in its brackets.
std::string hostName(std::string_view value)
{
    // The cast is needed because isalnum() is undefined for a negative char, which a byte over 127
    // is where char is signed.
    const auto fit = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == ':' || c == '[' ||
               c == ']';
    };
    // Colons pass only inside brackets: "[::1]" is taken, while "::1", "lab-3:8740" and
    // "[::1]:8740" are refused, the last because it does not end in a bracket.
    const bool bracketed = !value.empty() && value.front() == '[' && value.back() == ']';
    const bool colonOutside = !bracketed && value.find(':') != std::string_view::npos;  // a port, or IPv6 bare
    // No name begins with a dash or a dot ("--port" is an option forgotten after it).
    if (value.empty() || value.front() == '-' || value.front() == '.' ||
        !std::all_of(value.begin(), value.end(), fit) || colonOutside) {
        throw UsageError("--allow-host: not a host name such as lab-3.example.org (without a port): " +
                         std::string(value));
    }
    return std::string(value);
}

}  // namespace

Options parseCommandLine(int count, const char* const* arguments)
{
    Options options;
    // The functions write into `options` by reference, so it has to exist before the call. The
    // bind address is stored as it stands, with no check here.
    const tool_arguments::Arguments given = tool_arguments::parseArguments(
        count, arguments,
        {{"--port", [&options](std::string_view value) { options.port = portNumber(value); }},
         {"--bind", [&options](std::string_view value) { options.bindAddress = std::string(value); }},
         {"--allow-host", [&options](std::string_view value) { options.allowedHosts.push_back(hostName(value)); },
          true},
         {"--token-file", [&options](std::string_view value) { options.tokenFile = nonEmpty("--token-file", value); }},
         {"--trusted-proxy",
          [&options](std::string_view value) { options.trustedProxy = nonEmpty("--trusted-proxy", value); }}});
    if (given.files.size() > 1) {
        throw UsageError(given.files[1] + ": only one log can be followed");
    }
    if (!given.files.empty()) {
        // No name at all keeps the default log; a name given as "" is an error rather than that
        // default.
        if (given.files[0].empty()) {
            throw UsageError("the log's name is empty");
        }
        options.logPath = given.files[0];
    }
    options.showHelp = given.showHelp;
    options.showVersion = given.showVersion;
    return options;
}

}  // namespace log_view
