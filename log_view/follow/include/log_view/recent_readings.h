// The store's latest readings, kept whole in a ring: the live updates, the
// block still being filled and the last whole block (whose end in the log is
// known only once the next reading comes) are answered from here, never from
// the log.
//
// Threads: the follower's store changes it on the io thread; a frozen store
// holds a copy of its own (32 KB), read on any threads.
#pragma once

#include <cstdint>
#include <vector>

#include "reading_index/column_plan.h"
#include "reading_index/packed_reading.h"

namespace log_view {

class RecentReadings : public reading_index::HeldReadings {
public:
    // The readings kept: the last 8192, 16 blocks of the store's.
    static constexpr std::uint64_t kReadings = 8192;

    // `blockReadings`: readings from() is rounded up to a block start at, so
    // that a column's plan cuts no block where the ring begins.
    explicit RecentReadings(std::uint64_t blockReadings) : blockReadings_(blockReadings), ring_(kReadings) {}

    // Reading `index`, which must be the reading after the last one kept.
    void add(std::uint64_t index, reading_index::PackedReading packed)
    {
        ring_[index % kReadings] = packed;
        size_ = index + 1;
    }
    // The last `readings.size()` of the first `size` readings.
    void addLatest(std::uint64_t size, const std::vector<reading_index::PackedReading>& readings);
    void clear() { size_ = 0; }

    // Whether reading `index` is kept.
    bool holds(std::uint64_t index) const { return index + kReadings >= size_ + 1 && index < size_; }
    reading_index::PackedReading at(std::uint64_t index) const { return ring_[index % kReadings]; }

    // The first reading of the first block that starts in the ring.
    std::uint64_t from() const override;
    reading_index::Extremes extremes(std::uint64_t begin, std::uint64_t end) const override;

private:
    std::uint64_t blockReadings_;
    std::vector<reading_index::PackedReading> ring_;
    std::uint64_t size_ = 0;  // readings added, all told
};

}  // namespace log_view
