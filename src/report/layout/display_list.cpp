/*
 * Works with the laid-out pages of a report. fontIndex keeps each page's font table free of
 * duplicates, and dumpPage writes a page as plain text. That text has one line for the page size,
 * one per font, an optional screen-only background line, and one line per text, line, rectangle or
 * image item. Lengths are printed with two decimals after dividing by 100. Defaults such as black
 * and solid lines are left out, so only what differs shows.
 */
#include "report/layout/display_list.h"

#include "report/model/picture.h"

#include <cstdio>

namespace vx::report {

// Searches the table linearly and appends a font only when no equal one exists. Items therefore
// refer to fonts by position, and a repeated font returns its first index.
std::uint16_t Page::fontIndex(const FontSpec& font) {
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font) return static_cast<std::uint16_t>(i);
    fonts.push_back(font);
    return static_cast<std::uint16_t>(fonts.size() - 1);
}

namespace {

// Divides by 100 and keeps two decimals, so 1234 prints as "12.34".
std::string mm(Lu v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v / 100.0);
    return buffer;
}

// Only '"' and '\' are escaped, so the text a"b prints as "a\"b".
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string dumpPage(const Page& page) {
    std::string out =
        "page " + std::to_string(page.number) + " " + mm(page.width) + " x " + mm(page.height) + "\n";
    for (std::size_t i = 0; i < page.fonts.size(); ++i) {
        const FontSpec& f = page.fonts[i];
        char size[32];
        std::snprintf(size, sizeof size, "%g", f.size);
        out += "  font f" + std::to_string(i) + " " + quoted(f.family) + " " + size + "pt" +
               (f.bold ? " bold" : "") + (f.italic ? " italic" : "") + (f.underline ? " underline" : "") +
               "\n";
    }
    // The background line always reports its origin as 0.00,0.00 and gives the picture's byte
    // count, or 0 when there is none.
    if (const auto& b = page.screenBackground) {
        char opacity[32];
        std::snprintf(opacity, sizeof opacity, "%g", b->opacity);
        out += "  background on screen only 0.00,0.00 " + mm(b->w) + "x" + mm(b->h) + " " +
               std::to_string(b->png ? b->png->size() : 0) + " bytes opacity " + opacity + "\n";
    }
    for (const auto& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            out +=
                "  text " + mm(t->x) + "," + mm(t->y) + " w" + mm(t->width) + " f" + std::to_string(t->font);
            // Black text prints no colour, so only coloured text adds a colour name.
            if (t->color != kBlack) out += " " + colorName(t->color);
            if (t->angle != 0) {
                char angle[32];
                std::snprintf(angle, sizeof angle, " angle %g", t->angle);
                out += angle;
            }
            out += " " + quoted(t->text) + "\n";
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            out += "  line " + mm(l->x1) + "," + mm(l->y1) + " " + mm(l->x2) + "," + mm(l->y2) + " w" +
                   mm(l->width);
            // Solid lines print no style name.
            if (l->style != LineStyle::Solid) out += " " + std::string(nameOf(l->style));
            if (l->color != kBlack) out += " " + colorName(l->color);
            out += "\n";
        } else if (const auto* r = std::get_if<RectItem>(&item)) {
            out += "  rect " + mm(r->x) + "," + mm(r->y) + " " + mm(r->w) + "x" + mm(r->h);
            if (r->fill) out += " fill " + colorName(*r->fill);
            // Rectangles print a pen only for a width above zero.
            if (r->penWidth > 0) out += " pen " + mm(r->penWidth);
            out += "\n";
        } else if (const auto* im = std::get_if<ImageItem>(&item)) {
            out += "  image " + mm(im->x) + "," + mm(im->y) + " " + mm(im->w) + "x" + mm(im->h) + " " +
                   std::string(nameOf(im->fit)) +
                   (im->png && pictureFormat(*im->png) == PictureFormat::Jpeg ? " jpeg " : " png ") +
                   std::to_string(im->png ? im->png->size() : 0) + " bytes\n";
        }
    }
    return out;
}

} // namespace vx::report
