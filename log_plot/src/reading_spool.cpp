#include "reading_spool.h"

#include <algorithm>

namespace log_plot {

ReadingSpool::ReadingSpool(std::FILE* file) : file_(file)
{
    pending_.reserve(kPendingRecords);
}

ReadingSpool::~ReadingSpool()
{
    std::fclose(file_);
}

void ReadingSpool::writePending()
{
    if (!failed_ && std::fwrite(pending_.data(), sizeof pending_[0], pending_.size(), file_) != pending_.size()) {
        failed_ = true;
    }
    pending_.clear();
}

bool ReadingSpool::finish()
{
    writePending();
    return !failed_ && std::fflush(file_) == 0;
}

bool ReadingSpool::seekTo(std::uint64_t index)
{
    // std::fseek takes a long, which is 32 bits on Windows: from the start,
    // in steps that fit any long.
    constexpr std::uint64_t kLargestStep = std::uint64_t{1} << 30;
    std::rewind(file_);
    for (std::uint64_t left = index * sizeof(std::uint32_t); left > 0;) {
        const std::uint64_t step = std::min(left, kLargestStep);
        if (std::fseek(file_, static_cast<long>(step), SEEK_CUR) != 0) {
            return false;
        }
        left -= step;
    }
    return true;
}

}  // namespace log_plot
