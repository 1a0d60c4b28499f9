/*
 * Looks up what precedes the first `=` of each argument, so `--exe=a=b` stores "a=b". An argument
 * without `=` counts as unknown, and values stored before a bad argument stay stored.
 */
#include "test_support/test_arguments.h"

#include <cstdio>

bool takeOptions(int argc, const char* const* argv, const std::map<std::string, std::string*>& values)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const auto found = equals == std::string::npos ? values.end() : values.find(argument.substr(0, equals));
        if (found == values.end()) {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return false;
        }
        *found->second = argument.substr(equals + 1);
    }
    return true;
}
