// Group bands on the designer's canvas: their strips around the grid, and controls put into them.
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/report.h"
#include "support/qt_app.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace vx::report {
namespace {

TEST(DesignGroupStrips, HeadersAboveTheGridFootersBelowAndControlsGoIntoThem) {
    vx::test::qtApp();
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/fee_list.grf"))
        << report.LastError();
    ReportDesigner designer;
    designer.resize(1300, 900);
    designer.SetReport(&report);
    designer.show();
    QApplication::processEvents();
    DesignCanvas& canvas = designer.workspace().canvas();
    const SectionKind header = groupSection(0, false), footer = groupSection(0, true);
    EXPECT_LT(canvas.bandRect(SectionKind::PageHeader).bottom(), canvas.bandRect(header).top());
    EXPECT_LE(canvas.bandRect(header).bottom(), canvas.gridRect().top());
    EXPECT_LE(canvas.gridRect().bottom(), canvas.bandRect(footer).top());
    EXPECT_LT(canvas.bandRect(footer).bottom(), canvas.bandRect(SectionKind::PageFooter).top());

    const auto& groups = [&]() -> const GroupDef& {
        return designer.document().definition().detailGrid->groups[0];
    };
    const std::size_t before = groups().footer->controls.size();
    const QRectF strip = canvas.bandRect(footer);
    ASSERT_TRUE(canvas.insertControl(ControlType::Text, strip.topLeft() + QPointF(40, 4)));
    EXPECT_EQ(groups().footer->controls.size(), before + 1);
    designer.document().undo();
    EXPECT_EQ(groups().footer->controls.size(), before);
}

} // namespace
} // namespace vx::report
