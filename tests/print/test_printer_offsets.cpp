// Each printer's shift of the page as system.ini keeps it.
#include "core/ini_values.h"
#include "print/print_data_fixture.h"
#include "print/printer_offsets.h"

#include <gtest/gtest.h>

namespace vx::print {
namespace {

using report::PaperShift;

TEST(PaperShiftText, ParsedWithinBounds) {
    const struct {
        const char* text;
        std::optional<PaperShift> shift;
    } cases[] = {
        {"1.5,-2", PaperShift{1.5, -2, 1}},
        {" -0.5 , 3 , 0.98 ", PaperShift{-0.5, 3, 0.98}},
        {"50,-50,1.5", PaperShift{50, -50, 1.5}},
        {"0,0", PaperShift{}},
        {"1", std::nullopt},       // Y missing
        {"1,2,1,4", std::nullopt}, // one too many
        {"1,,2", std::nullopt},    // an empty value
        {"50.1,0", std::nullopt},  // further off than a calibration mends
        {"0,0,0.4", std::nullopt}, // scale out of bounds
        {"0,0,nan", std::nullopt},
        {"x,y", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsePaperShift(c.text), c.shift) << c.text;
        if (c.shift) {
            EXPECT_EQ(ParsePaperShift(FormatPaperShift(*c.shift)), c.shift) << c.text;
        }
    }
}

class PrinterOffsetsTest : public test::PrintDataTest {};

TEST_F(PrinterOffsetsTest, KeptPerPrinterInSystemIni) {
    EXPECT_EQ(PrinterShift("Office"), PaperShift{});
    EXPECT_TRUE(SetPrinterShift("Office", {1.5, -0.5, 1}));
    EXPECT_TRUE(SetPrinterShift("Forms", {0, 2, 0.99}));
    EXPECT_EQ(ReadIniString("PrinterOffsets", "Office", ""), "1.5,-0.5");
    EXPECT_EQ(ReadIniString("PrinterOffsets", "Forms", ""), "0,2,0.99");
    EXPECT_EQ(PrinterShift("Office"), (PaperShift{1.5, -0.5, 1}));
    EXPECT_EQ(PrinterShift("Forms"), (PaperShift{0, 2, 0.99}));
    // Out of bounds: refused, the kept one stays.
    EXPECT_FALSE(SetPrinterShift("Office", {80, 0, 1}));
    EXPECT_EQ(PrinterShift("Office"), (PaperShift{1.5, -0.5, 1}));
    // None removes it; a value edited by hand into nonsense reads as none.
    EXPECT_TRUE(SetPrinterShift("Office", {}));
    EXPECT_EQ(ReadIniString("PrinterOffsets", "Office", "unset"), "");
    WriteIniString("PrinterOffsets", "Forms", "left a bit");
    EXPECT_EQ(PrinterShift("Forms"), PaperShift{});
}

} // namespace
} // namespace vx::print
