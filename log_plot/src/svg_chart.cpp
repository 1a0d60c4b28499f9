/*
 * Draws a log's summary as an SVG chart: temperature against the left axis, value against the
 * right one, reading number along the bottom. The figures come first, then the scales made from
 * them, and then each draw function adds its elements to one SvgWriter, whose finish gives the
 * text. SVG paints in document order, so the order of the draw calls decides what covers what. A
 * log without readings takes a path of its own, with no scales or axes.
 */
#include "log_plot/svg_chart.h"

#include <algorithm>

#include "chart_layout.h"
#include "linear_scale.h"
#include "log_plot/axis_ticks.h"
#include "log_reading/log_format.h"
#include "log_reading/number_format.h"
#include "svg_writer.h"
#include "temperature_stats.h"

namespace log_plot {

using log_reading::formatCount;
using log_reading::formatHundredths;
using log_reading::kHundredthsPerDegree;
using log_reading::kMaxValue;
using log_reading::readingsPhrase;

// The points were thinned for kChartColumns columns before they come here; a plot of another width
// would show them too sparse or too crowded.
static_assert(kChartColumns == kPlotWidth, "a series has a point or two for each pixel column");

namespace {

// The classes named here are the ones the draw functions pass. text-anchor also decides what a
// label's x means: the right edge for temperature labels, the left edge for value labels, the
// middle for reading labels and axis titles.
constexpr char kStyleSheet[] =
    "svg { font-family: 'DejaVu Sans', Arial, Helvetica, sans-serif; font-size: 12px; }\n"
    ".background { fill: #ffffff; }\n"
    ".frame { fill: none; stroke: #555555; stroke-width: 1; }\n"
    ".grid { stroke: #e6e6e6; stroke-width: 1; }\n"
    ".tick { stroke: #555555; stroke-width: 1; }\n"
    ".title { font-size: 16px; font-weight: bold; fill: #222222; }\n"
    ".subtitle, .empty-note { fill: #666666; }\n"
    ".empty-note { font-size: 16px; text-anchor: middle; }\n"
    ".axis-title { fill: #333333; text-anchor: middle; }\n"
    ".reading-label { fill: #333333; text-anchor: middle; }\n"
    ".temperature-label { fill: #a93226; text-anchor: end; }\n"
    ".value-label { fill: #1f618d; text-anchor: start; }\n"
    ".legend { fill: #333333; }\n"
    ".temperature-series { fill: none; stroke: #c0392b; stroke-width: 1.5; stroke-linejoin: round; }\n"
    ".value-series { fill: none; stroke: #2e86c1; stroke-width: 1; stroke-linejoin: round; "
    "stroke-opacity: 0.8; }\n"
    ".temperature-marker { fill: #c0392b; }\n"
    ".value-marker { fill: #2e86c1; fill-opacity: 0.8; }\n";

// The CSS classes of one series; both must have a rule in kStyleSheet. The legend uses lineClass
// too, so its swatch follows any change to the line.
struct SeriesLook {
    const char* lineClass;
    const char* markerClass;
};

constexpr SeriesLook kTemperatureLook{"temperature-series", "temperature-marker"};
constexpr SeriesLook kValueLook{"value-series", "value-marker"};

// A flat temperature still gets an axis: this much either side of it.
constexpr std::int64_t kFlatTemperatureMargin = kHundredthsPerDegree;
// A lone reading sits in the middle of the reading axis, this far from either end.
constexpr double kLoneReadingMargin = 0.5;
constexpr double kHalf = 0.5;
// Readings are numbered from 1 on the axis, while SeriesPoint indexes count from 0; drawSeries
// adds this to get from one to the other.
constexpr std::int64_t kFirstReading = 1;

// The scales that turn data into pixels. `temperature` is the range temperatureY was built from,
// kept with its step so that the ticks and the scale agree.
struct ChartAxes {
    LinearScale readingX;
    LinearScale temperatureY;
    LinearScale valueY;
    AxisRange temperature;
    std::int64_t readingCount;
};

LinearScale readingScale(std::int64_t readingCount)
{
    const bool lone = readingCount == kFirstReading;
    const double low = lone ? kFirstReading - kLoneReadingMargin : kFirstReading;
    const double high = lone ? kFirstReading + kLoneReadingMargin : static_cast<double>(readingCount);
    return {low, high, kPlotLeft, kPlotRight};
}

AxisRange temperatureRange(const TemperatureStats& stats)
{
    std::int64_t low = stats.minimum;
    std::int64_t high = stats.maximum;
    if (low == high) {
        // In hundredths: a flat 2350 becomes 2250 to 2450. The low end does not go below zero, so
        // a flat 30 becomes 0 to 130.
        low = std::max<std::int64_t>(0, low - kFlatTemperatureMargin);
        high += kFlatTemperatureMargin;
    }
    return niceRange(low, high, kMostTemperatureIntervals);
}

// The vertical scales run from kPlotBottom to kPlotTop because y grows downwards in SVG, and
// larger readings belong higher up. The value axis spans 0 to kMaxValue whatever the log holds, so
// value lines of different charts can be compared.
ChartAxes chartAxes(const LogSummary& log, const TemperatureStats& stats)
{
    const AxisRange temperature = temperatureRange(stats);
    const auto count = static_cast<std::int64_t>(log.readingCount);
    return {readingScale(count),
            {static_cast<double>(temperature.low), static_cast<double>(temperature.high), kPlotBottom, kPlotTop},
            {0, static_cast<double>(kMaxValue), kPlotBottom, kPlotTop},
            temperature,
            count};
}

// Serves both as the title given to SvgWriter and as the heading drawn on the chart.
std::string headline(const LogSummary& log, const TemperatureStats& stats)
{
    return "Temperature log: " + readingsPhrase(log.readingCount) + ", min " + formatHundredths(stats.minimum) +
           ", mean " + formatHundredths(stats.mean) + ", max " + formatHundredths(stats.maximum);
}

void drawHeading(SvgWriter& svg, const std::string& headline, const std::string& sourceName)
{
    // The background must be the first thing drawn, or it would cover what came before it.
    svg.rect({0, 0}, kChartWidth, kChartHeight, "background");
    svg.text({kPlotLeft, kTitleBaseline}, headline, "title");
    svg.text({kPlotLeft, kSubtitleBaseline}, sourceName, "subtitle");
}

void drawFrame(SvgWriter& svg)
{
    svg.rect({kPlotLeft, kPlotTop}, kPlotWidth, kPlotHeight, "frame");
}

void drawTemperatureAxis(SvgWriter& svg, const ChartAxes& axes)
{
    const AxisRange& range = axes.temperature;
    // Taken from the step and not from each tick, so that all labels of the axis have the same
    // number of decimals.
    const int decimals = labelDecimals(range.step);
    for (std::int64_t tick : ticksBetween(range.low, range.high, range.step)) {
        const double y = axes.temperatureY(static_cast<double>(tick));
        // Only this axis draws lines across the plot; the value ticks on the right need not fall
        // at the same heights.
        svg.line({kPlotLeft, y}, {kPlotRight, y}, "grid");
        svg.line({kPlotLeft - kTickLength, y}, {kPlotLeft, y}, "tick");
        svg.tickLabel({kPlotLeft - kTickLabelGap, y}, formatHundredths(tick, decimals), "temperature-label");
    }
    svg.upwardText({kTemperatureTitleX, kPlotTop + kPlotHeight * kHalf}, "temperature", "axis-title");
}

void drawValueAxis(SvgWriter& svg, const ChartAxes& axes)
{
    const std::int64_t step = niceStep(kMaxValue, kMostValueIntervals);
    for (std::int64_t tick : ticksBetween(0, kMaxValue, step)) {
        const double y = axes.valueY(static_cast<double>(tick));
        svg.line({kPlotRight, y}, {kPlotRight + kTickLength, y}, "tick");
        svg.tickLabel({kPlotRight + kTickLabelGap, y}, std::to_string(tick), "value-label");
    }
    svg.upwardText({kValueTitleX, kPlotTop + kPlotHeight * kHalf}, "value (0-" + std::to_string(kMaxValue) + ")",
                   "axis-title");
}

void drawReadingAxis(SvgWriter& svg, const ChartAxes& axes)
{
    const std::int64_t last = axes.readingCount;
    // The span is one less than the count: 1000 readings span 999. A lone reading asks for a step
    // over a span of 0, and for ticks from 1 to 1.
    const std::int64_t step = niceStep(last - kFirstReading, kMostReadingIntervals);
    for (std::int64_t tick : ticksBetween(kFirstReading, last, step)) {
        const double x = axes.readingX(static_cast<double>(tick));
        svg.line({x, kPlotBottom}, {x, kPlotBottom + kTickLength}, "tick");
        svg.text({x, kReadingLabelBaseline}, formatCount(static_cast<std::uint64_t>(tick)), "reading-label");
    }
    svg.text({kPlotLeft + kPlotWidth * kHalf, kReadingTitleBaseline}, "reading number", "axis-title");
}

// `series` must be in reading order, since the line joins the points as they come. `x` expects
// reading numbers from 1 and `y` the unit of the series: hundredths for temperature, plain numbers
// for value.
void drawSeries(SvgWriter& svg, const std::vector<SeriesPoint>& series, const LinearScale& x, const LinearScale& y,
                const SeriesLook& look)
{
    std::vector<Point> points;
    points.reserve(series.size());
    for (const SeriesPoint& kept : series) {
        points.push_back({x(static_cast<double>(kept.index + kFirstReading)), y(static_cast<double>(kept.value))});
    }
    svg.polyline(points, look.lineClass);
    // Counts the points kept, not the log's readings. A line through one point has no length, so a
    // lone reading is visible only through its marker.
    if (points.size() <= kMostMarkedPoints) {
        for (const Point& point : points) {
            svg.circle(point, kMarkerRadius, look.markerClass);
        }
    }
}

void drawLegendEntry(SvgWriter& svg, double left, const char* label, const char* seriesClass)
{
    // Raised from the text's baseline, so that the swatch sits beside the letters and not under
    // them.
    const double swatchY = kLegendBaseline - kLegendSwatchRaise;
    svg.line({left, swatchY}, {left + kLegendSwatchLength, swatchY}, seriesClass);
    svg.text({left + kLegendSwatchLength + kLegendGap, kLegendBaseline}, label, "legend");
}

void drawLegend(SvgWriter& svg)
{
    // Places the entries back from the plot's right edge; the 2 is the number of entries and must
    // change with them.
    const double firstLeft = kPlotRight - 2 * kLegendEntryWidth;
    drawLegendEntry(svg, firstLeft, "temperature", kTemperatureLook.lineClass);
    drawLegendEntry(svg, firstLeft + kLegendEntryWidth, "value", kValueLook.lineClass);
}

// Needs at least one reading. The grid comes before the series and so lies under them; the frame
// comes after and keeps its edge visible where a line runs along it. The frame has no fill, so it
// hides nothing inside.
std::string chartOfReadings(const LogSummary& log, const std::string& sourceName)
{
    const TemperatureStats stats = temperatureStats(log);
    const ChartAxes axes = chartAxes(log, stats);
    const std::string title = headline(log, stats);
    SvgWriter svg(kChartWidth, kChartHeight, kStyleSheet, title);
    drawHeading(svg, title, sourceName);
    drawTemperatureAxis(svg, axes);
    drawValueAxis(svg, axes);
    drawReadingAxis(svg, axes);
    // The value goes underneath: the temperature is what people came to see.
    drawSeries(svg, log.valuePoints, axes.readingX, axes.valueY, kValueLook);
    drawSeries(svg, log.temperaturePoints, axes.readingX, axes.temperatureY, kTemperatureLook);
    drawFrame(svg);
    drawLegend(svg);
    return svg.finish();
}

// Shares heading and frame with the full chart, so both have the same size and layout; the note is
// centred in the plot by its class.
std::string chartWithoutReadings(const std::string& sourceName)
{
    const std::string title = "Temperature log: no readings";
    SvgWriter svg(kChartWidth, kChartHeight, kStyleSheet, title);
    drawHeading(svg, title, sourceName);
    drawFrame(svg);
    svg.text({kPlotLeft + kPlotWidth * kHalf, kPlotTop + kPlotHeight * kHalf}, "There are no readings in this log.",
             "empty-note");
    return svg.finish();
}

}  // namespace

std::string renderChart(const LogSummary& log, const std::string& sourceName)
{
    // Zero readings must not reach the scales: readingScale would run from 1 down to 0, and there
    // would be no minimum, mean or maximum to put in the headline.
    if (log.readingCount == 0) {
        return chartWithoutReadings(sourceName);
    }
    return chartOfReadings(log, sourceName);
}

}  // namespace log_plot
