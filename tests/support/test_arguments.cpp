/*
 * Compares from the start of the argument, `=` included, and leaves `value` untouched on a
 * mismatch.
 */
#include "test_arguments.h"

bool takeOption(const std::string& argument, const std::string& name, std::string& value)
{
    const std::string prefix = name + "=";
    if (argument.rfind(prefix, 0) != 0) {
        return false;
    }
    value = argument.substr(prefix.size());
    return true;
}
