// The goods-label sample printed as the web page starts it (--batch, the sample print service):
// a sheet of labels, as many of each product as its data asks, and --label-skip for a used sheet.
#include "support/print_service.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vx::test;

namespace {

class PrintLabelsTest : public ::testing::Test {
  protected:
    ProcessResult print(const std::vector<std::string>& options) {
        std::vector<std::string> argv{VXPRINT_EXE, "--batch", "--data-dir=" + dir.path()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("ZEVIdadudODADudadAzu:host=" + service.host() +
                       ";prodid=1;opid=7;optype=1;modeid=3101;printid=5;billid=601");
        return runProcess(argv, {"VXPRINT_SECRET_CHAR=" + service.key()});
    }
    // The text of page `page` (from 1) of the PDF.
    static std::string pageText(const std::string& pdf, int page) {
        const std::string n = std::to_string(page);
        return runProcess({"/usr/bin/pdftotext", "-f", n, "-l", n, "-layout", pdf, "-"}).out;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    TempDir dir;
    SamplePrintService service;
};

TEST_F(PrintLabelsTest, GoodsLabelsFillASheetByQuantityAndSkipTheUsedLabels) {
    const std::string pdf = dir.file("labels.pdf");
    auto r = print({"--output=" + pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string info = runProcess({"/usr/bin/pdfinfo", pdf}).out;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string sheet = pageText(pdf, 1);
    EXPECT_EQ(count(sheet, "编码 GD-"), 16) << sheet; // the products' labelqty add up to 16
    EXPECT_EQ(count(sheet, "不锈钢保温杯"), 2) << sheet;
    EXPECT_EQ(count(sheet, "A4复印纸"), 4) << sheet;
    EXPECT_EQ(count(sheet, "双肩电脑包"), 1) << sheet;
    EXPECT_NE(sheet.find("¥299.00"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("6920123450015"), std::string::npos) << sheet; // the EAN-13's human text
    EXPECT_EQ(sheet.find("条码无效"), std::string::npos) << sheet;

    // 10 labels of the sheet already used: 11 fit on it, the other 5 go to a second sheet.
    r = print({"--label-skip=10", "--output=" + pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(count(pageText(pdf, 1), "编码 GD-"), 11);
    EXPECT_EQ(count(pageText(pdf, 2), "编码 GD-"), 5);

    // A whole sheet cannot be skipped; a skip that is no number is a bad command line.
    r = print({"--label-skip=21", "--output=" + dir.file("none.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot skip 21 labels: a sheet holds 21"), std::string::npos) << r.err;
    r = print({"--label-skip=three", "--output=" + dir.file("none.pdf")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--label-skip needs a number from 0 to 20000, not three"), std::string::npos)
        << r.err;
}

} // namespace
