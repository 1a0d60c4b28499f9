/*
 * Keeps the latest readings in a ring where new ones overwrite the oldest; from() bounds what is
 * still whole.
 */
#include "log_view/recent_readings.h"

namespace log_view {

void RecentReadings::addLatest(std::uint64_t size, const std::vector<reading_index::PackedReading>& readings)
{
    for (std::size_t i = 0; i < readings.size(); ++i) {
        // `size` already counts this batch: at size 10, three readings take indices 7 to 9.
        ring_[(size - readings.size() + i) % kReadings] = readings[i];
    }
    size_ = size;
}

std::uint64_t RecentReadings::from() const
{
    const std::uint64_t oldest = size_ > kReadings ? size_ - kReadings : 0;
    // Rounded up past a partly overwritten block: with blocks of 512, oldest 1000 gives 1024.
    return (oldest + blockReadings_ - 1) / blockReadings_ * blockReadings_;
}

reading_index::Extremes RecentReadings::extremes(std::uint64_t begin, std::uint64_t end) const
{
    reading_index::Extremes walked;
    for (std::uint64_t index = begin; index < end; ++index) {
        walked.take(index, at(index));
    }
    return walked;
}

}  // namespace log_view
