#pragma once

#include <string>
#include <vector>

namespace log_plot_test {

// Reads back what a chart shows, the way the tests need it: by the class
// log-plot gives each kind of element.

struct ChartPoint {
    double x;
    double y;
};

struct Label {
    double x;
    double y;
    std::string text;
};

std::string chartTitle(const std::string& svg);

// Every <text> of that class, in document order.
std::vector<Label> labels(const std::string& svg, const std::string& cssClass);
std::vector<std::string> labelTexts(const std::string& svg, const std::string& cssClass);

// The points of the polyline of that class; empty when there is none.
std::vector<ChartPoint> series(const std::string& svg, const std::string& cssClass);
bool hasSeries(const std::string& svg, const std::string& cssClass);

// The centres of the dots of that class.
std::vector<ChartPoint> markers(const std::string& svg, const std::string& cssClass);

// Where `number` lies along an axis, worked out from where the axis put its
// first and last labels (their texts are numbers, maybe with thousands
// separators). `alongX` picks the labels' x, otherwise their y.
double axisPosition(const std::vector<Label>& axisLabels, double number, bool alongX);

struct PngSize {
    unsigned width;
    unsigned height;
};

// Width and height from the PNG header, or 0 x 0 when `png` is no PNG.
PngSize pngSize(const std::string& png);

}  // namespace log_plot_test
