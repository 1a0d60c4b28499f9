// The one main every tool has around its own work: its arguments taken in
// UTF-8, its help and version, and every failure said one way, as
// "program: what: why", with the status a script can tell apart:
// 0 done, 1 failed, 2 wrong usage.
#pragma once

#include <functional>

namespace tool_arguments {

// What a tool says of itself.
struct Program {
    const char* name;     // "log-plot": the first word of every message
    const char* usage;    // the help, also shown after a wrong usage
    const char* version;  // shown after the name by --version
};

// What a command line asked for besides the tool's work.
struct Asked {
    bool help = false;
    bool version = false;
};

// Reads the arguments (argv without the program name, in UTF-8) with `read`,
// then does what they ask: the help (which wins over the version), the
// version, or `work`. A UsageError from `read` or `work` is shown as
// "program: message", an empty line and the usage on standard error, status 2;
// any other exception as "program: message", status 1; else the status is 0.
int toolMain(const Program& program, int argc, char* argv[],
             const std::function<Asked(int count, const char* const* arguments)>& read,
             const std::function<void()>& work);

// The same for a tool whose command line reads into `Options` (with its
// showHelp and showVersion) and whose work takes them.
template <typename Options>
int toolMain(const Program& program, int argc, char* argv[],
             Options (*parseCommandLine)(int count, const char* const* arguments), void (*work)(const Options&))
{
    Options options;
    return toolMain(
        program, argc, argv,
        [&options, parseCommandLine](int count, const char* const* arguments) {
            options = parseCommandLine(count, arguments);
            return Asked{options.showHelp, options.showVersion};
        },
        [&options, work] { work(options); });
}

}  // namespace tool_arguments
