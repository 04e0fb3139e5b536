#include "print/printer_offsets.h"

#include "core/ini_values.h"
#include "platform/convert.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vx::print {

namespace {

constexpr const char* kSection = "PrinterOffsets";

bool withinBounds(const report::PaperShift& shift) {
    return std::isfinite(shift.xMm) && std::isfinite(shift.yMm) && std::isfinite(shift.scale) &&
           std::abs(shift.xMm) <= kMaxShiftMm && std::abs(shift.yMm) <= kMaxShiftMm &&
           shift.scale >= kMinShiftScale && shift.scale <= kMaxShiftScale;
}

std::string number(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

} // namespace

std::optional<report::PaperShift> ParsePaperShift(std::string_view text) {
    std::vector<double> values;
    while (true) {
        const std::size_t comma = text.find(',');
        auto value = platform::parseFloatText(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (values.size() < 2 || values.size() > 3) return std::nullopt;
    report::PaperShift shift{values[0], values[1], values.size() == 3 ? values[2] : 1.0};
    if (!withinBounds(shift)) return std::nullopt;
    return shift;
}

std::string FormatPaperShift(const report::PaperShift& shift) {
    std::string text = number(shift.xMm) + "," + number(shift.yMm);
    if (shift.scale != 1) text += "," + number(shift.scale);
    return text;
}

report::PaperShift PrinterShift(const std::string& printer) {
    if (printer.empty()) return {};
    return ParsePaperShift(ReadIniString(kSection, printer, "")).value_or(report::PaperShift{});
}

bool SetPrinterShift(const std::string& printer, const report::PaperShift& shift) {
    if (printer.empty() || !withinBounds(shift)) return false;
    WriteIniString(kSection, printer, shift.none() ? "" : FormatPaperShift(shift));
    return true;
}

} // namespace vx::print
