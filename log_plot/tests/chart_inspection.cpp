#include "chart_inspection.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace log_plot_test {

namespace {

const std::string kNumber = R"((-?[0-9]+(?:\.[0-9]+)?))";

// PNG: eight signature bytes, then the IHDR chunk's length and type, then
// its big-endian width and height.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kPngWidthOffset = 16;
constexpr std::size_t kPngHeightOffset = 20;
constexpr std::size_t kPngHeaderSize = 24;
constexpr int kBitsPerByte = 8;
constexpr std::size_t kBytesPerDimension = 4;

double label_number(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c != ',')
            digits += c;
    }
    return std::stod(digits);
}

unsigned big_endian_at(const std::string& bytes, std::size_t offset)
{
    unsigned number = 0;
    for (std::size_t i = 0; i < kBytesPerDimension; ++i) {
        number = (number << kBitsPerByte) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return number;
}

}  // namespace

std::string chart_title(const std::string& svg)
{
    std::smatch match;
    return std::regex_search(svg, match, std::regex("<title>([^<]*)</title>")) ? match[1].str() : "";
}

std::vector<Label> labels(const std::string& svg, const std::string& css_class)
{
    const std::regex text_element("<text class=\"" + css_class + "\" x=\"" + kNumber + "\" y=\"" + kNumber +
                                  "\"[^>]*>([^<]*)</text>");
    std::vector<Label> found;
    for (std::sregex_iterator it(svg.begin(), svg.end(), text_element), end; it != end; ++it) {
        found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return found;
}

std::vector<std::string> label_texts(const std::string& svg, const std::string& css_class)
{
    std::vector<std::string> texts;
    for (const Label& label : labels(svg, css_class)) {
        texts.push_back(label.text);
    }
    return texts;
}

bool has_series(const std::string& svg, const std::string& css_class)
{
    return svg.find("<polyline class=\"" + css_class + "\"") != std::string::npos;
}

std::vector<ChartPoint> series(const std::string& svg, const std::string& css_class)
{
    std::smatch match;
    const std::regex polyline("<polyline class=\"" + css_class + "\" points=\"([^\"]*)\"");
    std::vector<ChartPoint> points;
    if (!std::regex_search(svg, match, polyline)) {
        return points;
    }
    std::istringstream coordinates(match[1].str());
    ChartPoint point{};
    char comma = 0;
    while (coordinates >> point.x >> comma >> point.y) {
        points.push_back(point);
    }
    return points;
}

std::vector<ChartPoint> markers(const std::string& svg, const std::string& css_class)
{
    const std::regex circle("<circle class=\"" + css_class + "\" cx=\"" + kNumber + "\" cy=\"" + kNumber + "\"");
    std::vector<ChartPoint> centres;
    for (std::sregex_iterator it(svg.begin(), svg.end(), circle), end; it != end; ++it) {
        centres.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return centres;
}

double axis_position(const std::vector<Label>& axis_labels, double number, bool along_x)
{
    if (axis_labels.size() < 2) {
        throw std::invalid_argument("an axis needs two labels to be read");
    }
    const Label& first = axis_labels.front();
    const Label& last = axis_labels.back();
    const double from = along_x ? first.x : first.y;
    const double to = along_x ? last.x : last.y;
    const double first_number = label_number(first.text);
    const double last_number = label_number(last.text);
    return from + (number - first_number) * (to - from) / (last_number - first_number);
}

PngSize png_size(const std::string& png)
{
    if (png.size() < kPngHeaderSize || png.compare(0, kPngSignature.size(), kPngSignature) != 0) {
        return {0, 0};
    }
    return {big_endian_at(png, kPngWidthOffset), big_endian_at(png, kPngHeightOffset)};
}

}  // namespace log_plot_test
