/*
 * Recovers what a chart shows from its SVG text by regular expression, and the size of a PNG from
 * its header bytes. labels, series and markers turn matching elements into plain coordinates, and
 * axisPosition uses labels to say where a number should lie, so that a test can compare the two.
 * The patterns expect the attributes in one fixed order and a class attribute equal to the given
 * name, so a change in how the elements are written needs a matching change here.
 */
#include "chart_inspection.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace log_plot_test {

namespace {

// One capture group: the fraction is in a non-capturing group, so patterns built from this can
// count on x as group 1, y as 2 and any text as 3.
const std::string kNumber = R"((-?[0-9]+(?:\.[0-9]+)?))";

// PNG: eight signature bytes, then the IHDR chunk's length and type, then
// its big-endian width and height.
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kPngWidthOffset = 16;
constexpr std::size_t kPngHeightOffset = 20;
constexpr std::size_t kPngHeaderSize = 24;
constexpr int kBitsPerByte = 8;
constexpr std::size_t kBytesPerDimension = 4;

// Dropping the commas first matters because std::stod stops at the first one: "16,383" would read
// as 16 instead of 16383.
double labelNumber(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c != ',')
            digits += c;
    }
    return std::stod(digits);
}

// The caller must make sure that four bytes exist from offset on. The bytes 00 00 03 C0 give 3 *
// 256 + 192 = 960.
unsigned bigEndianAt(const std::string& bytes, std::size_t offset)
{
    unsigned number = 0;
    for (std::size_t i = 0; i < kBytesPerDimension; ++i) {
        // Without the cast, a byte of 0x80 or more could be negative as a char, and its sign bits
        // would overwrite the bytes already gathered.
        number = (number << kBitsPerByte) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return number;
}

}  // namespace

std::string chartTitle(const std::string& svg)
{
    std::smatch match;
    return std::regex_search(svg, match, std::regex("<title>([^<]*)</title>")) ? match[1].str() : "";
}

std::vector<Label> labels(const std::string& svg, const std::string& cssClass)
{
    const std::regex textElement("<text class=\"" + cssClass + "\" x=\"" + kNumber + "\" y=\"" + kNumber +
                                 "\"[^>]*>([^<]*)</text>");
    std::vector<Label> found;
    for (std::sregex_iterator it(svg.begin(), svg.end(), textElement), end; it != end; ++it) {
        found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    }
    return found;
}

std::vector<std::string> labelTexts(const std::string& svg, const std::string& cssClass)
{
    std::vector<std::string> texts;
    for (const Label& label : labels(svg, cssClass)) {
        texts.push_back(label.text);
    }
    return texts;
}

bool hasSeries(const std::string& svg, const std::string& cssClass)
{
    return svg.find("<polyline class=\"" + cssClass + "\"") != std::string::npos;
}

// "1,2 3,4" gives (1, 2) and (3, 4); reading stops at the first pair that does not parse, keeping
// those before it.
std::vector<ChartPoint> series(const std::string& svg, const std::string& cssClass)
{
    std::smatch match;
    const std::regex polyline("<polyline class=\"" + cssClass + "\" points=\"([^\"]*)\"");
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

std::vector<ChartPoint> markers(const std::string& svg, const std::string& cssClass)
{
    const std::regex circle("<circle class=\"" + cssClass + "\" cx=\"" + kNumber + "\" cy=\"" + kNumber + "\"");
    std::vector<ChartPoint> centres;
    for (std::sregex_iterator it(svg.begin(), svg.end(), circle), end; it != end; ++it) {
        centres.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return centres;
}

// Interpolates in a straight line between the outer labels. With "0" at y 500 and "100" at y 100,
// the number 25 lies at 500 + 25 * (100 - 500) / 100 = 400. The two labels must hold different
// numbers, as their difference is the divisor.
double axisPosition(const std::vector<Label>& axisLabels, double number, bool alongX)
{
    if (axisLabels.size() < 2) {
        throw std::invalid_argument("an axis needs two labels to be read");
    }
    const Label& first = axisLabels.front();
    const Label& last = axisLabels.back();
    const double from = alongX ? first.x : first.y;
    const double to = alongX ? last.x : last.y;
    const double firstNumber = labelNumber(first.text);
    const double lastNumber = labelNumber(last.text);
    return from + (number - firstNumber) * (to - from) / (lastNumber - firstNumber);
}

PngSize pngSize(const std::string& png)
{
    // The length is tested before the fields are read, so that both four-byte reads stay inside
    // the string.
    if (png.size() < kPngHeaderSize || png.compare(0, kPngSignature.size(), kPngSignature) != 0) {
        return {0, 0};
    }
    return {bigEndianAt(png, kPngWidthOffset), bigEndianAt(png, kPngHeightOffset)};
}

}  // namespace log_plot_test
