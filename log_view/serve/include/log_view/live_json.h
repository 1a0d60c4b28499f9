// The JSON the page reads: the state of the run, the readings since the page
// last heard, and any range of the run at the page's resolution.
#pragma once

#include <cstdint>
#include <string>

#include "log_view/log_follower.h"
#include "log_view/time_marks.h"

namespace log_view {

// Readings are numbered from 1, as the page and the CSV show them.
struct RangeQuery {
    std::uint64_t from;     // first reading number
    std::uint64_t to;       // last reading number, included
    std::uint64_t columns;  // how many pixel columns the chart has for it
};

// {"log":..., "state":..., "run":..., "count":..., "latest":..., ...}, with
// "untimed": how many readings of the run were in the log before log-view
// started, and so have no time of day.
std::string statusJson(const LogFollower& follower, const TimeMarks& arrivals);

// The status, and the readings from index `sentCount` on (at most the last
// `maxTail` of them) with the times they were seen arriving, as
// {"status":{...},"tail":{"reading":[...],"temperature":[...],"value":[...]},"times":[...]}.
std::string updateJson(const LogFollower& follower, const TimeMarks& arrivals, std::uint64_t sentCount,
                       std::uint64_t maxTail);

// When the readings of the range were seen arriving:
// {"run":R,"times":[[first reading, count, first seen ms, last seen ms],...]},
// at most about two a column.
std::string timesJson(const LogFollower& follower, const TimeMarks& arrivals, const RangeQuery& query);

// Every reading of the range when it has no more than two a column; else,
// for each column, the readings with its lowest and highest temperature and
// value, in order. `store` is of run number `run`; it reads the log back, so
// it may be a frozen one, on another thread.
std::string rangeJson(std::uint64_t run, const ReadingStore& store, const RangeQuery& query);

}  // namespace log_view
