/*
 * Pairs the assembler's problem with its line number, for the line just taken or for one only
 * tried.
 */
#include "log_reading/located_line_reader.h"

namespace log_reading {

const LineProblem& LocatedLineReader::noteProblem()
{
    problem_.lineNumber = assembler_.lineNumber();
    problem_.message = assembler_.problem();
    return problem_;
}

std::optional<LineProblem> LocatedLineReader::problemWithNextLine(std::string_view line) const
{
    // Tried on a copy, so assembler_ keeps its state and line count.
    ReadingAssembler next = assembler_;
    if (next.take(SplitLine{line, false, false}).kind != AssembledLine::Kind::Problem) {
        return std::nullopt;
    }
    return LineProblem{next.lineNumber(), next.problem()};
}

}  // namespace log_reading
