#pragma once
// Each printer's shift of the page (report::PaperShift), kept in system.ini, section
// PrinterOffsets: the printer's name = "X,Y" or "X,Y,SCALE" (millimetres right and down, scale
// factor), read off its calibration page (vxprint --calibrate=PRINTER).
#include "report/output/print_options.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::print {

// What a shift may be: a printer that is further off than this needs repair, not calibration.
inline constexpr double kMaxShiftMm = 50;
inline constexpr double kMinShiftScale = 0.5, kMaxShiftScale = 1.5;

// "X,Y" or "X,Y,SCALE" within the bounds above; nullopt otherwise.
std::optional<report::PaperShift> ParsePaperShift(std::string_view text);
std::string FormatPaperShift(const report::PaperShift& shift);

// The shift kept for `printer`; none when nothing (or nothing valid) is kept.
report::PaperShift PrinterShift(const std::string& printer);
// Keeps `shift` for `printer` (none: removes it). False when the shift is out of bounds.
bool SetPrinterShift(const std::string& printer, const report::PaperShift& shift);

} // namespace vx::print
