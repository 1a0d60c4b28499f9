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
    SvgWriter(int width, int height, std::string_view style_sheet, std::string_view title);

    void rect(Point corner, double width, double height, std::string_view css_class);
    void line(Point from, Point to, std::string_view css_class);
    void polyline(const std::vector<Point>& points, std::string_view css_class);
    void circle(Point center, double radius, std::string_view css_class);
    void text(Point baseline, std::string_view content, std::string_view css_class);
    // Centred on `middle` vertically, as the label of a tick at that height.
    void tick_label(Point middle, std::string_view content, std::string_view css_class);
    // Turned a quarter counter-clockwise about `baseline`, reading upwards.
    void upward_text(Point baseline, std::string_view content, std::string_view css_class);

    std::string finish();

private:
    void open_element(std::string_view name, std::string_view css_class);
    void attribute(std::string_view name, double position);
    void text_element(Point at, std::string_view extra_attributes, std::string_view content,
                      std::string_view css_class);

    std::string out_;
};

}  // namespace log_plot
