/*
 * Builds an SVG document by appending to one string. The constructor writes the XML header, the
 * root element, the title and the style sheet; each drawing call then adds one complete element,
 * and finish() closes the root and gives the string away. Later elements are painted over earlier
 * ones, so the order of calls is the stacking order. Only the title and text contents go through
 * xmlText: class names, attribute names and the style sheet are copied as they are and must
 * already be valid where they land.
 */
#include "svg_writer.h"

#include <cmath>
#include <cstdint>

#include "reading_format/fixed_point.h"
#include "text_escape/xml_text.h"

namespace log_plot {

using text_escape::xmlText;

namespace {

// Must stay ten to the power of kPositionDecimals, or every position is written at the wrong
// scale.
constexpr double kTenthsPerPixel = 10.0;
constexpr int kPositionDecimals = 1;
// Characters one polyline point takes at most ("123.4,567.8 "), to reserve room.
constexpr std::size_t kCharactersPerPoint = 12;

void appendPosition(double position, std::string& out)
{
    // Rounded to whole tenths first, then written with one decimal: 123.44 becomes 1234 and comes
    // out as 123.4.
    reading_format::appendFixedPoint(out, std::llround(position * kTenthsPerPixel), kPositionDecimals);
}

}  // namespace

SvgWriter::SvgWriter(int width, int height, std::string_view styleSheet, std::string_view title)
{
    const std::string size = "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                             "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\"";
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">\n";
    out_ += "<title>" + xmlText(title) + "</title>\n";
    out_ += "<style>\n";
    out_ += styleSheet;
    out_ += "</style>\n";
}

// Leaves the tag open, so the caller can add attributes and must close it.
void SvgWriter::openElement(std::string_view name, std::string_view cssClass)
{
    out_ += '<';
    out_ += name;
    out_ += " class=\"";
    out_ += cssClass;
    out_ += '"';
}

void SvgWriter::attribute(std::string_view name, double position)
{
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendPosition(position, out_);
    out_ += '"';
}

void SvgWriter::rect(Point corner, double width, double height, std::string_view cssClass)
{
    openElement("rect", cssClass);
    attribute("x", corner.x);
    attribute("y", corner.y);
    attribute("width", width);
    attribute("height", height);
    out_ += "/>\n";
}

void SvgWriter::line(Point from, Point to, std::string_view cssClass)
{
    openElement("line", cssClass);
    attribute("x1", from.x);
    attribute("y1", from.y);
    attribute("x2", to.x);
    attribute("y2", to.y);
    out_ += "/>\n";
}

void SvgWriter::polyline(const std::vector<Point>& points, std::string_view cssClass)
{
    // Only a hint: longer positions still fit, at the cost of another allocation.
    out_.reserve(out_.size() + points.size() * kCharactersPerPoint);
    openElement("polyline", cssClass);
    out_ += " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            out_ += ' ';
        }
        appendPosition(points[i].x, out_);
        out_ += ',';
        appendPosition(points[i].y, out_);
    }
    out_ += "\"/>\n";
}

void SvgWriter::circle(Point center, double radius, std::string_view cssClass)
{
    openElement("circle", cssClass);
    attribute("cx", center.x);
    attribute("cy", center.y);
    attribute("r", radius);
    out_ += "/>\n";
}

// `extraAttributes` must start with a space, as it directly follows the closing quote of y.
void SvgWriter::textElement(Point at, std::string_view extraAttributes, std::string_view content,
                            std::string_view cssClass)
{
    openElement("text", cssClass);
    attribute("x", at.x);
    attribute("y", at.y);
    out_ += extraAttributes;
    out_ += '>';
    out_ += xmlText(content);
    out_ += "</text>\n";
}

void SvgWriter::text(Point baseline, std::string_view content, std::string_view cssClass)
{
    textElement(baseline, "", content, cssClass);
}

void SvgWriter::tickLabel(Point middle, std::string_view content, std::string_view cssClass)
{
    // A third of the font size puts the middle of the digits on the tick.
    textElement(middle, " dy=\"0.35em\"", content, cssClass);
}

void SvgWriter::upwardText(Point baseline, std::string_view content, std::string_view cssClass)
{
    // Turning about the baseline point itself keeps the text anchored there; about the origin it
    // would swing away.
    std::string turn = " transform=\"rotate(-90 ";
    appendPosition(baseline.x, turn);
    turn += ' ';
    appendPosition(baseline.y, turn);
    turn += ")\"";
    textElement(baseline, turn, content, cssClass);
}

std::string SvgWriter::finish()
{
    out_ += "</svg>\n";
    // A member is not moved out on its own, so this saves copying the document. The writer must
    // not be used afterwards.
    return std::move(out_);
}

}  // namespace log_plot
