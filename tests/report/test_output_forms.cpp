// A pre-printed form's background in the outputs: the preview shows it, paper and PDF only when
// the template prints it.
#include "golden_support.h"
#include "report/output/qt_painter.h"
#include "report/report.h"
#include "report/report_output.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace vx::report {
namespace {

// A blank form: a black frame 20 mm in on an A5 page, black everywhere outside it.
std::string formPicture() {
    QImage form(148, 210, QImage::Format_RGB32); // 1 px a millimetre
    form.fill(Qt::black);
    for (int y = 20; y < 190; ++y)
        for (int x = 20; x < 128; ++x)
            form.setPixel(x, y, qRgb(255, 255, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    form.save(&buffer, "PNG");
    return std::string(png.constData(), std::size_t(png.size()));
}

int pdfImages(const std::string& pdf) {
    // pdfimages -list: two heading lines, then one line an image.
    const auto lines = test::splitLines(test::runProcess({"/usr/bin/pdfimages", "-list", pdf}).out);
    return lines.size() >= 2 ? static_cast<int>(lines.size()) - 2 : -1;
}

TEST(OutputForms, TheBackgroundShowsOnScreenAndPrintsOnlyWhenAsked) {
    test::qtApp();
    test::TempDir dir;
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "printed" : "not printed");
        ReportDefinition def;
        def.page.paper = PaperSize::A5;
        def.background.picture = formPicture();
        def.background.print = print;
        def.background.opacity = 0.5;
        def.reportHeader.emplace().height = 10;
        Report report;
        report.SetDefinition(def);
        auto doc = GenerateForOutput(report);
        // At 1 px a millimetre, (5, 5) lies in the form's black border, (70, 100) inside its frame.
        const QImage paper = renderPage(*doc, 0, 25.4, PaintFor::Paper);
        const QImage screen = renderPage(*doc, 0, 25.4, PaintFor::Screen);
        EXPECT_EQ(QColor(paper.pixel(5, 5)).lightness(), print ? 0 : 255);
        EXPECT_NEAR(QColor(screen.pixel(5, 5)).lightness(), print ? 0 : 128, 2); // at its opacity
        EXPECT_EQ(QColor(screen.pixel(70, 100)).lightness(), 255);
        const std::string pdf = dir.file(print ? "printed.pdf" : "plain.pdf");
        ExportToPdf(report, pdf);
        EXPECT_EQ(pdfImages(pdf), print ? 1 : 0);
    }
}

} // namespace
} // namespace vx::report
