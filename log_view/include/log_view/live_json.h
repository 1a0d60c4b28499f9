// The JSON the page reads: the state of the run, the readings since the page
// last heard, and any range of the run at the page's resolution.
#pragma once

#include <cstdint>
#include <string>

#include "log_view/log_follower.h"

// Readings are numbered from 1, as the page and the CSV show them.
struct RangeQuery {
    std::uint64_t from;     // first reading number
    std::uint64_t to;       // last reading number, included
    std::uint64_t columns;  // how many pixel columns the chart has for it
};

// {"log":..., "state":..., "run":..., "count":..., "latest":..., ...}
std::string statusJson(const LogFollower& follower);

// The status, and the readings from index `sentCount` on (at most the last
// `maxTail` of them) as {"status":{...},"tail":{"from":N,"temperature":[...],"value":[...]}}.
std::string updateJson(const LogFollower& follower, std::uint64_t sentCount, std::uint64_t maxTail);

// Every reading of the range when it has no more than two a column; else,
// for each column, the readings with its lowest and highest temperature and
// value, in order.
std::string rangeJson(const LogFollower& follower, const RangeQuery& query);
