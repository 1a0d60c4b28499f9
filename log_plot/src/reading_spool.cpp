/*
 * Collects packed readings in memory, writes them to the temporary file a batch at a time, and
 * finds a reading again by its position, each record having the same size. A failed write is only
 * remembered while readings are appended; finish turns it into an exception, so it must be called
 * before anything is read back.
 */
#include "reading_spool.h"

#include <algorithm>
#include <utility>

#include "log_reading/log_reader.h"

namespace log_plot {

ReadingSpool::ReadingSpool(std::FILE* file, std::string name) : file_(file), name_(std::move(name))
{
    pending_.reserve(kPendingRecords);
}

ReadingSpool::~ReadingSpool()
{
    std::fclose(file_);
}

void ReadingSpool::writePending()
{
    // After one failure nothing more is written: a later batch would land at the wrong index.
    if (!failed_ && std::fwrite(pending_.data(), sizeof pending_[0], pending_.size(), file_) != pending_.size()) {
        failed_ = true;
    }
    // Cleared even after a failure, so memory stays bounded while appending goes on.
    pending_.clear();
}

void ReadingSpool::finish()
{
    writePending();
    if (failed_ || std::fflush(file_) != 0) {
        fail();
    }
}

void ReadingSpool::fail() const
{
    throw log_reading::LogError(name_ + ": cannot keep its readings in a temporary file while it is read (" +
                                "4 bytes each; is the disk full?)");
}

bool ReadingSpool::seekTo(std::uint64_t index)
{
    // std::fseek takes a long, which is 32 bits on Windows: from the start,
    // in steps that fit any long.
    constexpr std::uint64_t kLargestStep = std::uint64_t{1} << 30;
    std::rewind(file_);
    // Reading 2^29 starts at byte 2^31, which is reached in two steps of 2^30.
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
