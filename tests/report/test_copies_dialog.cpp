// The report's copies in the designer: the property editor's row opens their list, an accepted
// list is one undoable edit. A picture of the list lands in BUILD/report-shots.
#include "report/designer/copies_dialog.h"
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/model/template_file.h"
#include "support/qt_app.h"
#include "support/when_modal.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace vx::report {
namespace {

// The sample template, which has three copies.
const std::string kNote = std::string(VX_SOURCE_DIR) + "/samples/templates/delivery_note_copies.grf";

// Returns the first child button whose text matches exactly, or nullptr when none does.
QPushButton* buttonOf(QWidget& parent, const QString& text) {
    for (auto* button : parent.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

TEST(CopiesDialog, PropertyEditorEditsTheReportsCopiesAsOneUndoableEdit) {
    test::qtApp();
    DesignDocument document;
    document.reset(loadTemplateFile(kNote));
    PropertyEditor properties(document);
    // A default DesignItem selects the report itself, so the editor lists the report's properties,
    // copies among them.
    document.setSelection({DesignItem{}}); // the report
    QApplication::processEvents();
    QApplication::processEvents();
    QPushButton* open = nullptr;
    // The copies row is found by the key kept in the first cell's UserRole data; its second cell
    // holds the button that opens the dialog.
    for (int r = 0; r < properties.table()->rowCount(); ++r)
        if (properties.table()->item(r, 0)->data(Qt::UserRole).toString() == "copies")
            open = qobject_cast<QPushButton*>(properties.table()->cellWidget(r, 1));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->text().contains("3")) << open->text().toStdString();

    // whenModal must be set up before open->click(), which blocks while the dialog runs.
    test::whenModal<CopiesDialog>([](CopiesDialog& dialog) {
        QTableWidget* table = dialog.table();
        ASSERT_EQ(table->rowCount(), 3);
        // The surrounding spaces are trimmed when the list is accepted (see the first caption
        // below).
        table->item(1, 0)->setText(" 第二联 客户留存 ");
        // The rows trace as [一, 二', 三] → add → [一, 二', 三, 四] → Up → [一, 二', 四, 三] → remove row 0 →
        // [二', 四, 三].
        buttonOf(dialog, CopiesDialog::tr("Add copy"))->click(); // 第四联, then moved up one
        buttonOf(dialog, CopiesDialog::tr("Up"))->click();
        table->setCurrentCell(0, 0);
        buttonOf(dialog, CopiesDialog::tr("Remove copy"))->click();
        const std::string dir = std::string(VX_BINARY_DIR) + "/report-shots";
        std::filesystem::create_directories(dir);
        dialog.grab().save(QString::fromStdString(dir + "/copies-dialog.png"));
        dialog.accept();
    });
    // Returns once the callback has accepted the dialog, and the accepted list is applied to the
    // document.
    open->click();
    const auto& copies = document.definition().copies;
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].caption, "第二联 客户留存");
    EXPECT_EQ(copies[1].caption, "第四联");
    EXPECT_EQ(copies[2].caption, "第三联 财务");
    properties.resize(420, 620);
    properties.show();
    QApplication::processEvents();
    properties.grab().save(
        QString::fromStdString(std::string(VX_BINARY_DIR) + "/report-shots/property-editor-copies.png"));
    // A single undo restores the original three captions, because the whole accepted list was one
    // edit.
    document.undo();
    ASSERT_EQ(document.definition().copies.size(), 3u);
    EXPECT_EQ(document.definition().copies[0].caption, "第一联 存根");
}

} // namespace
} // namespace vx::report
