// The designer's group commands on the design document: each one undoable step, and the controls
// of a group's header and footer addressed like those of any section.
#include "report/designer/design_document.h"

#include <QUndoStack>

#include <gtest/gtest.h>

namespace vx::report {
namespace {

ReportDefinition withFields() {
    ReportDefinition def;
    DetailGridDef& grid = ensureGrid(def);
    for (const char* name : {"region", "bill", "amount"}) {
        FieldDef field;
        field.name = name;
        grid.recordset.fields.push_back(field);
    }
    insertColumn(def, 0, Column{});
    return def;
}

std::vector<std::string> keys(const ReportDefinition& def) {
    std::vector<std::string> out;
    for (const GroupDef& g : def.detailGrid->groups)
        out.push_back(g.field);
    return out;
}

TEST(DesignGroups, AddKeyMoveAndRemoveAreUndoableSteps) {
    DesignDocument doc;
    doc.reset(withFields());
    const ReportDefinition original = doc.definition();
    doc.edit("Add group", [](ReportDefinition& d) { addGroup(d, "region"); });
    doc.edit("Add group", [](ReportDefinition& d) { addGroup(d, "amount"); });
    doc.edit("Group key field", [](ReportDefinition& d) { setGroupField(d, 1, "bill"); });
    EXPECT_EQ(keys(doc.definition()), (std::vector<std::string>{"region", "bill"}));
    // A new group starts with a header that shows its key.
    const auto& header = doc.definition().detailGrid->groups[1].header;
    ASSERT_TRUE(header);
    ASSERT_EQ(header->controls.size(), 1u);
    EXPECT_EQ(header->controls[0].text, "[#amount#]");
    doc.edit("Move group", [](ReportDefinition& d) { moveGroup(d, 1, 0); });
    EXPECT_EQ(keys(doc.definition()), (std::vector<std::string>{"bill", "region"}));
    doc.edit("Remove group", [](ReportDefinition& d) { removeGroup(d, 0); });
    EXPECT_EQ(keys(doc.definition()), (std::vector<std::string>{"region"}));
    EXPECT_EQ(doc.undoStack().count(), 5);
    for (int i = 0; i < 5; ++i)
        doc.undo();
    EXPECT_EQ(doc.definition(), original);
    for (int i = 0; i < 5; ++i)
        doc.redo();
    EXPECT_EQ(keys(doc.definition()), (std::vector<std::string>{"region"}));
    // References to groups that are not there change nothing.
    ReportDefinition def = doc.definition();
    removeGroup(def, 3);
    moveGroup(def, 0, 2);
    setGroupField(def, -1, "x");
    EXPECT_EQ(def, doc.definition());
}

TEST(DesignGroups, GroupSectionsHoldControlsLikeTheOtherSections) {
    ReportDefinition def = withFields();
    addGroup(def, "region");
    addGroup(def, "bill");
    EXPECT_EQ(
        sectionKindsOf(def),
        (std::vector<SectionKind>{SectionKind::ReportHeader, SectionKind::PageHeader, groupSection(0, false),
                                  groupSection(1, false), groupSection(1, true), groupSection(0, true),
                                  SectionKind::PageFooter, SectionKind::ReportFooter}));
    const SectionKind footer = groupSection(1, true);
    EXPECT_EQ(groupLevelOf(footer), 1);
    EXPECT_TRUE(isGroupFooter(footer));
    EXPECT_FALSE(groupLevelOf(SectionKind::ReportFooter));
    const ControlRef added = addControl(def, footer, newControl(ControlType::Field, 3, 1));
    ASSERT_TRUE(def.detailGrid->groups[1].footer);
    EXPECT_EQ(findControl(def, added), &def.detailGrid->groups[1].footer->controls[0]);
    moveControls(def, {added}, 2, 0);
    EXPECT_EQ(def.detailGrid->groups[1].footer->controls[0].left, 5);
    // Names stay unique over the group sections too.
    EXPECT_EQ(def.detailGrid->groups[0].header->controls[0].name, "Text1");
    EXPECT_EQ(def.detailGrid->groups[1].header->controls[0].name, "Text2");
    // A group that is not there holds nothing, and what is put there goes nowhere.
    EXPECT_FALSE(sectionSlot(def, groupSection(5, false)));
    const ReportDefinition before = def;
    addControl(def, groupSection(5, false), newControl(ControlType::Text, 0, 0));
    EXPECT_EQ(def, before);
    EXPECT_EQ(findControl(def, {groupSection(5, false), 0}), nullptr);
}

} // namespace
} // namespace vx::report
