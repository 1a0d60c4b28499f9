// The paths a test program is given on its command line by CMake, as
// `--name=value` arguments after GoogleTest has taken its own.
#pragma once

#include <map>
#include <string>

// Stores the value of each `--name=value` argument (argv[1] on) in the string
// that `values` gives for its name. False, having said which on standard
// error, at the first argument that is not one of those names.
bool takeOptions(int argc, const char* const* argv, const std::map<std::string, std::string*>& values);
