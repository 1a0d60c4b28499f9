// The one record of a run of readings' extremes: its first lowest and first
// highest temperature, and its first lowest and first highest value, each
// a real reading with where it lies. "First": of equally extreme readings
// the earliest is kept, so a flat stretch gives one point, wherever its
// parts came from (whole blocks, readings walked, a block's own extremes).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "reading_index/packed_reading.h"

namespace reading_index {

// The four extremes, in the order every record holds them.
constexpr int kLowestTemperature = 0;
constexpr int kHighestTemperature = 1;
constexpr int kLowestValue = 2;
constexpr int kHighestValue = 3;
constexpr int kExtremeKinds = 4;

// True when `candidate` is strictly more extreme than `held` for extreme
// `kind`: taken in reading order, the first of equals stays.
inline bool moreExtreme(int kind, PackedReading candidate, PackedReading held)
{
    switch (kind) {
    case kLowestTemperature:
        return temperatureOf(candidate) < temperatureOf(held);
    case kHighestTemperature:
        return temperatureOf(candidate) > temperatureOf(held);
    case kLowestValue:
        return valueOf(candidate) < valueOf(held);
    default:
        return valueOf(candidate) > valueOf(held);
    }
}

// Takes the reading `packed` at `index` into `record` (an Extremes, or a
// block's compact BlockExtremes: anything with `reading` and `at` in the
// kinds' order, already holding an earlier reading), after every reading
// before it: the first of equals stays. Written out, not looped, and inline
// (without it GCC made it a call, which cost a day's history 6-8% more
// CPU): every reading of a log passes here.
template <typename Record, typename Index>
inline void takeNext(Record& record, Index index, PackedReading packed)
{
    const std::uint32_t temperature = temperatureOf(packed);
    const std::uint32_t value = valueOf(packed);
    if (temperature < temperatureOf(record.reading[kLowestTemperature])) {
        record.reading[kLowestTemperature] = packed;
        record.at[kLowestTemperature] = index;
    }
    if (temperature > temperatureOf(record.reading[kHighestTemperature])) {
        record.reading[kHighestTemperature] = packed;
        record.at[kHighestTemperature] = index;
    }
    if (value < valueOf(record.reading[kLowestValue])) {
        record.reading[kLowestValue] = packed;
        record.at[kLowestValue] = index;
    }
    if (value > valueOf(record.reading[kHighestValue])) {
        record.reading[kHighestValue] = packed;
        record.at[kHighestValue] = index;
    }
}

// A reading with its number.
struct LocatedReading {
    std::uint64_t index;
    PackedReading reading;
};

struct Extremes {
    std::array<bool, kExtremeKinds> held{};
    std::array<PackedReading, kExtremeKinds> reading{};
    std::array<std::uint64_t, kExtremeKinds> at{};

    bool empty() const { return !held[kLowestTemperature]; }

    // The next reading of a run taken in order, into a record that only
    // takes: the fast path every reading walked passes.
    void take(std::uint64_t index, PackedReading packed)
    {
        if (held[kLowestTemperature]) {
            takeNext(*this, index, packed);
            return;
        }
        held = {true, true, true, true};
        reading = {packed, packed, packed, packed};
        at = {index, index, index, index};
    }

    // One kind's candidate, from anywhere in the run, in any order.
    void offer(int kind, PackedReading packed, std::uint64_t index)
    {
        if (couldTake(kind, packed, index)) {
            held[kind] = true;
            reading[kind] = packed;
            at[kind] = index;
        }
    }

    // Another part's extremes, before or after these.
    void offer(const Extremes& part)
    {
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            if (part.held[kind]) {
                offer(kind, part.reading[kind], part.at[kind]);
            }
        }
    }

    // A compact record whose offsets count from reading `start`.
    template <typename Record>
    void offer(std::uint64_t start, const Record& record)
    {
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            offer(kind, record.reading[kind], start + record.at[kind]);
        }
    }

    // Whether a reading no more extreme than `bound`, at `from` or later,
    // could still be the one kept for `kind`.
    bool couldTake(int kind, PackedReading bound, std::uint64_t from) const
    {
        return !held[kind] || moreExtreme(kind, bound, reading[kind]) ||
               (!moreExtreme(kind, reading[kind], bound) && from < at[kind]);
    }

    // The extremes held, each reading once, in reading order; returns how many.
    std::size_t inReadingOrder(std::array<LocatedReading, kExtremeKinds>& out) const
    {
        std::size_t count = 0;
        for (int kind = 0; kind < kExtremeKinds; ++kind) {
            if (held[kind]) {
                out[count++] = {at[kind], reading[kind]};
            }
        }
        const auto earlier = [](const LocatedReading& a, const LocatedReading& b) { return a.index < b.index; };
        const auto same = [](const LocatedReading& a, const LocatedReading& b) { return a.index == b.index; };
        std::sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), earlier);
        return static_cast<std::size_t>(
            std::unique(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), same) - out.begin());
    }
};

}  // namespace reading_index
