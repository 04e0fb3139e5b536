// The property editor's rows, made from the model's property schema: every row of every kind of item
// shows its caption and editor, takes a value through its widget, and the value survives a save and
// a load of the template.
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/property_schema.h"
#include "report/model/template_file.h"
#include "report/report.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <set>

namespace vx::report {
namespace {

const std::string kSample = std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order.grf";

// The sample order on custom paper, with a control of every type in its report footer.
ReportDefinition everyKindOfItem() {
    ReportDefinition def = loadTemplateFile(kSample);
    def.page.paper = PaperSize::Custom;
    Section& footer = def.reportFooter.emplace();
    footer.height = 40;
    for (const auto& [type, name] : enumNames<ControlType>()) {
        ControlDef& c = footer.controls.emplace_back();
        c.type = type;
        c.name = std::string(name) + "1";
        c.width = c.height = 10;
        if (type == ControlType::SubReport) c.subReport.emplace();
    }
    return def;
}

std::vector<DesignItem> itemsOf(const ReportDefinition& def) {
    std::vector<DesignItem> items{{DesignItem::Kind::Report},
                                  {DesignItem::Kind::Grid},
                                  DesignItem::sectionOf(SectionKind::PageHeader),
                                  DesignItem::column(0),
                                  DesignItem::field(0)};
    for (int i = 0; i < static_cast<int>(def.reportFooter->controls.size()); ++i)
        items.push_back(DesignItem::control({SectionKind::ReportFooter, i}));
    return items;
}

// A value for the row other than its current one, and what the property then reads.
std::pair<QVariant, QVariant> sampleFor(const PropertyDesc& d, const QVariant& current) {
    switch (d.editor) {
    case EditorKind::Number:
        for (double v : {150.0, 12.5, 0.75})
            if (v >= d.minimum && v <= d.maximum && v != current.toDouble()) return {v, v};
        break;
    case EditorKind::Bool:
        return {!current.toBool(), !current.toBool()};
    case EditorKind::Choice:
        for (const QString& c : d.choices)
            if (c != current.toString()) return {c, c};
        break;
    case EditorKind::Color:
    case EditorKind::OptColor:
        return {QStringLiteral("#12ab34"), QStringLiteral("#12AB34")};
    case EditorKind::Image: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(2, 2, QImage::Format_RGB32).save(&buffer, "PNG");
        return {png, png};
    }
    default:
        return {QStringLiteral("样例"), QStringLiteral("样例")};
    }
    ADD_FAILURE() << d.key.toStdString() << ": no sample";
    return {};
}

// Puts the value into the row's widget as a user does, which commits it.
void enterValue(QWidget* editor, const PropertyDesc& d, const QVariant& value, PropertyEditor& properties) {
    switch (d.editor) {
    case EditorKind::Number: {
        auto* box = qobject_cast<QDoubleSpinBox*>(editor);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->minimum(), d.minimum);
        EXPECT_EQ(box->maximum(), d.maximum);
        box->setValue(value.toDouble());
        return;
    }
    case EditorKind::Bool: {
        auto* box = qobject_cast<QCheckBox*>(editor);
        ASSERT_TRUE(box);
        box->click();
        return;
    }
    case EditorKind::Choice: {
        auto* box = qobject_cast<QComboBox*>(editor);
        ASSERT_TRUE(box);
        ASSERT_EQ(box->count(), d.choiceCaptions.size());
        for (int i = 0; i < box->count(); ++i)
            EXPECT_EQ(box->itemText(i), d.choiceCaptions[i]);
        ASSERT_GE(box->findData(value), 0);
        emit box->activated(box->findData(value));
        return;
    }
    case EditorKind::Field:
    case EditorKind::Parameter:
    case EditorKind::Format: {
        auto* box = qobject_cast<QComboBox*>(editor);
        ASSERT_TRUE(box && box->isEditable());
        box->setCurrentText(value.toString());
        emit box->lineEdit()->editingFinished();
        return;
    }
    case EditorKind::Image: // its button asks for a file
        ASSERT_TRUE(qobject_cast<QPushButton*>(editor));
        properties.setValue(d.key, value);
        return;
    default: {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit) edit = editor->findChild<QLineEdit*>(); // a colour's, beside its picker
        ASSERT_TRUE(edit);
        edit->setText(value.toString());
        edit->setModified(true);
        emit edit->editingFinished();
    }
    }
}

TEST(DesignProperties, EveryRowTakesItsValueThroughTheEditorAndKeepsItThroughSaveAndLoad) {
    vx::test::qtApp();
    Report report;
    report.SetDefinition(everyKindOfItem());
    ReportDesigner designer;
    designer.SetReport(&report); // not shown: the rows need no painting
    PropertyEditor& properties = designer.workspace().propertyEditor();
    QTableWidget* table = properties.table();
    const std::string original = writeTemplate(designer.Design());
    std::set<std::string> keys;

    for (const DesignItem& item : itemsOf(designer.Design())) {
        const std::string label = itemLabel(designer.Design(), item).toStdString();
        designer.document().setSelection({item});
        QApplication::processEvents();
        const auto rows = propertiesOf(designer.Design(), item);
        // Conditional formats follow the schema's rows (test_expression_editor.cpp).
        const bool hasRules = rulesOf(const_cast<ReportDefinition&>(designer.Design()), item) != nullptr;
        // And the report's copies (test_copies_dialog.cpp).
        const bool hasCopies = item.kind == DesignItem::Kind::Report;
        ASSERT_EQ(table->rowCount(), static_cast<int>(rows.size()) + (hasRules ? 1 : 0) + (hasCopies ? 1 : 0))
            << label;
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const PropertyDesc& d = rows[static_cast<std::size_t>(row)];
            SCOPED_TRACE(label + " " + d.key.toStdString());
            keys.insert(d.key.toStdString());
            EXPECT_EQ(table->item(row, 0)->text(), d.caption);
            EXPECT_EQ(table->item(row, 0)->data(Qt::UserRole).toString(), d.key);
            const auto [value, expected] = sampleFor(d, propertyValue(designer.Design(), item, d.key));
            const int edits = designer.undoStack()->index();
            enterValue(table->cellWidget(row, 1), d, value, properties);
            QApplication::processEvents();
            EXPECT_EQ(designer.undoStack()->index(), edits + 1) << "one edit";
            EXPECT_EQ(propertyValue(designer.Design(), item, d.key), expected);
            const std::string text = writeTemplate(designer.Design());
            ReportDefinition loaded;
            ASSERT_NO_THROW(loaded = readTemplate(text)) << text;
            EXPECT_EQ(propertyValue(loaded, item, d.key), expected);
            designer.undoStack()->undo();
            QApplication::processEvents();
            ASSERT_EQ(writeTemplate(designer.Design()), original);
        }
    }

    // Every property the schema offers to the editor had a row.
    auto covered = [&](std::string_view key) {
        return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
            return k == key || (k.size() > key.size() && k.ends_with("." + std::string(key)));
        });
    };
    auto checkAll = [&](const auto& schema) {
        for (const auto& p : schema)
            if (p.editor != EditorKind::None && p.editor != EditorKind::Group) {
                EXPECT_TRUE(covered(p.key)) << p.key;
            }
    };
    checkAll(schemaOf<ReportDefinition>());
    checkAll(schemaOf<PageSetup>());
    checkAll(schemaOf<Margins>());
    checkAll(schemaOf<Font>());
    checkAll(schemaOf<Section>());
    checkAll(schemaOf<ControlDef>());
    checkAll(schemaOf<Border>());
    checkAll(schemaOf<DetailGridDef>());
    checkAll(schemaOf<Column>());
    checkAll(schemaOf<TitleCell>());
    checkAll(schemaOf<ContentCell>());
    checkAll(schemaOf<TotalCell>());
    checkAll(schemaOf<FieldDef>());
}

// The rows of a barcode, in the editor's order: geometry, content, font, colours, alignment,
// border, lines, then the barcode's own (English: no translation installed here).
TEST(DesignProperties, ABarcodesRowsInTheEditorsOrder) {
    ReportDefinition def;
    ControlDef& c = def.reportHeader.emplace().controls.emplace_back();
    c.type = ControlType::Barcode;
    QStringList captions;
    for (const PropertyDesc& d : propertiesOf(def, DesignItem::control({SectionKind::ReportHeader, 0})))
        captions << d.caption;
    EXPECT_EQ(captions.join("|"),
              QStringLiteral("Name|Left (mm)|Top (mm)|Width (mm)|Height (mm)|Text|Font|Font size|Bold|Italic|"
                             "Underline|Color|Fill|Horizontal alignment|Vertical alignment|Word wrap|"
                             "Left border|Top border|Right border|Bottom border|Line width (mm)|Line style|"
                             "Barcode type|Show barcode text"));
}

// A font property the item leaves unset shows the value in effect where it is (from its section,
// the grid, the report, the kit's 9 pt), greyed and marked inherited; a value entered there is the
// item's own, and going back to "inherit" (0 for a size) shows the inherited value again.
TEST(DesignProperties, InheritedFontValuesShowWhatIsInEffectAndCanBeOverridden) {
    vx::test::qtApp();
    ReportDefinition def = loadTemplateFile(kSample);
    def.font.size = 10.5;
    def.pageHeader->font.bold = true;
    def.detailGrid->font.size = 11;
    def.detailGrid->titleFont = {};
    Report report;
    report.SetDefinition(def);
    ReportDesigner designer;
    designer.SetReport(&report);
    PropertyEditor& properties = designer.workspace().propertyEditor();
    auto editorOf = [&](const QString& key) -> QWidget* {
        QApplication::processEvents();
        for (int row = 0; row < properties.table()->rowCount(); ++row)
            if (properties.table()->item(row, 0)->data(Qt::UserRole) == key)
                return properties.table()->cellWidget(row, 1);
        return nullptr;
    };
    auto shown = [](QWidget* editor) -> std::pair<QString, bool> { // the value shown, marked inherited
        if (auto* box = qobject_cast<QDoubleSpinBox*>(editor))
            return {QString::number(box->value()), box->suffix().contains("(inherited)")};
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            return {box->isChecked() ? "on" : "off", box->text().contains("(inherited)")};
        return {};
    };
    struct Case {
        const char* name;
        DesignItem item;
        QString key;
        QString inherited;  // what the editor shows before
        QVariant entered;   // what the user enters
        QString overridden; // what it shows after
    };
    const DesignItem pageHeaderText = DesignItem::control({SectionKind::PageHeader, 1});
    const Case cases[] = {
        {"a control's size from the report", DesignItem::control({SectionKind::ReportHeader, 4}), "font.size",
         "10.5", 14.0, "14"},
        {"a control's bold from its section", pageHeaderText, "font.bold", "on", false, "off"},
        {"the grid's title bold by default", DesignItem{DesignItem::Kind::Grid}, "titlefont.bold", "on",
         false, "off"},
        {"the grid's title size from its own font", DesignItem{DesignItem::Kind::Grid}, "titlefont.size",
         "11", 8.0, "8"},
        {"the report's size from the kit", DesignItem{DesignItem::Kind::Report}, "font.size", "9", 12.0,
         "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.item.kind == DesignItem::Kind::Report)
            designer.Edit("unset", [](ReportDefinition& d) { d.font.size.reset(); });
        designer.document().setSelection({c.item});
        QWidget* editor = editorOf(c.key);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(shown(editor), std::pair(c.inherited, true));
        if (const char* folder = std::getenv("VX_DESIGNER_SCREENSHOTS"); folder && &c == cases) {
            properties.resize(360, 700);
            properties.grab().save(QString::fromStdString(std::string(folder) + "/inherited-properties.png"));
        }
        if (auto* box = qobject_cast<QDoubleSpinBox*>(editor))
            box->setValue(c.entered.toDouble());
        else if (auto* check = qobject_cast<QCheckBox*>(editor))
            check->click();
        EXPECT_EQ(shown(editorOf(c.key)), std::pair(c.overridden, false));
        EXPECT_EQ(propertyValue(designer.Design(), c.item, c.key), c.entered);
        // It is kept in the file as set, even where it matches an inherited value.
        EXPECT_EQ(propertyValue(readTemplate(writeTemplate(designer.Design())), c.item, c.key), c.entered);
        // Back to inheriting.
        properties.setValue(c.key, c.entered.typeId() == QMetaType::Bool ? QVariant() : QVariant(0.0));
        EXPECT_EQ(shown(editorOf(c.key)), std::pair(c.inherited, true));
    }
}

} // namespace
} // namespace vx::report
