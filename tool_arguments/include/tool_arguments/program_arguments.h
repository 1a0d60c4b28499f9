// A log tool's arguments as it was given them, in UTF-8 on every system, so
// that a log in "Măsurători ș ț" can be named on any of them.
#pragma once

#include <string>
#include <vector>

namespace tool_arguments {

// What main's argv holds, without the program name. On Windows argv is in
// the ANSI code page, which turns every character outside it into another
// one, so the arguments are taken from the wide command line instead; a file
// name in UTF-8 is then opened through the wide file calls
// (std::filesystem::u8path). Elsewhere they are argv as it is.
class ProgramArguments {
public:
    ProgramArguments(int argc, char* argv[]);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int count() const { return static_cast<int>(pointers_.size()); }
    const char* const* values() const { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

}  // namespace tool_arguments
