#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace log_plot {

// The readings of a log that can be read only once (a pipe), kept aside in a
// temporary file, 4 bytes each, so that the few a chart reads again can be.
class ReadingSpool {
public:
    // `file` is open for update and goes when this does (std::tmpfile's);
    // `name` is the log's, for what is thrown.
    ReadingSpool(std::FILE* file, std::string name);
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
    // After the last append. Throws log_reading::LogError when any of them
    // could not be written (a full disk), as read does when they cannot be
    // read back.
    void finish();

    // Calls `take(index, hundredths, value)` for the readings [begin, end),
    // 0 for the first appended.
    template <typename Take>
    void read(std::uint64_t begin, std::uint64_t end, Take&& take);

private:
    static constexpr unsigned kValueBits = 8;
    static constexpr std::uint32_t kValueMask = (1U << kValueBits) - 1;
    static constexpr std::size_t kPendingRecords = std::size_t{1} << 16;

    void writePending();
    bool seekTo(std::uint64_t index);
    [[noreturn]] void fail() const;

    std::FILE* file_;
    std::string name_;
    std::vector<std::uint32_t> pending_;
    bool failed_ = false;
};

template <typename Take>
void ReadingSpool::read(std::uint64_t begin, std::uint64_t end, Take&& take)
{
    if (!seekTo(begin)) {
        fail();
    }
    std::vector<std::uint32_t> records(kPendingRecords);
    for (std::uint64_t index = begin; index < end;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(records.size(), end - index));
        if (std::fread(records.data(), sizeof records[0], wanted, file_) != wanted) {
            fail();
        }
        for (std::size_t i = 0; i < wanted; ++i, ++index) {
            take(index, static_cast<std::int32_t>(records[i] >> kValueBits),
                 static_cast<std::int32_t>(records[i] & kValueMask));
        }
    }
}

}  // namespace log_plot
