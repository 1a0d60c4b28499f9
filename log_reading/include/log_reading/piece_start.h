// A long log is read in pieces, each on a thread of its own. Where each
// piece starts is found from a few bytes read near its place (about every
// so many bytes of the log), the same way for every tool, here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace log_reading {

// Bytes read at a piece's place to find its start: a page, the least a disk
// reads anyway. A log has hundreds of readings in that much, and a line read
// is at most kLongestLineRead long, so a window holds a whole line after the
// one it began in unless a hole or a line that is no reading covers it.
constexpr std::size_t kPieceStartWindowBytes = 4096;

// What the reader of a log's pieces can do with a piece that starts inside a
// reading, at its value line, or at a line that is none: the one thing the
// tools' pieces differ in.
enum class PieceCutInsideAReading {
    // Refused: the pieces are joined as they were read (log-plot), each read
    // from a fresh start, so a piece starts where a reading does or nowhere.
    Refused,
    // Read again, in order, after the piece before (log-view's follower), so
    // a piece may start at any line: where no temperature line is near, at
    // the first line start, so that a long stretch of lines that are no
    // readings is still read on many threads.
    ReadAgain,
};

// The bytes of a log read to find where the piece at `place` starts, 0 <
// `place` < `end`: from the byte before it, kPieceStartWindowBytes of them or
// up to `end`. A caller may read fewer, to keep a short piece's window out of
// the next piece's.
struct PieceStartWindow {
    PieceStartWindow(std::uint64_t place, std::uint64_t end);

    std::uint64_t offset;
    std::size_t bytes;
};

// Where in `window` the piece whose place is `window`'s second byte starts;
// npos when no piece starts there, and the piece before reads on over it.
// `window` is the log's bytes a PieceStartWindow says, or fewer where the
// log came short.
//
// A piece starts at the first whole temperature line after the window's
// first line end, the monitor writing a reading as its temperature line and
// then its value line: a reader started there takes the same readings from
// there on as one that came from the log's start, where a value line first
// would be read as a log's first line, a value with no temperature. The
// window begins a byte early so that a place that is a line start is seen to
// be one, and its own line may start the piece; whatever comes before the
// first line end is the tail of a line begun before. A temperature line with
// NUL bytes on it is no start: a hole, which only a reader coming from
// before can pass over. When no temperature line is whole in the window, a
// piece whose reader reads again one cut inside a reading starts at the
// first line start (a line end's next byte, which may be the window's end);
// and when a line longer than the window or a hole covers the place, no
// line starts in it, and there is no piece.
std::size_t pieceStartInWindow(std::string_view window, PieceCutInsideAReading cut);

// Where in `window` the first line after a whole value line begins, the
// value line being a whole line after the first line end; npos when there is
// none. A reader of the log's lines that came from the log's start expects a
// temperature line there whatever came before, since a value line in range
// either completes a reading or is refused, and a refused line changes
// nothing; so a reader started there takes the same readings from there on.
// A part of a block is read so, from a little before it, without the bytes
// of the block before that.
std::size_t firstLineAfterValueLine(std::string_view window);

}  // namespace log_reading
