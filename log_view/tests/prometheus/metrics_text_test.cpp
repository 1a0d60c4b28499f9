// The text of a scrape: exact numbers from the follower's figures, and text
// that Prometheus's own checker accepts.
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "log_view/metrics_text.h"
#include "test_support/monitor_session.h"

namespace log_view {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A fixed "now", so that ages come out the same on every run. An age longer than 1000 s puts the
// reading before the clock's epoch (1000 - 86400.123 = -85400.123 s), which the signed tick count
// allows.
const std::chrono::steady_clock::time_point kNow = std::chrono::steady_clock::time_point{} + seconds(1000);
// The second time is the process start: 1766380000123 ms after the Unix epoch, which a scrape must
// print in seconds as 1766380000.123, no digit lost.
const ScrapeTimes kTimes{kNow, std::chrono::system_clock::time_point{} + milliseconds(1766380000123)};

// Leaves out the HELP and TYPE lines, whose exact text SaysWhatEachFamilyIsAndOfWhichType checks.
// Each kept line gets back the line end that getline took, so a missing line end after the last
// sample goes unnoticed here; the exact comparison there catches it.
std::string sampleLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string samples;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match at the line's start alone. An empty line gives npos and
        // is kept, so a stray blank line makes the comparison fail.
        if (line.rfind('#', 0) != 0) {
            samples += line + "\n";
        }
    }
    return samples;
}

// What `promtool check metrics` says of `text`: empty when it has nothing to say.
std::string promtoolComplaints(const std::string& text)
{
    ScratchDir dir;
    writeWholeFile(dir.file("scrape.txt"), text);
    // After -c and the script, sh takes the next arguments as $0 and $1: promtool's path and the
    // scrape file, which is fed to its standard input. Quoting them keeps paths with spaces whole,
    // and exec puts promtool in the shell's place, so the exit status is its own.
    ProgramEnd end = runProgram(
        {{"/bin/sh", "-c", R"(exec "$0" check metrics < "$1")", PROMTOOL_EXE, dir.file("scrape.txt")}, "", {}},
        kProgramTimeoutMs);
    // A status of 0 is not enough: anything printed on either stream counts as a complaint too.
    if (end.exited && end.exitStatus == 0 && end.out.empty() && end.err.empty()) {
        return "";
    }
    return "status " + std::to_string(end.exitStatus) + ": " + end.out + end.err;
}

// A followed log whose latest reading is `age` old at kNow, so rendering with kTimes must give
// that same age back. A negative age puts the reading after kNow. The three counters differ from
// one another, so a renderer that mixed them up would fail the comparison.
FollowStatus runWithReading(std::int32_t hundredths, int value, milliseconds age)
{
    FollowStatus status;
    status.following = true;
    status.runReadings = 1234;
    status.runs = 1;
    status.malformedLines = 2;
    status.latestHundredths = hundredths;
    status.latestValue = value;
    status.latestReadingAt = kNow - age;
    return status;
}

// Compares the whole scrape, so the order of the families, their HELP and TYPE lines and the last
// line end are all fixed here. 2350 hundredths come out as 23.50 and 1500 ms as 1.500.
TEST(MetricsText, SaysWhatEachFamilyIsAndOfWhichType)
{
    EXPECT_EQ(renderMetrics(runWithReading(2350, 42, milliseconds(1500)), kTimes),
              "# HELP logview_temperature Latest temperature of the current run, as the board reports it (the log "
              "does not say the unit).\n"
              "# TYPE logview_temperature gauge\n"
              "logview_temperature 23.50\n"
              "# HELP logview_value Latest 8-bit value of the current run (0-255).\n"
              "# TYPE logview_value gauge\n"
              "logview_value 42\n"
              "# HELP logview_run_readings_total Readings in the current run; starts again at 0 when the log is "
              "emptied.\n"
              "# TYPE logview_run_readings_total counter\n"
              "logview_run_readings_total 1234\n"
              "# HELP logview_runs_total Runs seen: the log found, then each time it was emptied, replaced or came "
              "back.\n"
              "# TYPE logview_runs_total counter\n"
              "logview_runs_total 1\n"
              "# HELP logview_following 1 while the log is being followed, 0 while it is missing.\n"
              "# TYPE logview_following gauge\n"
              "logview_following 1\n"
              "# HELP logview_malformed_lines_total Lines of the log that were not readings, since log-view started.\n"
              "# TYPE logview_malformed_lines_total counter\n"
              "logview_malformed_lines_total 2\n"
              "# HELP logview_latest_reading_age_seconds Seconds since log-view read the latest reading from the log.\n"
              "# TYPE logview_latest_reading_age_seconds gauge\n"
              "logview_latest_reading_age_seconds 1.500\n"
              "# HELP process_start_time_seconds Start time of the process since unix epoch in seconds.\n"
              "# TYPE process_start_time_seconds gauge\n"
              "process_start_time_seconds 1766380000.123\n");
}

// One state of the follower and the sample lines it must give, in the order they are rendered.
struct ScrapeCase {
    // Spelled out: GCC 12 fails on a braced list that copies a FollowStatus
    // into an aggregate.
    ScrapeCase(const char* what, const FollowStatus& status, std::string samples)
        : what(what), status(status), samples(std::move(samples))
    {
    }

    // Names the case in a failure's message.
    const char* what;
    FollowStatus status;
    std::string samples;  // all but the start time, which every scrape ends with
};

// kTimes' start time as printed. It is kept apart from the cases because it does not depend on the
// follower's status.
const std::string kStartSample = "process_start_time_seconds 1766380000.123\n";

// A status with nothing set: the counters and the following gauge are still printed, as 0, while
// temperature, value and age have no line at all.
FollowStatus logMissing()
{
    return {};
}

// A new run has no reading yet; the age still counts from the last run's.
FollowStatus emptiedAfterARun()
{
    FollowStatus status = runWithReading(2350, 42, seconds(61));
    status.runReadings = 0;
    status.runs = 2;
    // Without these two the temperature and value lines must go. latestReadingAt stays set, so the
    // age line remains, at 61.000.
    status.latestHundredths.reset();
    status.latestValue.reset();
    return status;
}

// 2^64 - 1 must print as 18446744073709551615: a double would round it to ...616 and a signed
// 64-bit number would show -1. The reading is 0 in every part, which must still be printed: a
// reading of zero is not a missing one.
FollowStatus countersAtTheirLimit()
{
    FollowStatus status = runWithReading(0, 0, milliseconds(0));
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    status.runReadings = kMax;
    status.runs = kMax;
    status.malformedLines = kMax;
    return status;
}

std::vector<ScrapeCase> scrapeCases()
{
    return {
        {"log missing, nothing read yet", logMissing(),
         "logview_run_readings_total 0\nlogview_runs_total 0\nlogview_following 0\nlogview_malformed_lines_total 0\n"},
        {"emptied log, no reading in the new run", emptiedAfterARun(),
         "logview_run_readings_total 0\nlogview_runs_total 2\nlogview_following 1\nlogview_malformed_lines_total 2\n"
         "logview_latest_reading_age_seconds 61.000\n"},
        {"counters at their limit", countersAtTheirLimit(),
         "logview_temperature 0.00\nlogview_value 0\nlogview_run_readings_total 18446744073709551615\n"
         "logview_runs_total 18446744073709551615\nlogview_following 1\n"
         "logview_malformed_lines_total 18446744073709551615\nlogview_latest_reading_age_seconds 0.000\n"},
        {"hottest reading, full value", runWithReading(16383, 255, milliseconds(7)),
         "logview_temperature 163.83\nlogview_value 255\nlogview_run_readings_total 1234\nlogview_runs_total 1\n"
         "logview_following 1\nlogview_malformed_lines_total 2\nlogview_latest_reading_age_seconds 0.007\n"},
    };
}

// The sample lines are compared as a whole, so a line too many fails as surely as one that is
// missing. promtool gets the full text, comment lines included, and is started once for each case.
TEST(MetricsText, GivesEveryFigureOfTheFollowerAndLeavesOutWhatIsNotThereYet)
{
    for (const ScrapeCase& scrape : scrapeCases()) {
        const std::string text = renderMetrics(scrape.status, kTimes);

        EXPECT_EQ(sampleLines(text), scrape.samples + kStartSample) << scrape.what;
        EXPECT_EQ(promtoolComplaints(text), "") << scrape.what << "\n" << text;
    }
}

std::string sampleOf(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The added space ends the name, so a longer name that begins the same way does not match.
        // HELP and TYPE lines start with '#' and cannot match either.
        if (line.rfind(name + " ", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    // Equals no number a test expects, so a missing line fails with a message that says so.
    return "(no sample)";
}

// Spelled from the integers, as the log spells them; a float on the way would
// print 0.049999 or 23.5.
TEST(MetricsText, PrintsTheTemperatureExactlyFromItsHundredths)
{
    // 5 needs its fraction padded to two digits. -5 is the hard one: in integers -5 / 100 is 0,
    // which has no sign, so the minus must come from the number itself to give -0.05.
    const struct {
        std::int32_t hundredths;
        const char* text;
    } cases[] = {{0, "0.00"},     {5, "0.05"},       {50, "0.50"},  {2345, "23.45"},  {2350, "23.50"},
                 {3000, "30.00"}, {16383, "163.83"}, {-5, "-0.05"}, {-2350, "-23.50"}};
    for (const auto& temperature : cases) {
        const std::string text = renderMetrics(runWithReading(temperature.hundredths, 1, seconds(1)), kTimes);

        EXPECT_EQ(sampleOf(text, "logview_temperature"), temperature.text) << temperature.hundredths;
    }
}

// Milliseconds become three padded decimals: 1 gives 0.001 and 86400123 gives 86400.123. At -20
// the reading lies 20 ms after the scrape's time, and the age must stay at 0.000.
TEST(MetricsText, GivesTheAgeInSecondsAndNeverBelowZero)
{
    const struct {
        milliseconds age;
        const char* text;
    } cases[] = {{milliseconds(0), "0.000"},
                 {milliseconds(1), "0.001"},
                 {milliseconds(999), "0.999"},
                 {milliseconds(30000), "30.000"},
                 {milliseconds(86400123), "86400.123"},
                 {milliseconds(-20), "0.000"}};
    for (const auto& age : cases) {
        const std::string text = renderMetrics(runWithReading(2350, 42, age.age), kTimes);

        EXPECT_EQ(sampleOf(text, "logview_latest_reading_age_seconds"), age.text) << age.age.count();
    }
}

}  // namespace

}  // namespace log_view
