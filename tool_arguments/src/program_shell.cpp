#include "tool_arguments/program_shell.h"

#include <exception>
#include <iostream>

#include "tool_arguments/program_arguments.h"
#include "tool_arguments/tool_arguments.h"

namespace tool_arguments {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitWrongUsage = 2;

}  // namespace

int toolMain(const Program& program, int argc, char* argv[],
             const std::function<Asked(int count, const char* const* arguments)>& read,
             const std::function<void()>& work)
{
    const ProgramArguments arguments(argc, argv);
    try {
        const Asked asked = read(arguments.count(), arguments.values());
        if (asked.help) {
            std::cout << program.usage;
        } else if (asked.version) {
            std::cout << program.name << ' ' << program.version << '\n';
        } else {
            work();
        }
        return kExitDone;
    } catch (const UsageError& wrongUsage) {
        std::cerr << program.name << ": " << wrongUsage.what() << "\n\n" << program.usage;
        return kExitWrongUsage;
    } catch (const std::exception& failure) {
        // Whatever ends the tool is said here, once, after the work's own
        // objects have cleaned up on the way out (board-sim's link, a
        // chart's temporary file).
        std::cerr << program.name << ": " << failure.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace tool_arguments
