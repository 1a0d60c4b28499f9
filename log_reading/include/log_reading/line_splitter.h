// Cuts a byte stream that arrives in pieces (a file read in blocks, a log
// still being written) into its lines, holding at most one bounded line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace log_reading {

// One line, its "\n" removed; a "\r" before it is kept (LineChecker drops it).
// NUL bytes at either end of a line are no part of it: the monitor never
// writes one, and a run of them is a hole in the file (what a crash or a power
// cut leaves where the writing stopped, or a log emptied under a writer that
// went on at its old offset). A line's end is its "\n" or, in a log from
// Windows, its "\r\n", so NUL bytes just before that "\r" or between it and
// the "\n" are at the line's end too: "23.50\0\r\0\n" is "23.50\r", and
// "\0\r\n" is a hole, as "\0\n" is.
struct SplitLine {
    std::string_view text;      // for a line too long, only its first maxLineLength bytes
    bool tooLong = false;       // longer than maxLineLength, NUL bytes at its ends not counted
    bool onlyNulBytes = false;  // nothing between two line ends but NUL bytes (and a "\r"): a hole, no line
    // For a line that feed() ends: where it begins in the stream, counted
    // from the first byte fed (since the last reset), NUL bytes before its
    // text included.
    std::uint64_t start = 0;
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

    // Bytes after the last line end, NUL bytes at their ends left out: a
    // line still being written or, once the stream is over, a line its
    // writer never ended (a cut line).
    bool hasTail() const { return !pending_.empty() || droppedBytes_ > 0; }
    // Those bytes as a line, valid until the next feed or reset.
    SplitLine tail() const { return {pending_, droppedBytes_ > 0, false, lineStart_}; }
    // True as soon as the line being gathered is longer than the bound: a
    // reader that refuses such a line need not wait for the rest of it.
    bool tailTooLong() const { return droppedBytes_ > 0; }

    // The NUL bytes left out of lines since the start (or the last reset),
    // those after the last line end included.
    std::uint64_t nulBytes() const { return nulBytes_ + leadingNuls_ + heldNuls_ + nulsAfterCarriageReturn_; }

    // The bytes fed since the start (or the last reset).
    std::uint64_t bytesFed() const { return bytesFed_; }

    // Forgets the line being gathered, for a stream that starts again.
    void reset();

private:
    // Adds `piece` (holding no line end) to the line being gathered, up to
    // the bound, holding back NUL bytes at its ends and a "\r" among them.
    void gather(std::string_view piece);
    // `piece` after the held back bytes: NUL bytes, then a "\r", then NUL
    // bytes, with other bytes before it or not.
    void gatherCarriageReturn(std::string_view piece, std::size_t carriageReturn);
    // More NUL bytes after the last byte held or kept.
    void holdNuls(std::uint64_t count);
    // What was held back has other bytes after it: it is inside the line
    // after all, and makes it no reading line.
    void releaseHeld();
    // The same for a held "\r" and the NUL bytes before it only.
    void keepHeldCarriageReturn();
    void keep(std::string_view text);
    void keepNuls(std::uint64_t count);
    // The line gathered, now that its line end has come; it began at `start`.
    SplitLine gatheredLine(std::uint64_t start) const;
    void startLine();

    std::size_t maxLineLength_;
    // The line's bytes kept so far; when carriageReturnHeld_, its last byte
    // is that "\r", held beyond the bound.
    std::string pending_;
    std::size_t droppedBytes_ = 0;
    std::uint64_t leadingNuls_ = 0;  // NUL bytes before the line's first other byte
    std::uint64_t heldNuls_ = 0;     // after its last other byte so far, or before a held "\r"
    bool carriageReturnHeld_ = false;
    std::uint64_t nulsAfterCarriageReturn_ = 0;
    std::uint64_t nulBytes_ = 0;  // of the lines already ended
    std::uint64_t bytesFed_ = 0;
    std::uint64_t lineStart_ = 0;  // where the line being gathered begins in the stream
};

namespace detail {

// Whether a line has NUL bytes at its ends, before or after a last "\r".
inline bool hasNulsAtItsEnds(std::string_view piece)
{
    if (piece.empty()) {
        return false;
    }
    // The byte before a last "\r", or the last byte when there is none.
    const std::size_t textEnd = piece.size() - (piece.back() == '\r' && piece.size() > 1 ? 1 : 0);
    return piece.front() == '\0' || piece.back() == '\0' || piece[textEnd - 1] == '\0';
}

}  // namespace detail

template <typename OnLine>
void LineSplitter::feed(std::string_view bytes, OnLine&& onLine)
{
    const char* const first = bytes.data();
    const std::uint64_t fedBefore = bytesFed_;
    bytesFed_ += bytes.size();
    std::uint64_t start = lineStart_;  // of the line that ends next
    // Only the first line can have begun before these bytes: each line
    // ended here leaves nothing held.
    bool continued = leadingNuls_ != 0 || hasTail();
    for (;;) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            lineStart_ = start;
            gather(bytes);
            return;
        }
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        // The common case, a whole line inside one block: no copy.
        const bool whole = !continued && piece.size() <= maxLineLength_ && !detail::hasNulsAtItsEnds(piece);
        continued = false;
        if (!whole) {
            gather(piece);
        }
        // One call of onLine, inlined once, keeps this loop small: a second
        // one made it a fifth slower (bench-parse).
        onLine(whole ? SplitLine{piece, false, false, start} : gatheredLine(start));
        start = fedBefore + static_cast<std::uint64_t>(bytes.data() - first);
        if (!whole) {
            startLine();
        }
    }
}

}  // namespace log_reading
