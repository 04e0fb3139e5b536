// The designer on a pre-printed form: the form's scan behind the bands, its properties, controls
// taken into the margins up to the paper's edge.
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_properties.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/template_file.h"
#include "report/report.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::report {
namespace {

const std::string kTemplates = std::string(VX_SOURCE_DIR) + "/samples/templates/";

class FormDesigner : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(report.LoadFromFile(kTemplates + "sales_order.grf")) << report.LastError();
        designer.resize(1300, 900);
        designer.SetReport(&report);
        designer.show();
        QApplication::processEvents();
    }
    DesignCanvas& canvas() { return designer.workspace().canvas(); }
    DesignDocument& document() { return designer.document(); }
    const ControlDef& control(ControlRef ref) { return *findControl(designer.Design(), ref); }
    QPoint center(ControlRef ref) { return canvas().controlRect(ref).center().toPoint(); }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 3; ++step) {
            const QPointF p = QPointF(from) + QPointF(to - from) * step / 3;
            QMouseEvent move(QEvent::MouseMove, p, canvas().mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&canvas(), &move);
        }
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to);
    }
    // Lightness of the canvas where the paper's point (mm from its top-left corner) is shown.
    int lightnessAt(double xMm, double canvasYMm) {
        const QImage shot = canvas().grab().toImage();
        return QColor(shot.pixel(canvas().toPx(xMm, canvasYMm).toPoint())).lightness();
    }

    QApplication& application = test::qtApp();
    Report report;
    ReportDesigner designer;
};

std::string blackPicture() {
    QImage black(210, 297, QImage::Format_RGB32);
    black.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    black.save(&buffer, "PNG");
    return std::string(png.constData(), std::size_t(png.size()));
}

// The scan lies behind the canvas at its opacity, printed or not; it is chosen, made stronger and
// taken away as edits that undo; the report's properties offer it.
TEST_F(FormDesigner, TheFormsScanLiesBehindTheBandsAtItsOpacity) {
    const DesignItem reportItem{DesignItem::Kind::Report};
    const auto rows = propertiesOf(designer.Design(), reportItem);
    auto row = [&](const char* key) {
        return std::find_if(rows.begin(), rows.end(), [&](const PropertyDesc& d) { return d.key == key; });
    };
    ASSERT_NE(row("background.picture"), rows.end());
    EXPECT_EQ(row("background.picture")->editor, EditorKind::Image);
    ASSERT_NE(row("background.print"), rows.end());
    ASSERT_NE(row("background.opacity"), rows.end());

    EXPECT_EQ(lightnessAt(5, 5), 255); // the top margin, plain paper
    document().edit("Background", [](ReportDefinition& d) {
        d.background.picture = blackPicture();
        d.background.opacity = 0.5;
    });
    EXPECT_NEAR(lightnessAt(5, 5), 128, 3);
    const QRectF header = canvas().bandRect(SectionKind::ReportHeader);
    const QImage shot = canvas().grab().toImage();
    EXPECT_LT(QColor(shot.pixel(QPoint(int(header.left()) + 2, int(header.bottom()) - 2))).lightness(), 140)
        << "behind a band too";
    document().edit("Opacity",
                    [&](ReportDefinition& d) { setPropertyValue(d, reportItem, "background.opacity", 0.2); });
    EXPECT_EQ(designer.Design().background.opacity, 0.2);
    EXPECT_NEAR(lightnessAt(5, 5), 204, 3);
    document().edit("Print", [](ReportDefinition& d) { d.background.print = true; });
    EXPECT_NEAR(lightnessAt(5, 5), 204, 3) << "printed or not, the screen shows it at its opacity";
    designer.undoStack()->setIndex(0);
    EXPECT_EQ(designer.Design().background, PageBackground{});
    EXPECT_EQ(lightnessAt(5, 5), 255);
}

// Fixed rows: offered for a grid without groups; a group added turns them off, so the design
// always saves to a template that loads.
TEST_F(FormDesigner, FixedRowsAndGroupsExcludeEachOther) {
    const DesignItem grid{DesignItem::Kind::Grid};
    auto offered = [&] {
        const auto rows = propertiesOf(designer.Design(), grid);
        return std::any_of(rows.begin(), rows.end(),
                           [](const PropertyDesc& d) { return d.key == "rowsPerPage" && d.decimals == 0; });
    };
    ASSERT_TRUE(designer.Design().detailGrid->groups.empty());
    EXPECT_TRUE(offered());
    document().edit("Rows", [&](ReportDefinition& d) { setPropertyValue(d, grid, "rowsPerPage", 8.0); });
    EXPECT_EQ(designer.Design().detailGrid->rowsPerPage, 8);
    document().edit("Group", [](ReportDefinition& d) { addGroup(d, "m_billcode"); });
    EXPECT_EQ(designer.Design().detailGrid->rowsPerPage, 0);
    EXPECT_FALSE(offered());
    EXPECT_NO_THROW(readTemplate(writeTemplate(designer.Design())));
}

// Controls go into the margins (a form's boxes may lie there) and stop at the paper's edge, by
// arrow keys, drags and handles; one there is still taken by a click, and the design loads.
TEST_F(FormDesigner, ControlsGoIntoTheMarginsAndStopAtThePapersEdge) {
    const ControlRef title{SectionKind::ReportHeader, 1};
    const BoxMm box = boxOf(control(title));
    ASSERT_EQ(box.left, 0);
    const PageSetup& page = designer.Design().page;
    const double s = canvas().pxPerMm();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, center(title));
    QTest::keyClick(&canvas(), Qt::Key_Left);
    EXPECT_EQ(control(title).left, -1);
    drag(center(title), center(title) - QPoint(int(40 * s), int(60 * s)));
    EXPECT_EQ(control(title).left, -page.margins.left);
    EXPECT_EQ(control(title).top, -page.margins.top);
    QTest::keyClick(&canvas(), Qt::Key_Left);
    QTest::keyClick(&canvas(), Qt::Key_Up);
    EXPECT_EQ(control(title).left, -page.margins.left);
    EXPECT_EQ(control(title).top, -page.margins.top);
    document().setSelection({});
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, center(title));
    EXPECT_EQ(document().selectedControls(), std::vector<ControlRef>{title});
    EXPECT_NO_THROW(readTemplate(writeTemplate(designer.Design())));

    // The left handle past the paper's edge: stops there, the right edge stays.
    designer.undoStack()->setIndex(0);
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, center(title));
    const QPoint handle = canvas().controlRect(title).topLeft().toPoint();
    drag(handle, handle - QPoint(int(30 * s), 0));
    EXPECT_EQ(boxOf(control(title)),
              (BoxMm{-page.margins.left, box.top, box.width + page.margins.left, box.height}));
}

} // namespace
} // namespace vx::report
