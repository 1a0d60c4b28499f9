#include "svg_chart.h"

#include <algorithm>

#include "axis_ticks.h"
#include "chart_layout.h"
#include "column_summary.h"
#include "linear_scale.h"
#include "log_format.h"
#include "number_format.h"
#include "svg_writer.h"
#include "temperature_stats.h"

namespace log_plot {

namespace {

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

struct SeriesLook {
    const char* line_class;
    const char* marker_class;
};

constexpr SeriesLook kTemperatureLook{"temperature-series", "temperature-marker"};
constexpr SeriesLook kValueLook{"value-series", "value-marker"};

// A flat temperature still gets an axis: this much either side of it.
constexpr std::int64_t kFlatTemperatureMargin = kHundredthsPerDegree;
// A lone reading sits in the middle of the reading axis, this far from either end.
constexpr double kLoneReadingMargin = 0.5;
constexpr double kHalf = 0.5;
constexpr std::int64_t kFirstReading = 1;
constexpr std::int64_t kHundredthsPerTenth = 10;

struct ChartAxes {
    LinearScale reading_x;
    LinearScale temperature_y;
    LinearScale value_y;
    AxisRange temperature;
    std::int64_t reading_count;
};

// Whole degrees for steps of whole degrees, and so on, so labels carry no
// zeros that mean nothing.
int label_decimals(std::int64_t step_hundredths)
{
    if (step_hundredths % kHundredthsPerDegree == 0)
        return 0;
    if (step_hundredths % kHundredthsPerTenth == 0)
        return 1;
    return kTemperatureDecimals;
}

LinearScale reading_scale(std::int64_t reading_count)
{
    const bool lone = reading_count == kFirstReading;
    const double low = lone ? kFirstReading - kLoneReadingMargin : kFirstReading;
    const double high = lone ? kFirstReading + kLoneReadingMargin : static_cast<double>(reading_count);
    return {low, high, kPlotLeft, kPlotRight};
}

AxisRange temperature_range(const TemperatureStats& stats)
{
    std::int64_t low = stats.minimum;
    std::int64_t high = stats.maximum;
    if (low == high) {
        low = std::max<std::int64_t>(0, low - kFlatTemperatureMargin);
        high += kFlatTemperatureMargin;
    }
    return nice_range(low, high, kMostTemperatureIntervals);
}

ChartAxes chart_axes(const TemperatureLog& log, const TemperatureStats& stats)
{
    const AxisRange temperature = temperature_range(stats);
    const auto count = static_cast<std::int64_t>(log.temperatures.size());
    return {reading_scale(count),
            {static_cast<double>(temperature.low), static_cast<double>(temperature.high), kPlotBottom, kPlotTop},
            {0, static_cast<double>(kMaxValue), kPlotBottom, kPlotTop},
            temperature,
            count};
}

std::string headline(const TemperatureLog& log, const TemperatureStats& stats)
{
    return "Temperature log: " + readings_phrase(log.temperatures.size()) + ", min " +
           format_hundredths(stats.minimum) + ", mean " + format_hundredths(stats.mean) + ", max " +
           format_hundredths(stats.maximum);
}

void draw_heading(SvgWriter& svg, const std::string& headline, const std::string& source_name)
{
    svg.rect({0, 0}, kChartWidth, kChartHeight, "background");
    svg.text({kPlotLeft, kTitleBaseline}, headline, "title");
    svg.text({kPlotLeft, kSubtitleBaseline}, source_name, "subtitle");
}

void draw_frame(SvgWriter& svg)
{
    svg.rect({kPlotLeft, kPlotTop}, kPlotWidth, kPlotHeight, "frame");
}

void draw_temperature_axis(SvgWriter& svg, const ChartAxes& axes)
{
    const AxisRange& range = axes.temperature;
    const int decimals = label_decimals(range.step);
    for (std::int64_t tick : ticks_between(range.low, range.high, range.step)) {
        const double y = axes.temperature_y(static_cast<double>(tick));
        svg.line({kPlotLeft, y}, {kPlotRight, y}, "grid");
        svg.line({kPlotLeft - kTickLength, y}, {kPlotLeft, y}, "tick");
        svg.tick_label({kPlotLeft - kTickLabelGap, y}, format_hundredths(tick, decimals), "temperature-label");
    }
    svg.upward_text({kTemperatureTitleX, kPlotTop + kPlotHeight * kHalf}, "temperature", "axis-title");
}

void draw_value_axis(SvgWriter& svg, const ChartAxes& axes)
{
    const std::int64_t step = nice_step(kMaxValue, kMostValueIntervals);
    for (std::int64_t tick : ticks_between(0, kMaxValue, step)) {
        const double y = axes.value_y(static_cast<double>(tick));
        svg.line({kPlotRight, y}, {kPlotRight + kTickLength, y}, "tick");
        svg.tick_label({kPlotRight + kTickLabelGap, y}, std::to_string(tick), "value-label");
    }
    svg.upward_text({kValueTitleX, kPlotTop + kPlotHeight * kHalf}, "value (0-" + std::to_string(kMaxValue) + ")",
                    "axis-title");
}

void draw_reading_axis(SvgWriter& svg, const ChartAxes& axes)
{
    const std::int64_t last = axes.reading_count;
    const std::int64_t step = nice_step(last - kFirstReading, kMostReadingIntervals);
    for (std::int64_t tick : ticks_between(kFirstReading, last, step)) {
        const double x = axes.reading_x(static_cast<double>(tick));
        svg.line({x, kPlotBottom}, {x, kPlotBottom + kTickLength}, "tick");
        svg.text({x, kReadingLabelBaseline}, format_count(static_cast<std::uint64_t>(tick)), "reading-label");
    }
    svg.text({kPlotLeft + kPlotWidth * kHalf, kReadingTitleBaseline}, "reading number", "axis-title");
}

void draw_series(SvgWriter& svg, const std::vector<std::int32_t>& series, const LinearScale& x, const LinearScale& y,
                 const SeriesLook& look)
{
    std::vector<Point> points;
    for (const SeriesPoint& kept : keep_column_extremes(series, kPlotWidth)) {
        points.push_back({x(static_cast<double>(kept.index + kFirstReading)), y(static_cast<double>(kept.value))});
    }
    svg.polyline(points, look.line_class);
    if (points.size() <= kMostMarkedPoints) {
        for (const Point& point : points) {
            svg.circle(point, kMarkerRadius, look.marker_class);
        }
    }
}

void draw_legend_entry(SvgWriter& svg, double left, const char* label, const char* series_class)
{
    const double swatch_y = kLegendBaseline - kLegendSwatchRaise;
    svg.line({left, swatch_y}, {left + kLegendSwatchLength, swatch_y}, series_class);
    svg.text({left + kLegendSwatchLength + kLegendGap, kLegendBaseline}, label, "legend");
}

void draw_legend(SvgWriter& svg)
{
    const double first_left = kPlotRight - 2 * kLegendEntryWidth;
    draw_legend_entry(svg, first_left, "temperature", kTemperatureLook.line_class);
    draw_legend_entry(svg, first_left + kLegendEntryWidth, "value", kValueLook.line_class);
}

std::string chart_of_readings(const TemperatureLog& log, const std::string& source_name)
{
    const TemperatureStats stats = temperature_stats(log.temperatures);
    const ChartAxes axes = chart_axes(log, stats);
    const std::string title = headline(log, stats);
    SvgWriter svg(kChartWidth, kChartHeight, kStyleSheet, title);
    draw_heading(svg, title, source_name);
    draw_temperature_axis(svg, axes);
    draw_value_axis(svg, axes);
    draw_reading_axis(svg, axes);
    // The value goes underneath: the temperature is what people came to see.
    draw_series(svg, log.values, axes.reading_x, axes.value_y, kValueLook);
    draw_series(svg, log.temperatures, axes.reading_x, axes.temperature_y, kTemperatureLook);
    draw_frame(svg);
    draw_legend(svg);
    return svg.finish();
}

std::string chart_without_readings(const std::string& source_name)
{
    const std::string title = "Temperature log: no readings";
    SvgWriter svg(kChartWidth, kChartHeight, kStyleSheet, title);
    draw_heading(svg, title, source_name);
    draw_frame(svg);
    svg.text({kPlotLeft + kPlotWidth * kHalf, kPlotTop + kPlotHeight * kHalf}, "There are no readings in this log.",
             "empty-note");
    return svg.finish();
}

}  // namespace

std::string render_chart(const TemperatureLog& log, const std::string& source_name)
{
    if (log.temperatures.empty()) {
        return chart_without_readings(source_name);
    }
    return chart_of_readings(log, source_name);
}

}  // namespace log_plot
