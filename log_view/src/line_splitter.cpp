/*
 * Holds the lines feed() cannot give straight from the caller's bytes: gather() keeps their start
 * and counts what it drops, and takeLine() turns that into one line and clears the state for the
 * next.
 */
#include "line_splitter.h"

#include <algorithm>

namespace {

// A "\r" kept beyond the bound, so that a line of exactly maxLineLength bytes
// that ends with "\r\n" is not taken for one too long.
constexpr std::size_t kCarriageReturnRoom = 1;

}  // namespace

LineSplitter::LineSplitter(std::size_t maxLineLength) : maxLineLength_(maxLineLength)
{
    pending_.reserve(maxLineLength_ + kCarriageReturnRoom);
}

void LineSplitter::gather(std::string_view piece)
{
    // With a bound of 4, a pending "abcd" leaves room for 1 byte, its "\r"; at 5 bytes the room is
    // 0.
    const std::size_t room = maxLineLength_ + kCarriageReturnRoom - std::min(pending_.size(), maxLineLength_ + 1);
    const std::size_t kept = std::min(room, piece.size());
    pending_.append(piece.substr(0, kept));
    droppedBytes_ += piece.size() - kept;
}

SplitLine LineSplitter::takeLine()
{
    // The returned view points into completed_, so clearing pending_ below leaves its text intact.
    completed_.swap(pending_);
    // After a drop, the last byte kept is not the line's last.
    const bool endsWithReturn = !completed_.empty() && completed_.back() == '\r' && droppedBytes_ == 0;
    if (endsWithReturn) {
        completed_.pop_back();
    }
    const bool tooLong = droppedBytes_ > 0 || completed_.size() > maxLineLength_;
    if (tooLong) {
        completed_.resize(maxLineLength_);
    }
    clearLine();
    return {completed_, tooLong};
}

void LineSplitter::clearLine()
{
    pending_.clear();
    droppedBytes_ = 0;
}

SplitLine LineSplitter::tail() const
{
    const bool tooLong = droppedBytes_ > 0 || pending_.size() > maxLineLength_;
    std::string_view text = pending_;
    return {text.substr(0, std::min(text.size(), maxLineLength_)), tooLong};
}

void LineSplitter::reset()
{
    clearLine();
    completed_.clear();
}
