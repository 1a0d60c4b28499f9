// The live figures of the follower, in one place for whatever reports them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace log_view {

struct FollowStatus {
    bool following = false;
    std::uint64_t runReadings = 0;
    std::uint64_t runs = 0;
    std::uint64_t malformedLines = 0;
    std::optional<std::int32_t> latestHundredths;
    std::optional<int> latestValue;
    std::optional<std::chrono::steady_clock::time_point> latestReadingAt;
};

}  // namespace log_view
