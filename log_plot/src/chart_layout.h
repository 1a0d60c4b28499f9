#pragma once

#include <cstddef>

namespace log_plot {

// Where things sit on the chart, in SVG user units (pixels at 100 %).
constexpr int kChartWidth = 960;
constexpr int kChartHeight = 540;

constexpr int kPlotLeft = 80;
constexpr int kPlotRight = 880;
constexpr int kPlotTop = 70;
constexpr int kPlotBottom = 470;
// Logs with more readings than this are drawn one pixel column at a time.
constexpr int kPlotWidth = kPlotRight - kPlotLeft;
constexpr int kPlotHeight = kPlotBottom - kPlotTop;

constexpr int kTitleBaseline = 28;
constexpr int kSubtitleBaseline = 50;
constexpr int kLegendBaseline = 50;
constexpr int kLegendSwatchLength = 24;
constexpr int kLegendGap = 6;
// Lifts the swatch from the baseline to the middle of the legend text.
constexpr int kLegendSwatchRaise = 4;
constexpr int kLegendEntryWidth = 120;

// Short series get a dot on each reading: a lone reading is no line at all.
constexpr std::size_t kMostMarkedPoints = 60;
constexpr double kMarkerRadius = 2.5;

constexpr int kTickLength = 5;
constexpr int kTickLabelGap = 8;
constexpr int kReadingLabelBaseline = kPlotBottom + 20;
constexpr int kReadingTitleBaseline = kPlotBottom + 50;
constexpr int kTemperatureTitleX = 24;
constexpr int kValueTitleX = kChartWidth - 24;

// At most this many intervals between ticks, so the labels never crowd.
constexpr int kMostTemperatureIntervals = 8;
constexpr int kMostValueIntervals = 6;
constexpr int kMostReadingIntervals = 8;

}  // namespace log_plot
