/*
 * Writes the JSON that describes a followed log: its status, the newest readings, arrival times
 * and a chosen range of readings. The public functions take what they need from the follower, the
 * store and the time marks, and the helpers append each piece to one growing string. Inside,
 * readings are counted from 0 in half-open ranges; in the JSON they are numbered from 1, so 1 is
 * added wherever a reading's number is written. Nothing is locked here, so the sources must not
 * change during a call, or the fields of one answer could disagree.
 */
#include "log_view/live_json.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "log_reading/number_format.h"
#include "log_reading/temperature_mean.h"
#include "text_escape/json_string.h"
#include "text_format.h"

namespace log_view {

using log_reading::appendHundredths;
using text_escape::appendJsonString;

namespace {

// A range of up to this many readings a column is sent whole: uPlot draws
// that many as cheaply as the extremes, and the hover shows every reading.
constexpr std::uint64_t kWholeReadingsPerColumn = 2;
// Arrival times a column: enough to tell any reading's to within the column.
constexpr std::uint64_t kTimesPerColumn = 2;

void appendTemperatureSummary(std::string& out, const ReadingStore& store)
{
    // An empty store has no extremes and no mean, so the whole summary is null, not an object of
    // zeros.
    if (store.size() == 0) {
        out += "null";
        return;
    }
    const TemperatureTotals& totals = store.totals();
    out += "{\"min\":";
    appendHundredths(out, totals.lowest);
    out += ",\"mean\":";
    appendHundredths(out, log_reading::meanHundredths(totals.sum, store.size()));
    out += ",\"max\":";
    appendHundredths(out, totals.highest);
    out += '}';
}

void appendLatest(std::string& out, const FollowStatus& status)
{
    // Both parts are dereferenced below, so if either is absent the whole entry is null.
    if (!status.latestHundredths || !status.latestValue) {
        out += "null";
        return;
    }
    out += "{\"temperature\":";
    appendHundredths(out, *status.latestHundredths);
    out += ",\"value\":";
    appendInteger(out, *status.latestValue);
    out += '}';
}

void appendLastProblem(std::string& out, const std::optional<log_reading::LineProblem>& problem)
{
    if (!problem) {
        out += "null";
        return;
    }
    out += "{\"line\":";
    appendInteger(out, problem->lineNumber);
    out += ",\"message\":";
    // The message is text that may hold quotes or control characters, so it goes through the JSON
    // escaping, as the path and the notice do.
    appendJsonString(out, problem->message);
    out += '}';
}

// "reading":[...],"temperature":[...],"value":[...]: `numberOf(i)` is the
// number of the i-th reading, `readingOf(i)` the reading itself.
template <typename NumberOf, typename ReadingOf>
void appendSeries(std::string& out, std::size_t count, const NumberOf& numberOf, const ReadingOf& readingOf)
{
    // Three parallel arrays: position i in each belongs to the same reading, so all three loops
    // must run over the same `count`. The surrounding braces are the caller's, and a count of 0
    // gives three empty arrays. `readingOf` is called twice for each reading, which is why the
    // callers hand back references.
    out += "\"reading\":[";
    for (std::size_t i = 0; i < count; ++i) {
        out += i == 0 ? "" : ",";
        appendInteger(out, numberOf(i));
    }
    out += "],\"temperature\":[";
    for (std::size_t i = 0; i < count; ++i) {
        out += i == 0 ? "" : ",";
        appendHundredths(out, readingOf(i).hundredths);
    }
    out += "],\"value\":[";
    for (std::size_t i = 0; i < count; ++i) {
        out += i == 0 ? "" : ",";
        appendInteger(out, readingOf(i).value);
    }
    out += ']';
}

// For readings `first`, `first` + 1, ...
void appendSeries(std::string& out, std::uint64_t first, const std::vector<log_reading::Reading>& readings)
{
    // With `first` 40 and three readings, the numbers written are 41, 42 and 43.
    appendSeries(
        out, readings.size(), [&](std::size_t i) { return first + i + 1; },
        [&](std::size_t i) -> const log_reading::Reading& { return readings[i]; });
}

// For readings wherever they lie.
void appendSeries(std::string& out, const std::vector<IndexedReading>& readings)
{
    // These readings may have gaps between them, so each number comes from the reading's own
    // index, not from its position in the vector.
    appendSeries(
        out, readings.size(), [&](std::size_t i) { return readings[i].index + 1; },
        [&](std::size_t i) -> const log_reading::Reading& { return readings[i].reading; });
}

// How long ago the latest reading was seen, in milliseconds; null before the first.
void appendLatestAge(std::string& out, const FollowStatus& status)
{
    if (!status.latestReadingAt || !status.latestHundredths) {
        out += "null";
        return;
    }
    // An age is sent because a steady clock's own value means nothing outside this machine; the
    // steady clock also keeps the age right when the wall clock is set. The cast drops fractions
    // of a millisecond.
    const auto age = std::chrono::steady_clock::now() - *status.latestReadingAt;
    appendInteger(out, std::chrono::duration_cast<std::chrono::milliseconds>(age).count());
}

// [[first reading, count, first seen, last seen],...]
void appendArrivals(std::string& out, const std::vector<ArrivalSpan>& spans)
{
    out += '[';
    bool first = true;
    for (const ArrivalSpan& span : spans) {
        out += first ? "[" : ",[";
        // Only the start is shifted to count from 1: a span with `first` 0 and `count` 5 begins
        // "[1,5,".
        appendInteger(out, span.first + 1);
        out += ',';
        appendInteger(out, span.count);
        out += ',';
        appendInteger(out, span.firstSeenMs);
        out += ',';
        appendInteger(out, span.lastSeenMs);
        out += ']';
        first = false;
    }
    out += ']';
}

void appendHistory(std::string& out, const HistoryProgress& history)
{
    out += "{\"bytesRead\":";
    appendInteger(out, history.bytesRead);
    out += ",\"bytesTotal\":";
    appendInteger(out, history.bytesTotal);
    out += ",\"done\":";
    out += history.done ? "true" : "false";
    out += '}';
}

}  // namespace

// `count`, `untimed` and the temperature summary all cover the whole store, not just the readings
// a client has yet to get.
std::string statusJson(const LogFollower& follower, const TimeMarks& arrivals)
{
    const FollowStatus& status = follower.status();
    std::string out = "{\"log\":";
    appendJsonString(out, follower.path());
    out += ",\"state\":";
    out += status.following ? "\"following\"" : "\"waiting\"";
    out += ",\"run\":";
    appendInteger(out, status.runs);
    out += ",\"count\":";
    appendInteger(out, follower.readings().size());
    out += ",\"untimed\":";
    appendInteger(out, arrivals.untimedBefore(follower.readings().size()));
    out += ",\"latest\":";
    appendLatest(out, status);
    out += ",\"latestAge\":";
    appendLatestAge(out, status);
    out += ",\"temperature\":";
    appendTemperatureSummary(out, follower.readings());
    out += ",\"notice\":";
    appendJsonString(out, follower.runNotice());
    out += ",\"problems\":";
    appendInteger(out, follower.runProblems());
    out += ",\"lastProblem\":";
    appendLastProblem(out, follower.lastProblem());
    out += ",\"history\":";
    appendHistory(out, follower.history());
    out += '}';
    return out;
}

std::string updateJson(const LogFollower& follower, const TimeMarks& arrivals, std::uint64_t sentCount,
                       std::uint64_t maxTail)
{
    const ReadingStore& store = follower.readings();
    const std::uint64_t end = store.size();
    // Starts after what was sent, but at most `maxTail` readings back. With 1000 readings and a
    // `maxTail` of 100, a `sentCount` of 990 gives 991 to 1000, and one of 200 gives 901 to 1000,
    // leaving out those between. A `sentCount` beyond the end is cut to it and gives an empty
    // tail. The inner `min` keeps the unsigned subtraction from wrapping when the store holds
    // fewer than `maxTail`.
    const std::uint64_t begin = std::max(std::min(sentCount, end), end - std::min(end, maxTail));
    std::string out = "{\"status\":" + statusJson(follower, arrivals) + ",\"tail\":{";
    // The latest readings, which the store holds in memory.
    appendSeries(out, begin, store.readings(begin, end));
    out += "},\"times\":";
    // Every mark of the tail: one a second of the readings it carries.
    appendArrivals(out, arrivals.between(begin, end, 0));
    out += '}';
    return out;
}

std::string timesJson(const LogFollower& follower, const TimeMarks& arrivals, const RangeQuery& query)
{
    const std::uint64_t count = follower.readings().size();
    // `query.from` and `query.to` count from 1 and are both included: 101 to 200 becomes the
    // half-open 100 to 200. `from` must be at least 1, or the subtraction wraps. A range wholly
    // past the end has both bounds cut to `count` and is empty.
    const std::uint64_t begin = std::min(query.from - 1, count);
    const std::uint64_t end = std::min(query.to, count);
    std::string out = "{\"run\":";
    appendInteger(out, follower.status().runs);
    out += ",\"times\":";
    // For 400 columns this passes 800, where `updateJson` passes 0 to get every mark.
    appendArrivals(out, arrivals.between(begin, end, kTimesPerColumn * query.columns));
    out += '}';
    return out;
}

// The run number comes from the caller, since a store alone is given here and not the follower.
std::string rangeJson(std::uint64_t run, const ReadingStore& store, const RangeQuery& query)
{
    const std::uint64_t begin = std::min(query.from - 1, store.size());
    const std::uint64_t end = std::min(query.to, store.size());
    // For 500 columns, up to 1000 readings go out whole, and 1001 are reduced to the extremes of
    // each column. `from` must not exceed `to` by more than 1, so that `begin` stays at or below
    // `end` and the difference cannot wrap.
    const bool every = end - begin <= kWholeReadingsPerColumn * query.columns;
    std::string out = "{\"run\":";
    appendInteger(out, run);
    out += ",\"count\":";
    // The size of the whole store, not of the range asked for.
    appendInteger(out, store.size());
    out += ",\"every\":";
    out += every ? "true," : "false,";
    // Whole ranges are consecutive, so the first index is enough to number them; extremes carry an
    // index each.
    if (every) {
        appendSeries(out, begin, store.readings(begin, end));
    } else {
        appendSeries(out, store.columnExtremes(begin, end, query.columns));
    }
    out += '}';
    return out;
}

}  // namespace log_view
