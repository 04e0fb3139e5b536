// Fields the design names are declared on the spot (from the known fields, else as text), and the
// palette's drops: columns from known fields, label and field pairs, the next free place, New.
#include "report/designer/design_document.h"
#include "report/designer/field_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::report {
namespace {

// Each known field gives a field name, a database name, a title, a type and a format; the titles
// become column titles and pair labels below.
const std::vector<KnownField> kKnown = {
    {"M客户名称", "m_clientname", "客户名称", DataType::Text, "", true},
    {"M订单日期", "m_billdate", "订单日期", DataType::DateTime, "yyyy/MM/dd", true},
    {"金额", "amount", "金额", DataType::Float, "#0.00", false},
    {"数量", "quantity", "数量", DataType::Float, "#0.########", false},
};

// Both helpers place the new control at the section's origin; only the field or text matters to
// these tests.
ControlDef fieldBox(const std::string& field) {
    ControlDef c = newControl(ControlType::Field, 0, 0);
    c.field = field;
    return c;
}
ControlDef text(const std::string& t) {
    ControlDef c = newControl(ControlType::Text, 0, 0);
    c.text = t;
    return c;
}

// Names come back in order of first reading: report header, page footer, then grid columns.
// Parameters such as 打印人 and PageNumber are left out, Sum(amount) yields amount, and AMOUNT is
// dropped as a repeat of amount, so names compare regardless of case while the first spelling is
// kept.
TEST(FieldPalette, NamesTheDesignReadsAsData) {
    ReportDefinition def;
    def.parameters.push_back({"打印人", DataType::Text, {}, {}});
    addControl(def, SectionKind::ReportHeader, fieldBox("m_clientname"));
    addControl(def, SectionKind::PageFooter,
               text("第[#PageNumber#]页 [#打印人#] [#Sum(amount)#] [#m_BillDate#] [#a + b#] [#AMOUNT#]"));
    Column c;
    c.content.field = "goodsname";
    insertColumn(def, 0, c);
    // Inside expressions too: "a + b" reads the fields a and b.
    EXPECT_EQ(referencedFieldNames(def),
              (std::vector<std::string>{"m_clientname", "amount", "m_BillDate", "a", "b", "goodsname"}));
}

// What the groups read: their keys, and their headers' and footers' controls; and the names
// expressions and conditions read, wherever they stand.
TEST(FieldPalette, NamesInGroupBandsAndExpressionsAreReadAsData) {
    // Rate and order-no are parameters and so are never reported, even where order-no would read
    // as a subtraction.
    ReportDefinition def;
    def.parameters.push_back({"Rate", DataType::Float, {}, {}});
    def.parameters.push_back({"order-no", DataType::Text, {}, {}});
    // The group's own key is reported last, after every name its bands and the grid read.
    const int level = addGroup(def, "m_billcode"); // its header shows [#m_billcode#]
    def.detailGrid->groups[0].field = "m_billid";  // the key alone names this one
    // Names that would read as expressions stay the parameter's and the field's they name.
    addControl(def, groupSection(level, false), text("单号 [#m_billno#] [#order-no#] [#金额(元)#]"));
    // The field is declared after the control that names it, and [#金额(元)#] still reads as one
    // name, not a call.
    def.detailGrid->recordset.fields.push_back({"金额(元)", "", DataType::Float, "", {}});
    ControlDef total = fieldBox("");
    total.expression = "Sum(expenseamt) * Rate";
    total.rules.push_back({"len(m_status) > 0", {}, 0xC00000, {}, {}, {}});
    addControl(def, groupSection(level, true), total);
    Column c;
    c.content.expression = "round(qty * price, 2)";
    insertColumn(def, 0, c);
    EXPECT_EQ(referencedFieldNames(def),
              (std::vector<std::string>{"m_billcode", "m_billno", "金额(元)", "expenseamt", "m_status", "qty",
                                        "price", "m_billid"}));
}

// A name matches a known field by field name or database name, ignoring case (AMOUNT finds 金额),
// and is declared with that field's names, type and format. A name with no match is declared as
// Text under its own name with no database name, and is returned as unresolved.
TEST(FieldPalette, AFieldNamedAndNotDeclaredIsDeclaredFromTheKnownFieldsElseAsText) {
    struct Case {
        std::string named;
        FieldDef expected;
        bool unresolved;
    };
    const Case cases[] = {
        {"m_clientname", {"M客户名称", "m_clientname", DataType::Text, "", {}}, false},
        {"M订单日期", {"M订单日期", "m_billdate", DataType::DateTime, "yyyy/MM/dd", {}}, false},
        {"AMOUNT", {"金额", "amount", DataType::Float, "#0.00", {}}, false},
        {"m_nosuch", {"m_nosuch", "", DataType::Text, "", {}}, true},
    };
    for (const Case& c : cases) {
        ReportDefinition def;
        addControl(def, SectionKind::ReportHeader, fieldBox(c.named));
        const auto unresolved = declareReferencedFields(def, kKnown);
        ASSERT_TRUE(def.detailGrid) << c.named;
        ASSERT_EQ(def.detailGrid->recordset.fields.size(), 1u) << c.named;
        EXPECT_EQ(def.detailGrid->recordset.fields[0], c.expected) << c.named;
        EXPECT_EQ(unresolved, c.unresolved ? std::vector<std::string>{c.named} : std::vector<std::string>{});
        // A second pass declares nothing and reports nothing, even for m_nosuch, which the first
        // pass already declared.
        EXPECT_EQ(declareReferencedFields(def, kKnown), std::vector<std::string>{}) << "declared once";
        EXPECT_EQ(def.detailGrid->recordset.fields.size(), 1u);
    }
}

// Declaration runs inside each edit, so undo takes back the typed controls and the fields they
// declared together. The signal fires whenever the unresolved list changes: once after the edit,
// once after the undo.
TEST(FieldPalette, TheDocumentDeclaresWithEveryEditAndWarnsOfWhatItCouldNotResolve) {
    DesignDocument doc;
    doc.setKnownFields(kKnown);
    doc.reset(ReportDefinition{});
    int warnings = 0;
    QObject::connect(&doc, &DesignDocument::unresolvedFieldsChanged, [&] { ++warnings; });
    doc.edit("typed", [](ReportDefinition& d) {
        addControl(d, SectionKind::ReportHeader, fieldBox("m_clientname"));
        addControl(d, SectionKind::ReportHeader, fieldBox("m_typo"));
    });
    const auto& fields = doc.definition().detailGrid->recordset.fields;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].dbField, "m_clientname");
    EXPECT_EQ(doc.unresolvedFields(), std::vector<std::string>{"m_typo"});
    EXPECT_EQ(warnings, 1);
    doc.undo(); // the typing and its declaration go together
    EXPECT_FALSE(doc.definition().detailGrid);
    EXPECT_EQ(doc.unresolvedFields(), std::vector<std::string>{});
    EXPECT_EQ(warnings, 2);
}

// Columns follow the order of the list passed in, take the known field's title and its field name
// (not its database name), get a width by type, and, with report totals on, a Float column gets a
// Sum. Each dropped field is declared as well.
TEST(FieldPalette, KnownFieldsDroppedOnTheGridBecomeColumnsInOrderTitledAndSizedByType) {
    ReportDefinition def;
    ensureGrid(def).reportTotals = true;
    const int first = dropKnownFieldsOnGrid(def, {kKnown[3], kKnown[2]}, 0);
    EXPECT_EQ(first, 0);
    const auto& columns = def.detailGrid->columns;
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].title.text, "数量");
    EXPECT_EQ(columns[1].title.text, "金额");
    EXPECT_EQ(columns[1].content.field, "金额");
    EXPECT_EQ(columns[1].width, columnWidthFor(DataType::Float));
    EXPECT_EQ(columns[1].total.aggregate, Aggregate::Sum);
    EXPECT_EQ(def.detailGrid->recordset.fields.size(), 2u);
}

TEST(FieldPalette, PairsGoSideBySideThenOnTheNextLine) {
    // The second pair starts at 74, leaving 4 between pairs. A third pair would start at 148 and
    // end at 218, past 190, so it wraps to x 0 on the next line, at y 18.
    ReportDefinition def = blankTemplate({}, NewPaper::A5Landscape, "送货单");
    // A5 landscape: 210 wide, 190 printable; a pair is 70 wide.
    const double pair = kPairLabelWidthMm + kPairFieldWidthMm;
    std::vector<PointMm> placed;
    for (int i = 0; i < 3; ++i) {
        const PointMm at = nextFreePlace(def, SectionKind::ReportHeader, pair);
        placed.push_back(at);
        // Alternates between the first two known fields.
        dropFieldPair(def, kKnown[static_cast<std::size_t>(i % 2)], SectionKind::ReportHeader, at.x, at.y);
    }
    EXPECT_EQ(placed, (std::vector<PointMm>{{0, 11}, {74, 11}, {0, 18}}));
    const auto& controls = def.reportHeader->controls;
    // Each pair adds a label, whose text is the known title followed by a full-width colon, and
    // then a field box that binds the known field name and sits just right of the label.
    ASSERT_EQ(controls.size(), 7u); // the title and three pairs
    EXPECT_EQ(controls[1].text, "客户名称：");
    EXPECT_EQ(controls[2].field, "M客户名称");
    EXPECT_EQ(controls[2].left, kPairLabelWidthMm);
    // The report header grows to hold the lowest pair.
    EXPECT_GE(def.reportHeader->height, 18 + kPairHeightMm);
}

// blankTemplate keeps the parameters and the recordset from the old design; it drops the columns
// and the other sections and builds a new report header that holds only the title.
TEST(FieldPalette, NewKeepsWhatBindsTheDesignToItsData) {
    ReportDefinition old;
    old.parameters.push_back({"打印人", DataType::Text, {}, {}});
    dropKnownFieldsOnGrid(old, {kKnown[2]}, 0);
    addControl(old, SectionKind::PageHeader, text("旧"));
    const ReportDefinition def = blankTemplate(old, NewPaper::A5Landscape, "送货单");
    EXPECT_EQ(paperSizeMm(def.page), (std::pair<double, double>{210, 148}));
    EXPECT_EQ(def.parameters, old.parameters);
    ASSERT_TRUE(def.detailGrid);
    EXPECT_TRUE(def.detailGrid->columns.empty());
    EXPECT_EQ(def.detailGrid->recordset, old.detailGrid->recordset);
    EXPECT_FALSE(def.pageHeader);
    ASSERT_EQ(def.reportHeader->controls.size(), 1u);
    EXPECT_EQ(def.reportHeader->controls[0].text, "送货单");
}

} // namespace
} // namespace vx::report
