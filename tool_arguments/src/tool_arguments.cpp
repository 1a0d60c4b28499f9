#include "tool_arguments/tool_arguments.h"

#include <algorithm>

namespace tool_arguments {

namespace {

// A lone "-" counts as a file name.
bool isOption(std::string_view argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

const ValueOption& valueOption(const std::vector<ValueOption>& valueOptions, std::string_view name)
{
    const auto found = std::find_if(valueOptions.begin(), valueOptions.end(),
                                    [name](const ValueOption& option) { return option.name == name; });
    if (found == valueOptions.end()) {
        throw UsageError(std::string(name) + ": unknown option");
    }
    return *found;
}

}  // namespace

Arguments parseArguments(int count, const char* const* arguments, const std::vector<ValueOption>& valueOptions)
{
    Arguments given;
    std::vector<std::string_view> valuesGiven;
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || !isOption(argument)) {
            given.files.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            given.showHelp = true;
        } else if (argument == "--version") {
            given.showVersion = true;
        } else {
            const ValueOption& option = valueOption(valueOptions, argument);
            // A second value would silently undo the first.
            if (!option.repeatable &&
                std::find(valuesGiven.begin(), valuesGiven.end(), option.name) != valuesGiven.end()) {
                throw UsageError(std::string(argument) + ": given twice");
            }
            valuesGiven.push_back(option.name);
            if (i + 1 == count) {
                throw UsageError(std::string(argument) + ": needs a value");
            }
            option.take(arguments[++i]);
        }
    }
    return given;
}

}  // namespace tool_arguments
