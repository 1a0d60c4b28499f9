/*
 * Keeps the argument strings and, beside them, an argv-like array of pointers to their characters.
 */
#include "tool_arguments/program_arguments.h"

#include "program_texts.h"

namespace tool_arguments {

ProgramArguments::ProgramArguments(int argc, char* argv[]) : texts_(programTexts(argc, argv))
{
    pointers_.reserve(texts_.size());
    for (const std::string& text : texts_) {
        // Valid only while texts_ is left unchanged.
        pointers_.push_back(text.c_str());
    }
}

}  // namespace tool_arguments
