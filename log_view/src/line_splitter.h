// Cuts a byte stream that arrives in pieces (a log being written, a file read
// in blocks) into its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One line as it was written, its line end ("\n" or "\r\n") removed.
struct SplitLine {
    std::string_view text;  // for a line too long, only its first maxLineLength bytes
    bool tooLong = false;   // longer than maxLineLength: no line the reader knows
};

class LineSplitter {
public:
    // A line of more than `maxLineLength` bytes (its line end not counted) is
    // given as tooLong once it ends; its bytes past the bound are dropped as
    // they arrive, so that a file with no line ends costs no memory.
    explicit LineSplitter(std::size_t maxLineLength);

    // Calls `onLine(const SplitLine&)` for every line that `bytes` completes, in
    // order. The text it gets is valid only during the call.
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine&& onLine);

    // Bytes after the last line end: a line still being written, or one the
    // writer never ended (a cut tail, when the stream is over).
    bool hasTail() const { return !pending_.empty() || droppedBytes_ > 0; }
    // The cut tail as a line, for a stream that is over; its text is valid
    // until the next feed() or reset().
    SplitLine tail() const;
    // Forgets everything, for a stream that starts again from its beginning.
    void reset();

private:
    // Appends `piece` (no line end in it) to the line being gathered, up to the bound.
    void gather(std::string_view piece);
    // The gathered line, its "\r" dropped; clears it for the next line.
    SplitLine takeLine();
    void clearLine();

    std::size_t maxLineLength_;
    std::string pending_;
    std::size_t droppedBytes_ = 0;
    std::string completed_;
};

template <typename OnLine>
void LineSplitter::feed(std::string_view bytes, OnLine&& onLine)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            gather(bytes);
            return;
        }
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (pending_.empty() && droppedBytes_ == 0) {
            // The common case: a whole line inside this piece, given without a copy.
            std::string_view text = piece;
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
            }
            if (text.size() <= maxLineLength_) {
                onLine(SplitLine{text, false});
                continue;
            }
        }
        gather(piece);
        onLine(takeLine());
    }
}
