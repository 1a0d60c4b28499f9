#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace log_plot {

struct Point {
    double x;
    double y;
};

// Writes SVG elements one after the other into a string. Looks come from the
// style sheet through each element's class, so the elements stay short.
// Positions are written to a tenth of a pixel, which is finer than any screen
// shows and keeps large charts small.
class SvgWriter {
public:
    SvgWriter(int width, int height, std::string_view styleSheet, std::string_view title);

    void rect(Point corner, double width, double height, std::string_view cssClass);
    void line(Point from, Point to, std::string_view cssClass);
    void polyline(const std::vector<Point>& points, std::string_view cssClass);
    void circle(Point center, double radius, std::string_view cssClass);
    void text(Point baseline, std::string_view content, std::string_view cssClass);
    // Centred on `middle` vertically, as the label of a tick at that height.
    void tickLabel(Point middle, std::string_view content, std::string_view cssClass);
    // Turned a quarter counter-clockwise about `baseline`, reading upwards.
    void upwardText(Point baseline, std::string_view content, std::string_view cssClass);

    std::string finish();

private:
    void openElement(std::string_view name, std::string_view cssClass);
    void attribute(std::string_view name, double position);
    void textElement(Point at, std::string_view extraAttributes, std::string_view content, std::string_view cssClass);

    std::string out_;
};

}  // namespace log_plot
