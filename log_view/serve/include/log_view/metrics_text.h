// What log-view tells a Prometheus server on GET /metrics: the follower's
// figures in the text exposition format, version 0.0.4.
#pragma once

#include <chrono>
#include <string>

#include "log_view/follow_status.h"

namespace log_view {

// The Content-Type that says which format a scrape gets.
inline constexpr char kMetricsContentType[] = "text/plain; version=0.0.4; charset=utf-8";

struct ScrapeTimes {
    std::chrono::steady_clock::time_point now;           // what the latest reading's age is measured against
    std::chrono::system_clock::time_point processStart;  // when log-view started, as wall-clock time
};

// The whole answer to a scrape. It only formats the figures it is given: a
// scrape reads nothing and writes nothing.
std::string renderMetrics(const FollowStatus& status, const ScrapeTimes& times);

}  // namespace log_view
