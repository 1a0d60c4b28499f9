/*
 * Writes the follower's state and readings as JSON text, appended piece by piece to one string.
 * statusJson describes the run as a whole, updateJson adds the readings a client does not have
 * yet, and rangeJson gives a chosen stretch, thinned when it holds too many readings for its
 * columns. Store indices count from 0 and ranges are half open, while the readings' numbers in
 * queries and output count from 1. Whatever has no value yet is written as null.
 */
#include "log_view/live_json.h"

#include <algorithm>
#include <array>

#include "log_reading/number_format.h"
#include "log_reading/temperature_mean.h"
#include "text_escape/json_string.h"
#include "text_format.h"

using log_reading::appendHundredths;
using text_escape::appendJsonString;

namespace {

// A range of up to this many readings a column is sent whole: uPlot draws
// that many as cheaply as the extremes, and the hover shows every reading.
constexpr std::uint64_t kWholeReadingsPerColumn = 2;

void appendTemperatureSummary(std::string& out, const ReadingStore& store)
{
    // With no readings there are no extremes, and the mean would have a count of zero to divide
    // by.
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
    // Both halves are needed, so a reading known only in part is written as null.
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

void appendLastProblem(std::string& out, const std::optional<LineProblem>& problem)
{
    if (!problem) {
        out += "null";
        return;
    }
    out += "{\"line\":";
    appendInteger(out, problem->lineNumber);
    out += ",\"message\":";
    appendJsonString(out, problem->message);
    out += '}';
}

// [a,b,...]: what `appendOne` writes for each of the indices.
template <typename Indices, typename AppendOne>
void appendArray(std::string& out, const Indices& indices, AppendOne appendOne)
{
    out += '[';
    bool first = true;
    for (const std::uint64_t index : indices) {
        out += first ? "" : ",";
        appendOne(index);
        first = false;
    }
    out += ']';
}

// "reading":[...],"temperature":[...],"value":[...] for the given indices.
template <typename Indices>
void appendSeries(std::string& out, const ReadingStore& store, const Indices& indices)
{
    out += "\"reading\":";
    // Index 0 goes out as reading 1, the same numbering that rangeJson takes in its query.
    appendArray(out, indices, [&](std::uint64_t index) { appendInteger(out, index + 1); });
    out += ",\"temperature\":";
    appendArray(out, indices, [&](std::uint64_t index) { appendHundredths(out, store.at(index).hundredths); });
    out += ",\"value\":";
    appendArray(out, indices, [&](std::uint64_t index) { appendInteger(out, store.at(index).value); });
}

// Consecutive indices made while looping, so that appendSeries takes a plain range as it takes a
// vector, without a list of numbers being built first. It offers just what a range-based for
// needs; begin must not be past end, as the iterator stops only on equality.
class IndexRange {
public:
    IndexRange(std::uint64_t begin, std::uint64_t end) : begin_(begin), end_(end) {}
    class Iterator {
    public:
        explicit Iterator(std::uint64_t at) : at_(at) {}
        std::uint64_t operator*() const { return at_; }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        std::uint64_t at_;
    };
    Iterator begin() const { return Iterator(begin_); }
    Iterator end() const { return Iterator(end_); }

private:
    std::uint64_t begin_;
    std::uint64_t end_;
};

// The readings worth drawing for [begin, end) in `columns` columns: for each,
// those that hold its extremes, each once, in reading order.
std::vector<std::uint64_t> columnExtremes(const ReadingStore& store, std::uint64_t begin, std::uint64_t end,
                                          std::uint64_t columns)
{
    std::vector<std::uint64_t> indices;
    const std::uint64_t count = end - begin;
    for (std::uint64_t column = 0; column < columns; ++column) {
        // Each column ends where the next begins, so no reading is skipped or counted twice even
        // when the division leaves a rest: 10 readings in 4 columns are cut at 0, 2, 5, 7 and 10.
        // Multiplying before dividing is what spreads the rest over the columns.
        const std::uint64_t first = begin + column * count / columns;
        const std::uint64_t last = begin + (column + 1) * count / columns;
        // More columns than readings leave some columns empty, and those have no extremes to ask
        // for.
        if (first == last) {
            continue;
        }
        const RangeExtremes found = store.extremes(first, last);
        std::array<std::uint64_t, 4> at{found.lowestTemperatureAt, found.highestTemperatureAt, found.lowestValueAt,
                                        found.highestValueAt};
        // One reading can hold several extremes, and std::unique drops only neighbours that are
        // equal, hence the sort: 7, 3, 7, 5 becomes 3, 5, 7. Sorting also puts the column's
        // indices in reading order.
        std::sort(at.begin(), at.end());
        const auto unique = std::unique(at.begin(), at.end());
        indices.insert(indices.end(), at.begin(), unique);
    }
    return indices;
}

}  // namespace

std::string statusJson(const LogFollower& follower)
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
    out += ",\"latest\":";
    appendLatest(out, status);
    out += ",\"temperature\":";
    appendTemperatureSummary(out, follower.readings());
    out += ",\"notice\":";
    appendJsonString(out, follower.runNotice());
    out += ",\"problems\":";
    appendInteger(out, follower.runProblems());
    out += ",\"lastProblem\":";
    appendLastProblem(out, follower.lastProblem());
    out += '}';
    return out;
}

std::string updateJson(const LogFollower& follower, std::uint64_t sentCount, std::uint64_t maxTail)
{
    const ReadingStore& store = follower.readings();
    const std::uint64_t end = store.size();
    // Starts after what the client has, but at most maxTail readings back: with 100 readings, 90
    // sent and a maxTail of 5, it starts at 95. A sentCount beyond the store is cut to its size
    // and gives an empty tail. The inner min keeps the unsigned subtraction from wrapping when the
    // store holds fewer than maxTail.
    const std::uint64_t begin = std::max(std::min(sentCount, end), end - std::min(end, maxTail));
    std::string out = "{\"status\":" + statusJson(follower) + ",\"tail\":{";
    appendSeries(out, store, IndexRange(begin, end));
    out += "}}";
    return out;
}

std::string rangeJson(const LogFollower& follower, const RangeQuery& query)
{
    const ReadingStore& store = follower.readings();
    // The query's numbers count from 1 and include both ends, so 3 to 5 becomes [2, 5). A range
    // wholly past the last reading comes out empty. `from` must be at least 1 and `to` no less
    // than from - 1, or the unsigned differences wrap.
    const std::uint64_t begin = std::min(query.from - 1, store.size());
    const std::uint64_t end = std::min(query.to, store.size());
    // With 500 columns, up to 1000 readings are sent whole; from 1001 on, each column gives at
    // most four. The reader learns from "every" which of the two it got.
    const bool every = end - begin <= kWholeReadingsPerColumn * query.columns;
    std::string out = "{\"run\":";
    appendInteger(out, follower.status().runs);
    out += ",\"count\":";
    appendInteger(out, store.size());
    out += ",\"every\":";
    out += every ? "true," : "false,";
    if (every) {
        appendSeries(out, store, IndexRange(begin, end));
    } else {
        appendSeries(out, store, columnExtremes(store, begin, end, query.columns));
    }
    out += '}';
    return out;
}
