#include "log_view/metrics_text.h"

#include <cstdint>
#include <string_view>

#include "reading_format/fixed_point.h"
#include "reading_format/log_lines.h"
#include "text_format.h"

namespace log_view {

namespace {

struct MetricFamily {
    std::string_view name;
    std::string_view type;
    std::string_view help;
};

// Named by Prometheus's conventions: the program as prefix, base units
// (seconds), `_total` on counters. A reading-dependent family is left out
// while there is no reading, rather than shown with a made-up number.
constexpr MetricFamily kTemperature{
    "logview_temperature", "gauge",
    "Latest temperature of the current run, as the board reports it (the log does not say the unit)."};
constexpr MetricFamily kValue{"logview_value", "gauge", "Latest 8-bit value of the current run (0-255)."};
constexpr MetricFamily kRunReadings{"logview_run_readings_total", "counter",
                                    "Readings in the current run; starts again at 0 when the log is emptied."};
constexpr MetricFamily kRuns{"logview_runs_total", "counter",
                             "Runs seen: the log found, then each time it was emptied, replaced or came back."};
constexpr MetricFamily kFollowing{"logview_following", "gauge",
                                  "1 while the log is being followed, 0 while it is missing."};
constexpr MetricFamily kMalformedLines{"logview_malformed_lines_total", "counter",
                                       "Lines of the log that were not readings, since log-view started."};
constexpr MetricFamily kReadingAge{"logview_latest_reading_age_seconds", "gauge",
                                   "Seconds since log-view read the latest reading from the log."};
constexpr MetricFamily kProcessStart{"process_start_time_seconds", "gauge",
                                     "Start time of the process since unix epoch in seconds."};

// Times go out in seconds with millisecond decimals, the temperature with the
// two decimals the log has: both as integers put together, never through a
// floating-point number that would print 23.499999.
constexpr int kMillisecondDecimals = 3;
constexpr int kHundredthDecimals = reading_format::kTemperatureDecimals;

// HELP and TYPE, then the name of the family's one sample; its value follows.
void startSample(std::string& out, const MetricFamily& family)
{
    out += "# HELP ";
    out += family.name;
    out += ' ';
    out += family.help;
    out += "\n# TYPE ";
    out += family.name;
    out += ' ';
    out += family.type;
    out += '\n';
    out += family.name;
    out += ' ';
}

template <typename Integer>
void appendIntegerSample(std::string& out, const MetricFamily& family, Integer number)
{
    startSample(out, family);
    appendInteger(out, number);
    out += '\n';
}

void appendFixedPointSample(std::string& out, const MetricFamily& family, std::int64_t units, int decimals)
{
    startSample(out, family);
    reading_format::appendFixedPoint(out, units, decimals);
    out += '\n';
}

std::int64_t millisecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    // The reading was stamped on the same clock before the scrape began; a
    // negative age could only come from a caller's mistake, and reads as 0.
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    return age < 0 ? 0 : age;
}

}  // namespace

std::string renderMetrics(const FollowStatus& status, const ScrapeTimes& times)
{
    // Room for every family's HELP, TYPE and sample line, so the text is
    // built without growing.
    constexpr std::size_t kExpectedSize = 2048;
    std::string out;
    out.reserve(kExpectedSize);
    if (status.latestHundredths) {
        appendFixedPointSample(out, kTemperature, *status.latestHundredths, kHundredthDecimals);
    }
    if (status.latestValue) {
        appendIntegerSample(out, kValue, *status.latestValue);
    }
    appendIntegerSample(out, kRunReadings, status.runReadings);
    appendIntegerSample(out, kRuns, status.runs);
    appendIntegerSample(out, kFollowing, status.following ? 1 : 0);
    appendIntegerSample(out, kMalformedLines, status.malformedLines);
    if (status.latestReadingAt) {
        appendFixedPointSample(out, kReadingAge, millisecondsBetween(*status.latestReadingAt, times.now),
                               kMillisecondDecimals);
    }
    const auto startMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(times.processStart.time_since_epoch()).count();
    appendFixedPointSample(out, kProcessStart, startMs, kMillisecondDecimals);
    return out;
}

}  // namespace log_view
