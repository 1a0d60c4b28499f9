/*
 * Gathers a line that comes in pieces into pending_, up to maxLineLength_ bytes, and counts what
 * goes beyond in droppedBytes_. NUL runs and a last "\r" are held back, since only what follows
 * shows whether they are text or belong to the line's end. Later text releases them in their
 * order. gatheredLine reports the line, and startLine must clear the state before the next one is
 * gathered.
 */
#include "log_reading/line_splitter.h"

#include <algorithm>

#include "log_reading/log_format.h"

namespace log_reading {

LineSplitter::LineSplitter(std::size_t maxLineLength) : maxLineLength_(maxLineLength)
{
    pending_.reserve(maxLineLength_ + 1);  // and a held "\r"
}

void LineSplitter::gather(std::string_view piece)
{
    if (!hasTail()) {
        const std::size_t text = std::min(piece.find_first_not_of('\0'), piece.size());
        leadingNuls_ += text;
        piece.remove_prefix(text);
        if (leadingNuls_ > kLongestNulRun) {
            // A run this long is turned into text, so it counts towards the line's bound.
            keepNuls(leadingNuls_);
            leadingNuls_ = 0;
        }
    }
    const std::size_t lastText = piece.find_last_not_of('\0');
    if (lastText == std::string_view::npos) {
        holdNuls(piece.size());
        return;
    }
    if (piece[lastText] == '\r') {
        gatherCarriageReturn(piece, lastText);
        return;
    }
    releaseHeld();
    keep(piece.substr(0, lastText + 1));
    // For "23.50\0\0" lastText is 4: five bytes are kept and 7 - 4 - 1 = 2 NULs held.
    heldNuls_ = piece.size() - lastText - 1;
}

void LineSplitter::gatherCarriageReturn(std::string_view piece, std::size_t carriageReturn)
{
    // Only the last "\r" can be the line end's: one held before it is text,
    // and the NUL bytes after that one are before this one.
    keepHeldCarriageReturn();
    const std::string_view before = piece.substr(0, carriageReturn);
    const std::size_t lastText = before.find_last_not_of('\0');
    const std::size_t textSize = lastText == std::string_view::npos ? 0 : lastText + 1;
    if (textSize > 0) {
        releaseHeld();
        keep(before.substr(0, textSize));
    }
    heldNuls_ += before.size() - textSize;
    const std::uint64_t nulsAfter = piece.size() - carriageReturn - 1;
    if (droppedBytes_ > 0 || pending_.size() >= maxLineLength_) {
        // The line is as long as the bound already: this "\r" makes it longer.
        releaseHeld();
        keep("\r");
        heldNuls_ = nulsAfter;
        return;
    }
    pending_.push_back('\r');
    carriageReturnHeld_ = true;
    nulsAfterCarriageReturn_ = nulsAfter;
}

void LineSplitter::holdNuls(std::uint64_t count)
{
    std::uint64_t& run = carriageReturnHeld_ ? nulsAfterCarriageReturn_ : heldNuls_;
    run += count;
    if (run > kLongestNulRun) {
        releaseHeld();
    }
}

void LineSplitter::keepHeldCarriageReturn()
{
    if (!carriageReturnHeld_) {
        return;
    }
    // The held "\r" is last in pending_, but heldNuls_ came before it, so it is taken off and put
    // back behind them: "7\r" with two held NULs becomes "7\0\0\r".
    pending_.pop_back();
    keepNuls(heldNuls_);
    keep("\r");
    heldNuls_ = nulsAfterCarriageReturn_;
    nulsAfterCarriageReturn_ = 0;
    carriageReturnHeld_ = false;
}

void LineSplitter::releaseHeld()
{
    keepHeldCarriageReturn();
    keepNuls(heldNuls_);
    heldNuls_ = 0;
}

void LineSplitter::keep(std::string_view text)
{
    // pending_ must not be longer than maxLineLength_ here, or the unsigned subtraction wraps.
    // With a bound of 5, "23.500" keeps "23.50" and drops 1 byte.
    const std::size_t kept = std::min(text.size(), maxLineLength_ - pending_.size());
    pending_.append(text.substr(0, kept));
    droppedBytes_ += text.size() - kept;
}

void LineSplitter::keepNuls(std::uint64_t count)
{
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(count, maxLineLength_ - pending_.size()));
    pending_.append(kept, '\0');
    droppedBytes_ += static_cast<std::size_t>(count - kept);
}

// The text is a view into pending_, valid until that buffer changes; NULs still held are not in
// it.
SplitLine LineSplitter::gatheredLine(std::uint64_t start) const
{
    // A held "\r" alone is the line end's: "\0\r\n" is a hole, "\r\n" an empty line.
    const bool noText = droppedBytes_ == 0 && pending_.size() == (carriageReturnHeld_ ? 1 : 0);
    const bool onlyNuls = noText && leadingNuls_ + heldNuls_ + nulsAfterCarriageReturn_ > 0;
    return {pending_, droppedBytes_ > 0, onlyNuls, start};
}

void LineSplitter::startLine()
{
    // Added before the counts are cleared; NULs already kept as text are not among them.
    nulBytes_ += leadingNuls_ + heldNuls_ + nulsAfterCarriageReturn_;
    leadingNuls_ = 0;
    heldNuls_ = 0;
    carriageReturnHeld_ = false;
    nulsAfterCarriageReturn_ = 0;
    pending_.clear();
    droppedBytes_ = 0;
}

void LineSplitter::reset()
{
    startLine();
    // Cleared after startLine, which has just added the unfinished line's NULs to it.
    nulBytes_ = 0;
    bytesFed_ = 0;
    lineStart_ = 0;
}

}  // namespace log_reading
