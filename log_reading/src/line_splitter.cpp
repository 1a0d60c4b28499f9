/*
 * Gathers the bytes of one unfinished line from pieces of any size, keeping at most maxLineLength_
 * of them in pending_ and counting the rest as dropped. NUL bytes at either end are counted apart
 * until later bytes or the length of their run make them part of the line. startLine() adds those
 * still apart to nulBytes_ and clears the rest for the next line.
 */
#include "log_reading/line_splitter.h"

#include <algorithm>

#include "log_reading/log_format.h"

namespace log_reading {

LineSplitter::LineSplitter(std::size_t maxLineLength) : maxLineLength_(maxLineLength)
{
    pending_.reserve(maxLineLength_);
}

void LineSplitter::gather(std::string_view piece)
{
    if (!hasTail()) {
        // A piece of NUL bytes alone gives npos, which min turns into the whole piece.
        const std::size_t text = std::min(piece.find_first_not_of('\0'), piece.size());
        leadingNuls_ += text;
        piece.remove_prefix(text);
        if (leadingNuls_ > kLongestNulRun) {
            keepNuls(leadingNuls_);
            leadingNuls_ = 0;
        }
    }
    const std::size_t lastText = piece.find_last_not_of('\0');
    if (lastText == std::string_view::npos) {
        trailingNuls_ += piece.size();
        if (trailingNuls_ > kLongestNulRun) {
            keepNuls(trailingNuls_);
            trailingNuls_ = 0;
        }
        return;
    }
    // NUL bytes held back with other bytes after them are inside the line
    // after all, and make it no reading line.
    keepNuls(trailingNuls_);
    keep(piece.substr(0, lastText + 1));
    // "ab" and two NULs keeps "ab" and holds 2; a "c" in the next piece then puts both back before
    // it.
    trailingNuls_ = piece.size() - lastText - 1;
}

void LineSplitter::keep(std::string_view text)
{
    // Both appends stop at the limit, so this subtraction cannot wrap.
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

SplitLine LineSplitter::gatheredLine() const
{
    const bool onlyNuls = !hasTail() && leadingNuls_ > 0;
    return {pending_, droppedBytes_ > 0, onlyNuls};
}

void LineSplitter::startLine()
{
    nulBytes_ += leadingNuls_ + trailingNuls_;
    leadingNuls_ = 0;
    trailingNuls_ = 0;
    pending_.clear();
    droppedBytes_ = 0;
}

void LineSplitter::reset()
{
    // startLine() adds to nulBytes_, so the zeroing has to come after it.
    startLine();
    nulBytes_ = 0;
}

}  // namespace log_reading
