// The whole run's temperature figures, kept as readings come: the lowest,
// the highest and the sum (the mean's numerator), for the page's summary
// and the scrape.
#pragma once

#include <algorithm>
#include <cstdint>

namespace log_view {

struct TemperatureTotals {
    std::int32_t lowest;
    std::int32_t highest;
    std::int64_t sum;

    // Those of one reading.
    static TemperatureTotals of(std::int32_t hundredths) { return {hundredths, hundredths, hundredths}; }

    // Readings that follow these, whose totals are `more`; `empty` when
    // these are of no readings yet.
    void add(const TemperatureTotals& more, bool empty)
    {
        if (empty) {
            *this = more;
            return;
        }
        lowest = std::min(lowest, more.lowest);
        highest = std::max(highest, more.highest);
        sum += more.sum;
    }
};

}  // namespace log_view
