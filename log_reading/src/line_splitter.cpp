#include "log_reading/line_splitter.h"

#include <algorithm>

namespace log_reading {

LineSplitter::LineSplitter(std::size_t maxLineLength) : maxLineLength_(maxLineLength)
{
    pending_.reserve(maxLineLength_);
}

void LineSplitter::gather(std::string_view piece)
{
    const std::size_t kept = std::min(piece.size(), maxLineLength_ - pending_.size());
    pending_.append(piece.substr(0, kept));
    droppedBytes_ += piece.size() - kept;
}

void LineSplitter::reset()
{
    pending_.clear();
    droppedBytes_ = 0;
}

}  // namespace log_reading
