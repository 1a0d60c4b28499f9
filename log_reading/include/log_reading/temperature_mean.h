// The mean temperature as the log tools show it, so that log-plot's chart and
// log-view's page of the same log agree to the hundredth.
#pragma once

#include <cstdint>

namespace log_reading {

// The mean of `count` temperatures whose hundredths add up to `sum`, to the
// nearest hundredth, half up (temperatures are never negative); `count` > 0.
inline std::int64_t meanHundredths(std::int64_t sum, std::uint64_t count)
{
    const auto signedCount = static_cast<std::int64_t>(count);
    return (2 * sum + signedCount) / (2 * signedCount);
}

}  // namespace log_reading
