// The paths a test program is given on its command line by CMake, as
// `--name=value` arguments after GoogleTest has taken its own.
#pragma once

#include <string>

// When `argument` is `name=...`, stores what follows the `=` in `value`.
bool takeOption(const std::string& argument, const std::string& name, std::string& value);
