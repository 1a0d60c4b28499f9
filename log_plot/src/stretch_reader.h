// One stretch of a log read with log_reading's rules, line for line as
// readLog reads a whole log, so that a log read in stretches says what it says
// read whole. A stretch starts at a line's start: the log's own start, or a
// temperature line, where a reader that starts afresh is where one that read
// everything before would be (unless the line before was a temperature too,
// which problemWithNextLine tells).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/reading_assembler.h"

namespace log_plot {

// Where a line starts in the file, when the reader cannot say (a line that
// began in an earlier block of bytes).
constexpr std::uint64_t kUnknownOffset = ~std::uint64_t{0};

struct LineProblem {
    std::uint64_t lineNumber;  // counted from the stretch's first line, 1 for it
    std::string message;       // as readLog gives it after the name and line number
};

class StretchReader {
public:
    // Feeds the bytes that come next, which start at `fileOffset` in the
    // file. `visitor.reading(hundredths, value, lineOffset)` is called for
    // each reading in order; lineOffset is where its temperature line
    // starts, or kUnknownOffset. Nothing is read past the first problem.
    template <typename Visitor>
    void feed(std::string_view bytes, std::uint64_t fileOffset, Visitor& visitor);
    // The log ends here: its last bytes, when they have no line end, count
    // if they are a whole value line completing a reading and are otherwise
    // a cut line.
    template <typename Visitor>
    void finishLog(Visitor& visitor);

    const std::optional<LineProblem>& problem() const { return problem_; }
    // What the stretch's ends hold that is no reading; line numbers count
    // from the stretch's first line.
    const std::optional<log_reading::LeftOutLine>& cutLastLine() const { return cutLastLine_; }
    std::optional<log_reading::LeftOutLine> loneTemperature() const { return assembler_.loneTemperature(); }
    const std::optional<log_reading::LeftOutLine>& headlessValue() const { return assembler_.headlessValue(); }
    std::uint64_t nulBytes() const { return splitter_.nulBytes(); }
    // Lines read so far.
    std::uint64_t lines() const { return assembler_.lineNumber(); }
    // What a reader that had read this stretch would say of `line`, the
    // first line of the stretch after it, when that is no reading where one
    // should be.
    std::optional<LineProblem> problemWithNextLine(std::string_view line) const
    {
        log_reading::ReadingAssembler next = assembler_;
        if (next.take(log_reading::SplitLine{line, false, false}).kind != log_reading::AssembledLine::Kind::Problem) {
            return std::nullopt;
        }
        return LineProblem{next.lineNumber(), next.problem()};
    }

private:
    template <typename Visitor>
    void record(const log_reading::AssembledLine& assembled, Visitor& visitor);

    log_reading::ReadingAssembler assembler_;
    log_reading::LineSplitter splitter_{log_reading::kLongestLineRead};
    std::optional<LineProblem> problem_;
    std::optional<log_reading::LeftOutLine> cutLastLine_;
    // Where the line taken last that completed no reading starts: the
    // temperature line of the reading its value line completes.
    std::uint64_t quietLineOffset_ = kUnknownOffset;
};

template <typename Visitor>
void StretchReader::record(const log_reading::AssembledLine& assembled, Visitor& visitor)
{
    switch (assembled.kind) {
    case log_reading::AssembledLine::Kind::Nothing:
        break;
    case log_reading::AssembledLine::Kind::Reading:
        visitor.reading(assembled.reading.hundredths, assembled.reading.value, quietLineOffset_);
        break;
    case log_reading::AssembledLine::Kind::Problem:
        problem_ = LineProblem{assembler_.lineNumber(), assembler_.problem()};
        break;
    }
}

template <typename Visitor>
void StretchReader::feed(std::string_view bytes, std::uint64_t fileOffset, Visitor& visitor)
{
    const std::less_equal<> notAfter;
    const std::less<> before;
    auto take = [&](const log_reading::SplitLine& line) {
        if (problem_) {
            return;
        }
        const log_reading::AssembledLine assembled = assembler_.take(line);
        if (assembled.kind == log_reading::AssembledLine::Kind::Nothing && !line.onlyNulBytes) {
            // A line inside `bytes` is seen there, from its start; one
            // gathered from two feeds, or with NUL bytes, is a copy.
            const bool inBytes =
                notAfter(bytes.data(), line.text.data()) && before(line.text.data(), bytes.data() + bytes.size());
            quietLineOffset_ =
                inBytes ? fileOffset + static_cast<std::uint64_t>(line.text.data() - bytes.data()) : kUnknownOffset;
        }
        record(assembled, visitor);
    };
    if (problem_) {
        return;
    }
    splitter_.feed(bytes, take);
    if (splitter_.tailTooLong()) {
        take(splitter_.tail());  // a problem: no reading line is that long
    }
}

template <typename Visitor>
void StretchReader::finishLog(Visitor& visitor)
{
    if (problem_ || !splitter_.hasTail()) {
        return;
    }
    const log_reading::SplitLine tail = splitter_.tail();
    const log_reading::AssembledLine last = assembler_.takeLastLine(tail);
    if (last.kind == log_reading::AssembledLine::Kind::Reading) {
        record(last, visitor);
    } else if (last.kind == log_reading::AssembledLine::Kind::Problem) {
        cutLastLine_ = log_reading::LeftOutLine{assembler_.lineNumber(), std::string(tail.text)};
    }
}

}  // namespace log_plot
