// The designer's expression editor and conditional-format table: faults show as they are typed,
// the names and functions are offered, rules come back as the table shows them, and the property
// editor offers both. Pictures of the dialogs land in BUILD/report-shots.
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/designer/expression_editor.h"
#include "report/model/template_file.h"
#include "support/qt_app.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace vx::report {
namespace {

// The marked sales order sample, found through the source directory the build passes in.
const std::string kMarked = std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order_marked.grf";

// Makes the report-shots directory under the build tree if it is missing and returns the path of
// the named picture inside it.
QString shot(const char* name) {
    const std::string dir = std::string(VX_BINARY_DIR) + "/report-shots";
    std::filesystem::create_directories(dir);
    return QString::fromStdString(dir + "/" + name);
}

// expressionFault returns "column N: message", or empty text for a valid expression; unlike
// Expression::parse, it treats empty text as no fault.
TEST(ExpressionEditor, ShowsTheFaultAsItIsTyped) {
    test::qtApp();
    const std::pair<const char*, const char*> cases[] = {
        {"quantity * price", ""},
        {"", ""},
        {"quantity *", "column 11: a value is missing at the end"},
        {"foo(1)", "column 1: unknown function \"foo\""},
    };
    for (const auto& [text, fault] : cases)
        EXPECT_EQ(expressionFault(QString::fromUtf8(text)).toStdString(), fault) << text;

    const ReportDefinition def = loadTemplateFile(kMarked);
    // ExpressionEdit reports the current fault in its line edit's tooltip, cleared while the text
    // is valid and updated as the text changes.
    ExpressionEdit edit(def, "amount < 0");
    EXPECT_TRUE(edit.line()->toolTip().isEmpty());
    edit.line()->setText("amount <");
    EXPECT_EQ(edit.line()->toolTip().toStdString(), "column 9: a value is missing at the end");
}

// The dialog's first list holds names (fields, as well as PageNumber) and its second holds
// functions; each item keeps under Qt::UserRole the text it inserts, which for a function ends in
// "(".
TEST(ExpressionEditor, DialogOffersNamesAndFunctionsAndRefusesAFault) {
    test::qtApp();
    const ReportDefinition def = loadTemplateFile(kMarked);
    ExpressionDialog dialog(def, "if(amount < 0, '退货', remark)");
    const auto lists = dialog.findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 2);
    QStringList names, functions;
    for (int i = 0; i < lists[0]->count(); ++i)
        names << lists[0]->item(i)->data(Qt::UserRole).toString();
    for (int i = 0; i < lists[1]->count(); ++i)
        functions << lists[1]->item(i)->data(Qt::UserRole).toString();
    for (const char* name : {"amount", "m_status", "编制单位", "PageNumber"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    for (const char* fn : {"if(", "round(", "format(", "capital(", "year(", "Sum("})
        EXPECT_TRUE(functions.contains(QString::fromUtf8(fn))) << fn;
    // Ok stays enabled only while the expression parses. The broken text is 19 characters long,
    // counting each Chinese character once, so the missing ")" is reported at column 20.
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());
    dialog.show();
    dialog.grab().save(shot("expression-dialog.png"));
    dialog.findChild<QLineEdit*>()->setText("if(amount < 0, '退货'");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_NE(dialog.fault()->text().toStdString().find("column 20"), std::string::npos)
        << dialog.fault()->text().toStdString();
    dialog.grab().save(shot("expression-dialog-fault.png"));
}

// Column 5 is amount, with two rules; the dialog must hand back exactly the rules it was given
// before any edit.
TEST(ExpressionEditor, RulesTableGivesBackWhatItShows) {
    test::qtApp();
    const ReportDefinition def = loadTemplateFile(kMarked);
    const auto& original = def.detailGrid->columns[5].content.rules; // amount: red bold, grey
    ASSERT_EQ(original.size(), 2u);
    RulesDialog dialog(def, original);
    dialog.show();
    dialog.grab().save(shot("rules-table.png"));
    EXPECT_EQ(dialog.rules(), original);

    QTableWidget* table = dialog.table();
    // The first button adds a row, here row 2. Cell 0 holds its condition editor and cell 4 a
    // checkbox that, once checked, makes visible false. The new row starts with colour 0xC00000
    // and leaves bold unset.
    dialog.findChildren<QPushButton*>()[0]->click(); // add: red by default
    auto* condition = qobject_cast<ExpressionEdit*>(table->cellWidget(2, 0));
    condition->line()->setText("len(remark) = 0");
    qobject_cast<QCheckBox*>(table->cellWidget(2, 4))->setChecked(true);
    // This second row never gets a condition, so rules() leaves it out and still returns three.
    dialog.findChildren<QPushButton*>()[0]->click(); // a row left without a condition is dropped
    const auto rules = dialog.rules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[2].condition, "len(remark) = 0");
    EXPECT_EQ(rules[2].color, std::optional<Color>(0xC00000));
    EXPECT_EQ(rules[2].visible, std::optional<bool>(false));
    EXPECT_EQ(rules[2].font.bold, std::nullopt);
}

TEST(ExpressionEditor, PropertyEditorOffersTheExpressionAndTheRules) {
    test::qtApp();
    DesignDocument document;
    document.reset(loadTemplateFile(kMarked));
    PropertyEditor properties(document);
    document.setSelection({DesignItem::column(5)});
    QApplication::processEvents();
    QApplication::processEvents();
    QTableWidget* table = properties.table();
    bool expression = false, rules = false;
    // Each row keeps its property key under Qt::UserRole in column 0. Any key ending in
    // "expression" must be edited through an ExpressionEdit, and the "rules" row must hold a
    // button whose caption shows the count, 2.
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString key = table->item(r, 0)->data(Qt::UserRole).toString();
        if (key.endsWith("expression")) expression = qobject_cast<ExpressionEdit*>(table->cellWidget(r, 1));
        if (key == "rules") {
            auto* button = qobject_cast<QPushButton*>(table->cellWidget(r, 1));
            rules = button && button->text().contains("2");
        }
    }
    EXPECT_TRUE(expression);
    EXPECT_TRUE(rules);
    properties.resize(420, 700);
    properties.show();
    properties.grab().save(shot("property-editor-rules.png"));
}

} // namespace
} // namespace vx::report
