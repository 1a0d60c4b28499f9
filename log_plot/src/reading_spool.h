#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace log_plot {

// The readings of a log that can be read only once (a pipe), kept aside in a
// temporary file, 4 bytes each, so that the few a chart reads again can be.
class ReadingSpool {
public:
    // `file` is open for update and goes when this does (std::tmpfile's).
    explicit ReadingSpool(std::FILE* file);
    ~ReadingSpool();
    ReadingSpool(const ReadingSpool&) = delete;
    ReadingSpool& operator=(const ReadingSpool&) = delete;

    void append(std::int32_t hundredths, std::int32_t value)
    {
        pending_.push_back(static_cast<std::uint32_t>(hundredths) << kValueBits | static_cast<std::uint32_t>(value));
        if (pending_.size() == kPendingRecords) {
            writePending();
        }
    }
    // After the last append: false when any of them could not be written.
    bool finish();

    // Calls `take(index, hundredths, value)` for the readings [begin, end),
    // 0 for the first appended. False when they cannot be read back.
    template <typename Take>
    bool read(std::uint64_t begin, std::uint64_t end, Take&& take);

private:
    static constexpr unsigned kValueBits = 8;
    static constexpr std::uint32_t kValueMask = (1U << kValueBits) - 1;
    static constexpr std::size_t kPendingRecords = std::size_t{1} << 16;

    void writePending();
    bool seekTo(std::uint64_t index);

    std::FILE* file_;
    std::vector<std::uint32_t> pending_;
    bool failed_ = false;
};

template <typename Take>
bool ReadingSpool::read(std::uint64_t begin, std::uint64_t end, Take&& take)
{
    if (!seekTo(begin)) {
        return false;
    }
    std::vector<std::uint32_t> records(kPendingRecords);
    for (std::uint64_t index = begin; index < end;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(records.size(), end - index));
        if (std::fread(records.data(), sizeof records[0], wanted, file_) != wanted) {
            return false;
        }
        for (std::size_t i = 0; i < wanted; ++i, ++index) {
            take(index, static_cast<std::int32_t>(records[i] >> kValueBits),
                 static_cast<std::int32_t>(records[i] & kValueMask));
        }
    }
    return true;
}

}  // namespace log_plot
