// Group bands on the designer's canvas: their strips around the grid, and controls put into them.
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_properties.h"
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
