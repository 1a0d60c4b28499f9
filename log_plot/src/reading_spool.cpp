#include "reading_spool.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "log_reading/log_reader.h"

namespace log_plot {

ReadingSpool::ReadingSpool(std::FILE* file, std::string name) : file_(file), name_(std::move(name))
{
    // Unbuffered, so that a write the disk refuses fails in fwrite, which
    // says how many records it wrote, not in a later flush of a buffer that
    // holds an unknown part of them. The spool writes and reads big runs.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    pending_.reserve(kPendingRecords);
}

ReadingSpool::~ReadingSpool()
{
    std::fclose(file_);
}

void ReadingSpool::writePending()
{
    if (fileFull_) {
        return;
    }
    const std::size_t written = std::fwrite(pending_.data(), sizeof pending_[0], pending_.size(), file_);
    inFile_ += written;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(written));
    if (!pending_.empty()) {
        // A full disk: the readings not written stay here, and the rest join them.
        fileFull_ = true;
        std::clearerr(file_);
    }
}

void ReadingSpool::fail() const
{
    throw log_reading::LogError(name_ + ": cannot read back its readings from a temporary file");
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
