/*
 * Builds a one-page report definition whose header section holds a frame, a millimetre cross at
 * the paper's centre and three texts naming the printer, the shift in use and how to read the
 * folds. PrintCalibrationPage resolves the printer and paper (empty means A4), looks up the
 * printer's kept shift, passes both into CalibrationPage, then generates the report and sends its
 * selected pages to the printer.
 */
#include "print/calibration_page.h"

#include "platform/translation.h"
#include "print/printer_offsets.h"
#include "report/output/page_output.h"
#include "report/report.h"

#include <cmath>
#include <cstdio>

namespace vx::print {

namespace {

using report::ControlDef;
using report::ControlType;

constexpr double kRulerMm = 40; // each arm of the cross
constexpr double kFrameMm = 10; // the frame's distance from the edges

// The line runs from (x1, y1) to (x2, y2), stored as a start plus a signed width and height, so a
// vertical line has width 0.
ControlDef line(double x1, double y1, double x2, double y2, double width = 0.1) {
    ControlDef c;
    c.type = ControlType::Line;
    c.left = x1;
    c.top = y1;
    c.width = x2 - x1;
    c.height = y2 - y1;
    c.lineWidth = width;
    return c;
}

ControlDef text(double x, double y, double w, double h, std::string s, double points,
                report::HAlign align = report::HAlign::Left) {
    ControlDef c;
    c.type = ControlType::Text;
    c.left = x;
    c.top = y;
    c.width = w;
    c.height = h;
    c.text = std::move(s);
    c.font.size = points;
    c.align = align;
    c.wordWrap = true;
    return c;
}

// The sign is always written, with one decimal: 0.5 gives "+0.5" and -2 gives "-2.0".
std::string signedMm(double mm) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%+.1f", mm);
    return buffer;
}

// Three decimals: 1 gives "1.000".
std::string scaleText(double scale) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", scale);
    return buffer;
}

// A known paper name other than Custom is taken as is; "Legal" becomes a custom 215.9 x 355.6 mm
// page; any other name leaves PageSetup's default paper. Zero margins make every position count
// from the paper's edge.
report::PageSetup paperSetup(const std::string& paper) {
    report::PageSetup page;
    if (auto size = report::parseName<report::PaperSize>(paper); size && *size != report::PaperSize::Custom)
        page.paper = *size;
    else if (report::equalsIgnoreCase(paper, "Legal")) {
        page.paper = report::PaperSize::Custom;
        page.width = 215.9;
        page.height = 355.6;
    }
    page.margins = {0, 0, 0, 0, {}};
    return page;
}

} // namespace

report::ReportDefinition CalibrationPage(const std::string& printer, const std::string& paper,
                                         const report::PaperShift& shift) {
    report::ReportDefinition def;
    def.title = "calibration " + printer;
    def.page = paperSetup(paper);
    const auto [width, height] = report::paperSizeMm(def.page);
    // On a 210 x 297 mm paper the cross is centred at (105, 148.5).
    const double cx = width / 2, cy = height / 2;

    report::Section section;
    section.height = height - 1; // within the page, so that it stays one page
    auto& controls = section.controls;
    // The frame.
    const double left = kFrameMm, top = kFrameMm, right = width - kFrameMm, bottom = height - 1 - kFrameMm;
    controls.push_back(line(left, top, right, top, 0.2));
    controls.push_back(line(left, bottom, right, bottom, 0.2));
    controls.push_back(line(left, top, left, bottom, 0.2));
    controls.push_back(line(right, top, right, bottom, 0.2));
    // The cross, with a tick each millimetre: longer at 5, longest and numbered at 10.
    controls.push_back(line(cx - kRulerMm, cy, cx + kRulerMm, cy, 0.15));
    controls.push_back(line(cx, cy - kRulerMm, cx, cy + kRulerMm, 0.15));
    for (int mm = -static_cast<int>(kRulerMm); mm <= static_cast<int>(kRulerMm); ++mm) {
        if (mm == 0) continue;
        // The loop runs from -40 to 40 mm and skips the centre. For example, -30 gets a 5 mm tick,
        // 25 gets 3.5 mm and 7 gets 2 mm.
        const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        controls.push_back(line(cx + mm, cy - tick / 2, cx + mm, cy + tick / 2));
        controls.push_back(line(cx - tick / 2, cy + mm, cx + tick / 2, cy + mm));
        if (mm % 10 == 0) {
            const std::string label = std::to_string(mm);
            // Labels of the horizontal ruler sit centred in 10 mm boxes below it; those of the
            // vertical ruler sit to its right, centred on their tick.
            controls.push_back(text(cx + mm - 5, cy + 3, 10, 4, label, 7, report::HAlign::Center));
            controls.push_back(text(cx + 3.5, cy + mm - 2, 10, 4, label, 7));
        }
    }

    const std::string heading = platform::withArgs(
        platform::translate("vx::print::Calibration", "Calibration page of printer %1"), {printer});
    const std::string inUse = platform::withArgs(
        platform::translate("vx::print::Calibration", "Printed with offset X %1 mm, Y %2 mm, scale %3."),
        {signedMm(shift.xMm), signedMm(shift.yMm), scaleText(shift.scale)});
    const std::string howTo = platform::translate(
        "vx::print::Calibration",
        "Fold the sheet in half across and lengthwise. Where the vertical fold crosses the horizontal "
        "ruler, read X; where the horizontal fold crosses the vertical ruler, read Y (down is "
        "positive). Add both to the offset in the settings and print this page again: the folds then "
        "run through 0. The frame should lie 10 mm inside each edge; if it is larger or smaller, set "
        "the scale.");
    // The three texts stack inside the frame's top: heading at +5 mm, the shift in use at +14 mm
    // and the instructions at +22 mm, each inset 5 mm on both sides.
    controls.push_back(text(left + 5, top + 5, right - left - 10, 8, heading, 14));
    controls.push_back(text(left + 5, top + 14, right - left - 10, 6, inUse, 10));
    controls.push_back(text(left + 5, top + 22, right - left - 10, 30, howTo, 10));
    def.reportHeader = std::move(section);
    return def;
}

void PrintCalibrationPage(const std::string& printer, const std::string& paper) {
    report::PrintOptions options;
    // The resolved printer name is used for the shift lookup and for the page's title alike.
    options.printerName = report::installedPrinter(printer);
    options.paper = paper.empty() ? std::string("A4") : paper;
    options.shift = PrinterShift(options.printerName);
    report::Report report;
    report.SetDefinition(CalibrationPage(options.printerName, options.paper, options.shift));
    auto doc = report.Generate(report::outputMeasurer());
    auto output = report::openPrinterOutput(*doc, options);
    // Only the pages that the options select are sent.
    report::sendPages(*doc, *output, report::selectedPages(*doc, options));
}

} // namespace vx::print
