// Group bands on the designer's canvas: their strips inside the grid where they print, and
// controls put into them.
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_properties.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/output/qt_measurer.h"
#include "report/report.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::report {
namespace {

// The fee list prints each bill's header, the titles, the rows, the bill's total row and its
// footer: the canvas shows them in that order inside the grid.
TEST(DesignGroupStrips, StripsStandInTheGridWhereTheyPrintAndControlsGoIntoThem) {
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
    const QRectF grid = canvas.gridRect(), titles = canvas.titleRect(0);
    EXPECT_LT(canvas.bandRect(SectionKind::PageHeader).bottom(), grid.top());
    EXPECT_LT(grid.top(), canvas.bandRect(header).top()) << "the strips are inside the grid";
    EXPECT_LE(canvas.bandRect(header).bottom(), titles.top()) << "the bill's header before the titles";
    EXPECT_LT(titles.bottom(), canvas.bandRect(footer).top());
    EXPECT_LE(canvas.bandRect(footer).bottom(), grid.bottom());
    EXPECT_LT(grid.bottom(), canvas.bandRect(SectionKind::PageFooter).top());
    // A press in a strip takes its control, not the grid's column under it.
    const ControlRef first{footer, 0};
    canvas.setFocus();
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.controlRect(first).center().toPoint());
    ASSERT_EQ(designer.document().selection().size(), 1u);
    EXPECT_EQ(designer.document().selection().front(), DesignItem::control(first));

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

// Two levels as they print one record: the headers outermost first, the titles, the row, then
// innermost first each group's total row (with its text) and its footer, then the grid's totals.
TEST(DesignGroupStrips, TheGridsPictureHoldsTheGroupsWhereTheyPrint) {
    vx::test::qtApp();
    ReportDefinition def;
    def.detailGrid.emplace().reportTotals = true;
    Column amount;
    amount.width = 30;
    amount.content.field = "amount";
    amount.total.aggregate = Aggregate::Sum;
    Column name = amount;
    name.content.field = "name";
    name.total.aggregate = Aggregate::None; // the total rows' texts stand here
    def.detailGrid->columns = {name, amount};
    for (const char* key : {"region", "bill"}) {
        const int level = addGroup(def, key);
        GroupDef& group = def.detailGrid->groups[static_cast<std::size_t>(level)];
        group.totals = true;
        group.totalText = std::string(key) + "计";
        addControl(def, groupSection(level, false), newControl(ControlType::Text, 0, 0));
    }
    constexpr double caption = 4.5;
    const GridPicture picture = pictureOfGrid(def, qtMeasurer(), caption);
    const SectionKind expected[] = {groupSection(0, false), groupSection(1, false), groupSection(1, true),
                                    groupSection(0, true)};
    ASSERT_EQ(picture.strips.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(picture.strips[i].section, expected[i]) << i;
        EXPECT_NEAR(picture.strips[i].heightMm, caption + heightOfSection(def, expected[i]), 0.01) << i;
    }
    EXPECT_NEAR(picture.strips[1].topMm, picture.strips[0].topMm + picture.strips[0].heightMm, 0.01);
    EXPECT_NEAR(picture.titleTopMm, picture.strips[1].topMm + picture.strips[1].heightMm, 0.01);
    auto textMm = [&](const std::string& text) {
        for (const PageItem& item : picture.page.items)
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text == text) return toMm(t->y);
        ADD_FAILURE() << text << " is not drawn";
        return 0.0;
    };
    const double billTotal = textMm("bill计"), regionTotal = textMm("region计");
    EXPECT_GT(billTotal, picture.titleBottomMm);
    EXPECT_LT(billTotal, picture.strips[2].topMm) << "the bill's total row before its footer";
    EXPECT_GT(regionTotal, picture.strips[2].topMm + picture.strips[2].heightMm);
    EXPECT_LT(regionTotal, picture.strips[3].topMm) << "the region's total row before its footer";
    EXPECT_GT(textMm("合计"), picture.strips[3].topMm) << "the report total last";
    EXPECT_GE(picture.heightMm, picture.strips[3].topMm + picture.strips[3].heightMm);
}

// A group's strip selected: the property editor offers the section's rows and the group's own.
TEST(DesignGroupStrips, PropertyEditorShowsTheGroupsProperties) {
    ReportDefinition def;
    addGroup(def, "bill");
    const DesignItem header = DesignItem::sectionOf(groupSection(0, false));
    std::vector<QString> keys;
    for (const PropertyDesc& d : propertiesOf(def, header))
        keys.push_back(d.key);
    for (const char* key :
         {"height", "field", "totals", "totalText", "newPage", "restartPageNumbers", "repeatTitles"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), QString(key)), keys.end()) << key;
    setPropertyValue(def, header, "restartPageNumbers", true);
    setPropertyValue(def, header, "height", 14.0);
    setPropertyValue(def, header, "field", QString("m_billcode"));
    const GroupDef& g = def.detailGrid->groups[0];
    EXPECT_TRUE(g.restartPageNumbers);
    EXPECT_EQ(g.header->height, 14);
    EXPECT_EQ(g.field, "m_billcode");
    EXPECT_EQ(propertyValue(def, header, "field").toString(), "m_billcode");
    // A footer the group does not have is no item to edit.
    EXPECT_TRUE(propertiesOf(def, DesignItem::sectionOf(groupSection(0, true))).empty());
}

} // namespace
} // namespace vx::report
