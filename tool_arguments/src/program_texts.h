// The arguments after the program name, in UTF-8: one file per platform.
#pragma once

#include <string>
#include <vector>

namespace tool_arguments {

std::vector<std::string> programTexts(int argc, char* argv[]);

}  // namespace tool_arguments
