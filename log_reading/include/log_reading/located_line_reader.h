// Reads a log's lines as they come, in pieces of any size, and says of each
// reading where it can be read from again: the one reader that every log
// tool wires the line splitter and the reading assembler through, so that
// what a reading is (reading_assembler.h) and where it lies are said once.
//
// Where a reading lies, its place: the start of its temperature line, the
// byte after the line end before it (NUL bytes before its text included). A
// fresh reader that starts there takes this reading first, as the reader
// that read everything before did: it starts expecting a temperature line,
// which this one is, and what follows it up to its value line (holes, lines
// refused) it reads alike. Any
// lines between two readings belong to the first, so the bytes from one
// reading's place to another's hold exactly the readings between. This holds
// of the bytes as they were read: a value line taken whole as the log's last
// line that its writer then made longer is refused, the reading stays
// counted, and a reader starting at its place finds no reading there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log_reading/line_splitter.h"
#include "log_reading/log_format.h"
#include "log_reading/reading_assembler.h"

namespace log_reading {

// A line that is no reading where one should be.
struct LineProblem {
    std::uint64_t lineNumber;  // counted from the reader's first line, 1 for it
    std::string message;       // what is wrong, quoting the line: not a reading line: "abc"
};

class LocatedLineReader {
public:
    // Feeds the bytes that come next, which begin at `offset` in the log: just
    // after those fed before, or at a line's start where the lines between
    // were read apart and held nothing (a hole's), the reader going on as it
    // was; the first bytes fed at a line's start. Calls
    // `onReading(const Reading&, std::uint64_t place)` for each reading
    // completed, in order, and `onProblem(const LineProblem&)` for each line
    // refused. A line that grows longer than
    // any reading line is refused as soon as it is, and not again when its
    // line end comes, so that a reader that stops at a problem need not read
    // the rest of it (/dev/zero has no line end).
    template <typename OnReading, typename OnProblem>
    void feed(std::string_view bytes, std::uint64_t offset, OnReading&& onReading, OnProblem&& onProblem)
    {
        feedLines(bytes, offset, onReading, onProblem);
        refuseTooLongTail(onProblem);
    }
    // The same for a log still being written, followed as it grows: a line
    // too long is refused once its line end has come, as every other line,
    // so that the log's last line, which may still be cut, is no problem yet.
    template <typename OnReading, typename OnProblem>
    void feedGrowingLog(std::string_view bytes, std::uint64_t offset, OnReading&& onReading, OnProblem&& onProblem)
    {
        feedLines(bytes, offset, onReading, onProblem);
    }
    // After a look at a log still being written: the bytes after its last
    // line end so far complete a reading now when they are a whole value line
    // (nothing but its line end can follow them). Taken once, however often
    // it is offered.
    template <typename OnReading>
    void takeTail(OnReading&& onReading);
    // The log ends here: its last bytes, when they have no line end, complete
    // a reading if they are a whole value line, and are otherwise a cut line
    // (cutLastLine()).
    template <typename OnReading>
    void finishLog(OnReading&& onReading);

    // What a reader that had read so far would say of `line`, the next line,
    // when it is no reading line where one should be.
    std::optional<LineProblem> problemWithNextLine(std::string_view line) const;

    // What the log's ends hold that is no reading; line numbers count from
    // the reader's first line.
    const std::optional<LeftOutLine>& cutLastLine() const { return cutLastLine_; }
    std::optional<LeftOutLine> loneTemperature() const { return assembler_.loneTemperature(); }
    const std::optional<LeftOutLine>& headlessValue() const { return assembler_.headlessValue(); }
    std::uint64_t nulBytes() const { return splitter_.nulBytes(); }
    // The number of the line taken last, 1 for the first; 0 before any.
    std::uint64_t lineNumber() const { return assembler_.lineNumber(); }
    // True between a temperature line and the value line that completes it.
    bool awaitingValue() const { return assembler_.expectingValue(); }
    // True when the first line was a value line, left out as the rest of a
    // reading or refused as out of range: read apart from the log's start,
    // the same line would have been read otherwise.
    bool valueFirst() const { return assembler_.valueFirst(); }

    // For a log that starts again from its first line.
    void reset() { *this = LocatedLineReader(); }

private:
    // The place of the reading completed now: where its temperature line,
    // the one the assembler took last, starts.
    std::uint64_t temperatureStart() const { return base_ + assembler_.temperatureStart(); }
    template <typename OnReading, typename OnProblem>
    void feedLines(std::string_view bytes, std::uint64_t offset, OnReading& onReading, OnProblem& onProblem);
    template <typename OnProblem>
    void refuseTooLongTail(OnProblem& onProblem);
    // The rare lines, out of the per-line path: the problem the assembler
    // has just found, kept to be handed out.
    const LineProblem& noteProblem();

    LineSplitter splitter_{kLongestLineRead};
    ReadingAssembler assembler_;
    std::uint64_t base_ = 0;      // where in the log the splitter's count of bytes starts
    LineProblem problem_{0, {}};  // the problem handed out last, its text's room kept
    std::optional<LeftOutLine> cutLastLine_;
};

template <typename OnReading, typename OnProblem>
void LocatedLineReader::feedLines(std::string_view bytes, std::uint64_t offset, OnReading& onReading,
                                  OnProblem& onProblem)
{
    base_ = offset - splitter_.bytesFed();
    splitter_.feed(bytes, [&](const SplitLine& line) {
        const AssembledLine assembled = assembler_.take(line);
        if (assembled.kind == AssembledLine::Kind::Reading) {
            onReading(assembled.reading, temperatureStart());
        } else if (assembled.kind == AssembledLine::Kind::Problem) {
            onProblem(noteProblem());
        }
    });
}

template <typename OnProblem>
void LocatedLineReader::refuseTooLongTail(OnProblem& onProblem)
{
    if (splitter_.tailTooLong() && assembler_.takeTooLongTail(splitter_.tail()).kind == AssembledLine::Kind::Problem) {
        onProblem(noteProblem());
    }
}

template <typename OnReading>
void LocatedLineReader::takeTail(OnReading&& onReading)
{
    if (!splitter_.hasTail()) {
        return;
    }
    const AssembledLine assembled = assembler_.takeTail(splitter_.tail());
    if (assembled.kind == AssembledLine::Kind::Reading) {
        onReading(assembled.reading, temperatureStart());
    }
}

template <typename OnReading>
void LocatedLineReader::finishLog(OnReading&& onReading)
{
    if (!splitter_.hasTail()) {
        return;
    }
    const SplitLine tail = splitter_.tail();
    const AssembledLine last = assembler_.takeLastLine(tail);
    if (last.kind == AssembledLine::Kind::Reading) {
        onReading(last.reading, temperatureStart());
    } else if (last.kind == AssembledLine::Kind::Problem) {
        cutLastLine_ = LeftOutLine{assembler_.lineNumber(), std::string(tail.text)};
    }
}

}  // namespace log_reading
