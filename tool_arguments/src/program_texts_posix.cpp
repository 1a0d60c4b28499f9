#include "program_texts.h"

namespace tool_arguments {

// The bytes the program was given: a file name here is bytes, whatever the
// locale says, and is opened with exactly these.
std::vector<std::string> programTexts(int argc, char* argv[])
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace tool_arguments
