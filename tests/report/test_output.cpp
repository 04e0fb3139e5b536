// Outputs read back with standard tools: PDF text through pdftotext (Chinese included) and its fonts
// through pdffonts, PNG page sizes, workbook cells from the sheet's XML, barcodes in the pixels.
// Page images of the sample order land in BUILD/report-shots for a person to look at.
#include "golden_support.h"
#include "platform/base64.h"
#include "marked_order.h"
#include "platform/interaction.h"
#include "report/output/page_output.h"
#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"
#include "report/output/xlsx_export.h"
#include "report/report.h"
#include "report/report_output.h"
#include "sample_order.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace vx::report {
namespace {

std::string shotsDir() {
    std::string dir = std::string(VX_BINARY_DIR) + "/report-shots";
    std::filesystem::create_directories(dir);
    return dir;
}

class Output : public ::testing::Test {
  protected:
    void SetUp() override { test::qtApp(); }
    test::TempDir dir;
};

TEST_F(Output, SampleOrderPdfCarriesRealChineseTextAndEmbeddedFonts) {
    test::SampleOrder order;
    const std::string pdf = dir.file("order.pdf");
    ExportToPdf(order.main, pdf);
    const std::string info = test::runProcess({"/usr/bin/pdfinfo", pdf}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;

    const std::string text = test::runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
    for (const char* expected :
         {"销售订单", "苏州远航工业科技有限公司", "上海华东机电设备有限公司", "SO-2026-1001", "2026年1月5日",
          "不锈钢六角螺栓", "本页小计", "合计", "第1页 共2页", "付款计划", "交货计划", "审批记录",
          "信用额度内，同意发货", "制单人：系统管理员", "13%"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << "missing from the PDF text: " << expected;
    }
    // The amount in capitals, from the header field.
    EXPECT_TRUE(std::regex_search(text, std::regex("[壹贰叁肆伍陆柒捌玖]+[拾佰仟万]")));

    const std::string fonts = test::runProcess({"/usr/bin/pdffonts", pdf}).out;
    EXPECT_NE(fonts.find("WenQuanYi"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Type 3"), std::string::npos) << "glyphs drawn as paths, not text: " << fonts;
    std::regex notEmbedded(R"(\n\S+\s+(CID )?TrueType\S*\s+\S+\s+no\s)");
    EXPECT_FALSE(std::regex_search(fonts, notEmbedded)) << fonts;
    // Each embedded font holds only the glyphs the pages use: the CJK face's full glyph index and
    // metrics tables alone are about 400 KB.
    const std::string bytes = test::readFile(pdf);
    const std::regex programLength(R"(/Length1 (\d+))");
    int programs = 0;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), programLength);
         it != std::sregex_iterator(); ++it) {
        ++programs;
        EXPECT_LT(std::stol((*it)[1]), 100000) << "a font program of " << (*it)[1] << " bytes";
    }
    EXPECT_GE(programs, 1);

    // Glyphs stand where layout put them: the page total's right edge is the amount column's right
    // edge less its padding, 12 + 155 - 1 = 166 mm from the paper's left edge.
    const std::string boxes =
        test::runProcess({"/usr/bin/pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"}).out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        boxes, m, std::regex(R"re(xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">135,150.00<)re")))
        << boxes.substr(0, 2000);
    EXPECT_NEAR(std::stod(m[1]), 166 * 72 / 25.4, 0.5);

    // Page images for a person to look at.
    auto doc = GenerateForOutput(order.main);
    for (int i = 0; i < doc->pageCount(); ++i)
        renderPage(*doc, i, 110)
            .save(QString::fromStdString(shotsDir() + "/sales_order-" + std::to_string(i + 1) + ".png"));
}

// A font our writer cannot embed (PostScript outlines) on page 2: Qt's PDF engine writes the file
// again from page 1, and every caller's PDF comes out the same way.
TEST_F(Output, APageWithAFontOursCannotEmbedTurnsTheFileOverToQtsPdfEngine) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Nimbus Sans")))
        GTEST_SKIP() << "Nimbus Sans is not installed (fonts-urw-base35)";
    Report report;
    ASSERT_TRUE(report.LoadFromText(R"({
  "format": "vxprint-report", "version": 1,
  "font": {"family": "WenQuanYi Micro Hei", "size": 9},
  "reportHeader": {"height": 200, "controls": [{"type": "Text", "width": 100, "height": 8, "text": "信用额度内，同意发货"}]},
  "reportFooter": {"height": 100, "controls": [
    {"type": "Text", "width": 100, "height": 8, "text": "Outlines in PostScript", "font": {"family": "Nimbus Sans"}}]}
})")) << report.LastError();
    auto doc = GenerateForOutput(report);
    ASSERT_EQ(doc->pageCount(), 2);

    PrintOptions toFile;
    toFile.outputFile = dir.file("printed.pdf");
    const struct {
        const char* caller;
        std::string pdf;
        std::function<void()> write;
    } callers[] = {
        {"the kit's export", dir.file("exported.pdf"),
         [&] { ExportToPdf(report, dir.file("exported.pdf")); }},
        {"the kit's print to a file", toFile.outputFile, [&] { PrintWith(report, toFile); }},
        {"a PDF page output", dir.file("output.pdf"),
         [&] { sendPages(*doc, *openPdfOutput(*doc, dir.file("output.pdf")), selectedPages(*doc, {})); }},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.caller);
        c.write();
        const std::string info = test::runProcess({"/usr/bin/pdfinfo", c.pdf}).out;
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Producer:\s+Qt )"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
        const std::string text = test::runProcess({"/usr/bin/pdftotext", c.pdf, "-"}).out;
        EXPECT_NE(text.find("信用额度内，同意发货"), std::string::npos) << text;
        EXPECT_NE(text.find("Outlines in PostScript"), std::string::npos) << text;
    }
}

TEST_F(Output, PngPagesHaveThePaperSizeAtTheirResolution) {
    test::SampleOrder order;
    auto* option = order.main.PrepareExport(ExportType::Png);
    option->AsFileOption().fileName = dir.file("order.png");
    option->AsFileOption().dpi = 96;
    ASSERT_TRUE(Export(order.main, false));
    order.main.UnprepareExport();
    QImage first(QString::fromStdString(dir.file("order.png")));
    QImage second(QString::fromStdString(dir.file("order-2.png")));
    EXPECT_EQ(first.size(), QSize(794, 1123)); // A4 at 96 dpi
    EXPECT_EQ(second.size(), QSize(794, 1123));
    EXPECT_FALSE(std::filesystem::exists(dir.file("order-3.png")));

    Report landscape;
    ASSERT_TRUE(landscape.LoadFromText(
        R"({"format": "vxprint-report", "version": 1, "page": {"paper": "A5", "orientation": "Landscape"}})"));
    auto doc = GenerateForOutput(landscape);
    EXPECT_EQ(renderPage(*doc, 0, 150).size(), QSize(1240, 874));
}

// The marked order of a cancelled bill: the watermark's text is in the PDF, and the page shows red
// (the negative amount, the status) and the watermark's pale tint. Its PDF and page image land in
// BUILD/report-shots.
TEST_F(Output, MarkedOrderPrintsRedNegativesUnderAWatermark) {
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order_marked.grf"))
        << report.LastError();
    test::feedMarkedOrder(report, "作废", "");
    const std::string pdf = shotsDir() + "/marked_order.pdf";
    ExportToPdf(report, pdf);
    const std::string text = test::runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
    for (const char* expected : {"作废", "状态：已作废", "-40.00", "退货 规格不符", "贰仟玖佰肆拾陆元整"})
        EXPECT_NE(text.find(expected), std::string::npos) << "missing from the PDF text: " << expected;
    EXPECT_EQ(text.find("备注："), std::string::npos) << "the empty remark's line is hidden";

    const QImage page = renderPage(*GenerateForOutput(report), 0, 100);
    page.save(QString::fromStdString(shotsDir() + "/marked_order.png"));
    int red = 0, tint = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
            tint +=
                c.red() > 225 && c.green() > 170 && c.green() < 215 && std::abs(c.green() - c.blue()) < 12;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(tint, 500);
}

// A horizontal scan through a barcode changes between dark and light many times.
int transitions(const QImage& image, int y, int x0, int x1) {
    int count = 0;
    bool dark = false;
    for (int x = x0; x < x1; ++x) {
        bool d = qGray(image.pixel(x, y)) < 128;
        if (d != dark) ++count;
        dark = d;
    }
    return count;
}

// An image on every page (in the page footer) is painted on each and embedded in the PDF once: the
// pages share the definition's bytes, and outputs know the image by them.
TEST_F(Output, AnImageOnEveryPageIsPaintedAndEmbeddedOnce) {
    QImage red(40, 10, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));

    // Two pages: a report header and footer that do not fit one together.
    ReportDefinition def;
    def.reportHeader.emplace().height = 200;
    def.reportFooter.emplace().height = 100;
    Section& footer = def.pageFooter.emplace();
    footer.height = 10;
    ControlDef image;
    image.type = ControlType::Image;
    image.left = 100;
    image.width = 20;
    image.height = 5;
    image.fit = ImageFit::Stretch;
    image.png = std::string(png.constData(), std::size_t(png.size()));
    footer.controls.push_back(image);
    Report report;
    report.SetDefinition(def);

    auto doc = GenerateForOutput(report);
    ASSERT_EQ(doc->pageCount(), 2);
    for (int i = 0; i < doc->pageCount(); ++i) {
        const QImage page = renderPage(*doc, i, 100).convertToFormat(QImage::Format_RGB32);
        int redPixels = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                redPixels += page.pixel(x, y) == qRgb(255, 0, 0);
        const int expected = int(20 / 25.4 * 100) * int(5 / 25.4 * 100); // 20 x 5 mm at 100 dpi
        EXPECT_NEAR(redPixels, expected, expected / 5) << "page " << i + 1;
    }

    test::TempDir dir;
    const std::string pdf = dir.file("image.pdf");
    ExportToPdf(report, pdf);
    // pdfimages -list: two heading lines, then one line an image on a page, with its object number.
    const auto lines = test::splitLines(test::runProcess({"/usr/bin/pdfimages", "-list", pdf}).out);
    std::set<std::string> objects;
    int shown = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() < 11) continue;
        ++shown;
        objects.insert(f[10]);
    }
    EXPECT_EQ(shown, 2) << "on both pages";
    EXPECT_EQ(objects.size(), 1u) << "one image object";
}

// Pictures from data: a JPEG goes into the PDF as the very bytes it came as (a DCT stream), a PNG
// as pixels, one object each however many pages show them; the preview paints both; a picture that
// cannot be decoded prints its message and the rest of the report still prints.
TEST_F(Output, PicturesFromDataReachThePdfAndThePreview) {
    auto encoded = [](QColor color, const char* format) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes.toStdString();
    };
    const std::string jpeg = encoded(QColor(0, 0, 255), "JPEG"), png = encoded(QColor(0, 160, 0), "PNG");
    Report report;
    ASSERT_TRUE(report.LoadFromText(R"({
  "format": "vxprint-report", "version": 1,
  "parameters": [{"name": "logo"}],
  "pageHeader": {"height": 22, "controls": [
    {"type": "Image", "width": 40, "height": 20, "field": "photo", "fit": "Stretch"},
    {"type": "Image", "left": 50, "width": 40, "height": 20, "parameter": "logo", "fit": "Stretch"},
    {"type": "Image", "left": 100, "width": 60, "height": 20, "field": "broken", "border": "All"}]},
  "detailGrid": {
    "recordset": {"fields": [{"name": "name"}, {"name": "photo"}, {"name": "broken"}]},
    "columns": [{"width": 60, "title": {"text": "品名"}, "content": {"field": "name"}}]}
})")) << report.LastError();
    report.ParameterByName("logo")->SetValue(platform::base64Encode(png));
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 0; i < 80; ++i) { // more than a page
            rs.Append();
            report.FieldByDBName("name")->SetValue("商品" + std::to_string(i + 1));
            report.FieldByDBName("photo")->SetValue(platform::base64Encode(jpeg));
            report.FieldByDBName("broken")->SetValue(platform::base64Encode("\x89PNG\r\n\x1a\nnot really"));
            rs.Post();
        }
    };
    const std::string pdf = dir.file("pictures.pdf");
    ExportToPdf(report, pdf);
    const std::string info = test::runProcess({"/usr/bin/pdfinfo", pdf}).out;
    EXPECT_FALSE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
    // pdfimages -list: page, num, type, width, height, color, comp, bpc, enc, interp, object, ...
    std::map<std::string, std::set<std::string>> objectsByEncoding;
    const auto lines = test::splitLines(test::runProcess({"/usr/bin/pdfimages", "-list", pdf}).out);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() >= 11) objectsByEncoding[f[8]].insert(f[10]);
    }
    EXPECT_EQ(objectsByEncoding["jpeg"].size(), 1u) << "the photo, once for every page";
    EXPECT_EQ(objectsByEncoding["image"].size(), 1u) << "the logo";
    // The JPEG's bytes pass through: pdfimages -j writes the stream as it stands in the file.
    ASSERT_EQ(
        test::runProcess({"/usr/bin/pdfimages", "-j", "-f", "1", "-l", "1", pdf, dir.file("img")}).exitCode,
        0);
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".jpg") found |= test::readFile(entry.path().string()) == jpeg;
    EXPECT_TRUE(found) << "no extracted image equals the JPEG's bytes";
    const std::string text = test::runProcess({"/usr/bin/pdftotext", pdf, "-"}).out;
    EXPECT_NE(text.find("图片无效"), std::string::npos) << text.substr(0, 500);
    EXPECT_NE(text.find("商品80"), std::string::npos);

    // The preview paints both pictures: blue where the photo stands, green where the logo does.
    auto doc = GenerateForOutput(report);
    const QImage page = renderPage(*doc, 0, 100);
    const double px = 100 / 25.4;
    const QColor photo = page.pixelColor(int((10 + 20) * px), int((10 + 10) * px));
    const QColor logo = page.pixelColor(int((10 + 70) * px), int((10 + 10) * px));
    EXPECT_GT(photo.blue(), 200) << photo.name().toStdString();
    EXPECT_LT(photo.red(), 60);
    EXPECT_GT(logo.green(), 120) << logo.name().toStdString();
    EXPECT_LT(logo.red(), 60);
    page.save(QString::fromStdString(shotsDir() + "/data_pictures.png"));
}

TEST_F(Output, BarcodesArePaintedAsBars) {
    test::SampleOrder order;
    auto doc = GenerateForOutput(order.main);
    QImage page = renderPage(*doc, 0, 300);
    const double px = 300 / 25.4; // pixels a millimetre
    // Code 128 at 12 mm + (0, 3) .. (45, 16); QR code at 12 + (166, 0) .. (186, 20).
    EXPECT_GT(transitions(page, int((10 + 9) * px), int(12 * px), int(57 * px)), 40);
    EXPECT_GT(transitions(page, int((10 + 10) * px), int(178 * px), int(198 * px)), 10);
}

std::string unzip(const std::string& file, const std::string& member) {
    return test::runProcess({"/usr/bin/unzip", "-p", file, member}).out;
}

TEST_F(Output, ExcelWorkbookHoldsTypedCellsBuiltFromTheData) {
    test::ScopedScriptedInteraction scripted;
    test::SampleOrder order;
    ExportOption* option = order.main.PrepareExport(ExportType::Excel);
    E2XLSOption* excel = option->AsE2XLSOption();
    ASSERT_NE(excel, nullptr);
    excel->SetFileName(dir.file("CustomExport.xls"));
    excel->SetExportFooterBlock(false);
    scripted->queueFileName(dir.file("CustomExport.xls"));
    ASSERT_TRUE(excel->ShowOptionDlg());
    ASSERT_TRUE(Export(order.main, false));
    order.main.UnprepareExport();

    // An .xls name gets the workbook's real extension.
    const std::string xlsx = dir.file("CustomExport.xlsx");
    ASSERT_TRUE(std::filesystem::exists(xlsx));
    const std::string sheet = unzip(xlsx, "xl/worksheets/sheet1.xml");
    const std::string styles = unzip(xlsx, "xl/styles.xml");
    // Title, header block, column titles.
    EXPECT_NE(sheet.find("<t>销售订单</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<t>上海华东机电设备有限公司</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<t>商品名称</t>"), std::string::npos);
    // Numbers are numbers: the first row's quantity 200 and amount 200 * 13.5 (the sheet's columns
    // follow the page's edges, so the letters are the layout's: see test_workbook.cpp).
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="[A-Z]+\d+" s="\d+"><v>200</v></c>)")))
        << sheet.substr(0, 3000);
    std::smatch amount;
    ASSERT_TRUE(
        std::regex_search(sheet, amount, std::regex(R"(<c r="([A-Z]+)\d+" s="\d+"><v>2700</v></c>)")));
    // Dates are dates: 2026-02-02 is Excel day 46055.
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="[A-Z]+\d+" s="\d+"><v>46055</v></c>)")));
    // The total is a formula over the amount's column, with its value.
    const std::string column = amount[1];
    EXPECT_TRUE(
        std::regex_search(sheet, std::regex("<f>SUM\\(" + column + "\\d+:" + column + "\\d+\\)</f>")));
    // Display formats carried over.
    EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"0%\""), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"yyyy-mm-dd\""), std::string::npos);
    // Sub-report tables follow.
    EXPECT_NE(sheet.find("<t>信用额度内，同意发货</t>"), std::string::npos);
    EXPECT_EQ(sheet.find("<t>制单人：系统管理员</t>"), std::string::npos); // footer block switched off
}

// The PDF and the workbook of one document show the same totals, over numbers, numeric text,
// booleans and a column with no values.
TEST_F(Output, PdfAndWorkbookShowTheSameTotals) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(R"({
  "format": "vxprint-report", "version": 1,
  "detailGrid": {
    "reportTotals": true,
    "recordset": {"fields": [{"name": "name"}, {"name": "qty"}, {"name": "ok", "type": "Boolean"},
                             {"name": "rate", "type": "Float"}, {"name": "amount", "type": "Float", "format": "#0.00"}]},
    "columns": [
      {"width": 30, "title": {"text": "品名"}, "content": {"field": "name"}},
      {"width": 25, "title": {"text": "数量"}, "content": {"field": "qty"}, "total": {"format": "#0.00"}},
      {"width": 25, "title": {"text": "合格"}, "content": {"field": "ok"}, "total": {}},
      {"width": 25, "title": {"text": "费率"}, "content": {"field": "rate"}, "total": {"aggregate": "Avg"}},
      {"width": 25, "title": {"text": "金额"}, "content": {"field": "amount"}, "total": {"aggregate": "Max"}}]}
})")) << report.LastError();
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        const char* qty[] = {"1.5", "2", "x"};
        for (int i = 0; i < 3; ++i) {
            rs.Append();
            report.FieldByDBName("name")->SetValue("商品" + std::to_string(i + 1));
            report.FieldByDBName("qty")->SetValue(qty[i]);
            report.FieldByDBName("ok")->SetValue(i != 1);
            report.FieldByDBName("amount")->SetValue(3.0 * (i + 1));
            rs.Post();
        }
    };
    const std::string pdf = dir.file("totals.pdf");
    ExportToPdf(report, pdf);
    std::string totalLine;
    for (const auto& line :
         test::splitLines(test::runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out))
        if (line.find("合计") != std::string::npos) totalLine = line;
    std::vector<std::string> printed;
    std::istringstream words(totalLine);
    for (std::string w; words >> w;)
        printed.push_back(w);
    // Sum of the numeric texts, of the booleans, no average of no rates, the largest amount.
    EXPECT_EQ(printed, (std::vector<std::string>{"合计", "3.50", "2", "9.00"})) << totalLine;

    E2XLSOption excel;
    excel.SetFileName(dir.file("totals.xlsx"));
    ExportToXlsx(report, excel);
    const std::string sheet = unzip(excel.FileName(), "xl/worksheets/sheet1.xml");
    std::smatch lastRow;
    ASSERT_TRUE(std::regex_search(
        sheet, lastRow, std::regex(R"re(<row r="(\d+)"[^>]*>((?:(?!<row ).)*)</row></sheetData>)re")))
        << sheet;
    const std::string row = lastRow[2], r = lastRow[1];
    auto value = [&](const char* column) {
        std::smatch m;
        if (std::regex_search(row, m,
                              std::regex(std::string("<c r=\"") + column + r +
                                         R"re("[^>]*>(?:<f>[^<]*</f>)?<v>([^<]*)</v>)re")))
            return std::string(m[1]);
        return std::string("blank");
    };
    EXPECT_EQ(value("B"), "3.5") << row;
    EXPECT_EQ(value("C"), "2") << row;
    EXPECT_EQ(value("D"), "blank") << row;
    EXPECT_EQ(value("E"), "9") << row;
    EXPECT_NE(row.find("<f>MAX(E"), std::string::npos) << row; // numbers only: the sheet's own function
    EXPECT_EQ(row.find("<f>SUM(B"), std::string::npos) << row; // text the sheet would not add: the number
}

TEST_F(Output, PrintingToAFileKeepsThePageRange) {
    test::SampleOrder order;
    PrintOptions options;
    options.outputFile = dir.file("printed.pdf");
    options.fromPage = 2;
    options.toPage = 2;
    ASSERT_TRUE(PrintWith(order.main, options));
    const std::string info = test::runProcess({"/usr/bin/pdfinfo", options.outputFile}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
    const std::string text = test::runProcess({"/usr/bin/pdftotext", options.outputFile, "-"}).out;
    EXPECT_NE(text.find("第2页 共2页"), std::string::npos);

    PrintOptions missing;
    missing.printerName = "no-such-printer";
    try {
        PrintWith(order.main, missing);
        FAIL() << "printed to a printer that does not exist";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-printer"), std::string::npos);
    }
}

// Roll paper: each segment is as long as its content, on the printer as in the PDF writer.
TEST_F(Output, PrintedRollPaperPagesEachCarryTheirOwnLength) {
    Report report;
    ASSERT_TRUE(report.LoadFromText(R"({
  "format": "vxprint-report", "version": 1,
  "page": {"paper": "Custom", "width": 80, "height": 100, "margins": {"left": 3, "top": 3, "right": 3, "bottom": 3}, "continuous": true},
  "detailGrid": {
    "rowHeight": 5, "titleHeight": 5,
    "recordset": {"fields": [{"name": "goods"}]},
    "columns": [{"width": 74, "title": {"text": "商品"}, "content": {"field": "goods"}}]}
})")) << report.LastError();
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 1300; ++i) { // 6.5 m: a 5 m segment, then the rest
            rs.Append();
            report.FieldByDBName("goods")->SetValue("商品" + std::to_string(i));
            rs.Post();
        }
    };
    auto doc = GenerateForOutput(report);
    ASSERT_EQ(doc->pageCount(), 2);
    ASSERT_NE(doc->pageHeight(0), doc->pageHeight(1));
    PrintOptions options;
    options.outputFile = dir.file("roll.pdf");
    ASSERT_TRUE(PrintWith(report, options));
    const std::string info =
        test::runProcess({"/usr/bin/pdfinfo", "-f", "1", "-l", "2", options.outputFile}).out;
    std::smatch m;
    std::vector<double> heights;
    for (auto it = info.cbegin();
         std::regex_search(it, info.cend(), m, std::regex(R"(size:\s+([\d.]+) x ([\d.]+) pts)"));
         it = m.suffix().first)
        heights.push_back(std::stod(m[2]) / 72 * 25.4);
    ASSERT_EQ(heights.size(), 2u) << info;
    EXPECT_NEAR(heights[0], toMm(doc->pageHeight(0)), 1.0) << info;
    EXPECT_NEAR(heights[1], toMm(doc->pageHeight(1)), 1.0) << info;
    EXPECT_NE(test::runProcess({"/usr/bin/pdftotext", "-f", "2", "-l", "2", options.outputFile, "-"})
                  .out.find("商品1300"),
              std::string::npos);
}

TEST_F(Output, TheTenThousandRowTemplateCarriesTotalsForward) {
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/long_document.grf"));
    report.OnFetchRecord = [&] {
        auto& rs = report.DetailGrid()->Recordset();
        for (int i = 1; i <= 10000; ++i) {
            rs.Append();
            report.FieldByDBName("itemno")->SetValue(i);
            report.FieldByDBName("goodsname")->SetValue("商品" + std::to_string(i));
            report.FieldByDBName("quantity")->SetValue(1.0);
            report.FieldByDBName("amount")->SetValue(10.0);
            report.FieldByDBName("m_billcode")->SetValue("SO-2026-9001");
            rs.Post();
        }
    };
    auto doc = GenerateForOutput(report);
    ASSERT_GT(doc->pageCount(), 200);
    auto texts = [&](int page) {
        std::string all;
        for (const auto& item : doc->page(page).items)
            if (const auto* t = std::get_if<TextItem>(&item)) all += t->text + "\n";
        return all;
    };
    const std::string last = texts(doc->pageCount() - 1);
    EXPECT_NE(last.find("承前页"), std::string::npos);
    EXPECT_NE(last.find("100,000.00"), std::string::npos); // the report total
    EXPECT_NE(last.find("壹拾万元整"), std::string::npos);
    EXPECT_NE(texts(1).find("过次页"), std::string::npos);
    renderPage(*doc, 1, 110).save(QString::fromStdString(shotsDir() + "/long_document-2.png"));
}

// Pages are painted ahead of the output on a thread of their own: the output still gets each
// selected page in order, as painted alone, and a stop leaves it unfinished.
TEST_F(Output, PagesReachTheOutputInOrderAndAStopLeavesItUnfinished) {
    struct Recording : PageOutput {
        std::vector<std::string> pages;
        bool finished = false;
        void addPage(const Page& page) override { pages.push_back(dumpPage(page)); }
        void finish() override { finished = true; }
    };
    test::SampleOrder order(400);
    auto doc = order.main.Generate(std::make_shared<FixedMeasurer>());
    ASSERT_GT(doc->pageCount(), 5);
    const std::vector<int> selected = {4, 0, 1, 3};
    struct Case {
        const char* what;
        int stopAt; // pages sent when proceed says no; -1: never
    };
    for (const Case c : {Case{"all", -1}, Case{"stopped after two", 2}, Case{"stopped before any", 0}}) {
        Recording output;
        const bool whole = sendPages(*doc, output, selected, [&](int sent, int) { return sent != c.stopAt; });
        EXPECT_EQ(whole, c.stopAt < 0) << c.what;
        EXPECT_EQ(output.finished, c.stopAt < 0) << c.what;
        const std::size_t expected = c.stopAt < 0 ? selected.size() : static_cast<std::size_t>(c.stopAt);
        ASSERT_EQ(output.pages.size(), expected) << c.what;
        for (std::size_t i = 0; i < expected; ++i)
            EXPECT_EQ(output.pages[i], dumpPage(doc->page(selected[i]))) << c.what << ", page " << i;
    }
}

} // namespace
} // namespace vx::report
