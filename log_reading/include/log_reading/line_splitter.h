// Cuts a byte stream that arrives in pieces (a file read in blocks, a log
// still being written) into its lines, holding at most one bounded line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace log_reading {

// One line, its "\n" removed; a "\r" before it is kept (LineChecker drops it).
struct SplitLine {
    std::string_view text;  // for a line too long, only its first maxLineLength bytes
    bool tooLong = false;   // longer than maxLineLength
};

class LineSplitter {
public:
    // Bytes of a line past `maxLineLength` are counted, not kept, so that a
    // stream with no line ends (/dev/zero, a binary file) costs no memory.
    explicit LineSplitter(std::size_t maxLineLength);

    // Calls `onLine(const SplitLine&)` for each line that `bytes` ends, in
    // order. The text is valid only during the call.
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine&& onLine);

    // Bytes after the last line end: a line still being written or, once the
    // stream is over, a line its writer never ended (a cut line).
    bool hasTail() const { return !pending_.empty() || droppedBytes_ > 0; }
    // Those bytes as a line, valid until the next feed or reset.
    SplitLine tail() const { return {pending_, droppedBytes_ > 0}; }
    // True as soon as the line being gathered is longer than the bound: a
    // reader that refuses such a line need not wait for the rest of it.
    bool tailTooLong() const { return droppedBytes_ > 0; }

    // Forgets the line being gathered, for a stream that starts again.
    void reset();

private:
    // Adds `piece` (holding no line end) to the line being gathered, up to the bound.
    void gather(std::string_view piece);

    std::size_t maxLineLength_;
    std::string pending_;
    std::size_t droppedBytes_ = 0;
};

template <typename OnLine>
void LineSplitter::feed(std::string_view bytes, OnLine&& onLine)
{
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            gather(bytes);
            return;
        }
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (!hasTail() && piece.size() <= maxLineLength_) {
            // The common case, a whole line inside one block: no copy.
            onLine(SplitLine{piece, false});
            continue;
        }
        gather(piece);
        onLine(tail());
        reset();
    }
}

}  // namespace log_reading
