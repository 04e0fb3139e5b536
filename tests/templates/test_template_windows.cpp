// The template list window and the selection dialog, offscreen: what each mode shows, the dialog's
// checks, the grid and the list's cursor, the keys, and screenshots to look at.
#include "app/mode_design_form.h"
#include "templates/select_print_mode_form.h"
#include "templates/template_list_panel.h"
#include "templates/template_manager.h"
#include "templates/template_rows.h"
#include "templates/title_panel.h"

#include "core/launch.h"
#include "net/net_test_session.h"
#include "net/protocol.h"
#include "print/print_job.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace vx::templates {
namespace {

// Fields are defined only once per list. createDataSet starts the list afresh, so a second
// fillList replaces the rows instead of adding to them. Every row gets menukind 1 and modid 2012;
// only the id and the name vary.
void fillList(platform::DataSet& list, const std::vector<std::pair<std::string, std::string>>& rows) {
    if (list.fieldDefs().empty()) DefineTemplateFields(list);
    list.createDataSet();
    for (const auto& [id, name] : rows) {
        list.append();
        list.fieldByName("printid").setText(id);
        list.fieldByName("menukind").setText("1");
        list.fieldByName("modid").setText("2012");
        list.fieldByName("printname").setText(name);
        list.post();
    }
}

// grab() renders the widget offscreen. The file goes under the build tree's screenshots folder,
// and the path is returned for the caller.
std::string screenshot(QWidget& widget, const std::string& name) {
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    const std::string path = VX_BINARY_DIR "/screenshots/" + name;
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(path)));
    return path;
}

class TemplateWindows : public test::NetTest {
  protected:
    void SetUp() override {
        // The Qt application object exists before any widget of these tests is made.
        test::qtApp();
        NetTest::SetUp();
        // After filling, the list's cursor rests on its last row, index 2, which the grid test
        // checks.
        fillList(list_, {{"1", "销售订单"}, {"2", "销售订单(大批量明细)"}, {"7", "报价单"}});
    }
    platform::DataSet list_;
};

TEST_F(TemplateWindows, TheDialogInItsThreeModes) {
    const struct {
        SelectMode mode;
        const char* isa4;
        const char* title;
        const char* nameLabel;
        const char* templateLabel;
        bool nameEditable;
        bool templateRow;
        const char* screenshot;
    } cases[] = {
        {SelectMode::New, "0", "New", "Name:", "Template:", true, true, "select-new.png"},
        {SelectMode::New, "10", "New", "Name:", "Template:", true, false, ""},
        {SelectMode::Recover, "0", "Recover", "Name:", "Template:", false, true, "select-recover.png"},
        {SelectMode::LeadingIn, "0", "Leading-In", "File:", "Custom:", true, true, "select-leading-in.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + std::string(" isa4=") + c.isa4);
        // isa4 is set before the form is built, because the form takes the session when it is
        // constructed.
        session.m_asIsA4 = c.isa4;
        TSelectPrintModeForm form(nullptr, &list_, c.mode, session);
        form.show();
        // Every mode uses the same fixed 484×221 frameless window.
        EXPECT_EQ(form.size(), QSize(484, 221));
        EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(form.pnlTop->titleLabel()->text().toStdString(), c.title);
        EXPECT_EQ(form.lblNam->text().toStdString(), c.nameLabel);
        EXPECT_EQ(form.lblTpl->text().toStdString(), c.templateLabel);
        EXPECT_EQ(form.edtRptname->isEnabled(), c.nameEditable);
        // Per the cases, isa4 "10" hides both the template lookup and its label in New mode.
        // Leading-In renames the labels to File: and Custom:.
        EXPECT_EQ(form.lkpTemplate->isVisible(), c.templateRow);
        EXPECT_EQ(form.lblTpl->isVisible(), c.templateRow);
        // The lookup lists all three rows, but starts with none chosen and no text.
        EXPECT_EQ(form.lkpTemplate->count(), 3);
        EXPECT_EQ(form.lkpTemplate->currentText(), QString()) << "no row is chosen at first";
        if (c.mode == SelectMode::Recover) form.edtRptname->setText(QStringLiteral("销售订单"));
        if (c.mode == SelectMode::LeadingIn) form.edtRptname->setText(QStringLiteral("sales.grf"));
        // Only cases with a screenshot name fill in the name and pick a row; an empty name skips
        // the step.
        if (*c.screenshot) {
            if (c.mode == SelectMode::New) form.edtRptname->setText(QStringLiteral("销售订单(新)"));
            // selectKey picks by printid, not by position. Key 2 is the second row, "销售订单(大批量明细)".
            EXPECT_TRUE(form.lkpTemplate->selectKey(2));
            EXPECT_EQ(form.lkpTemplate->key(), 2);
            EXPECT_EQ(form.lkpTemplate->currentText().toStdString(), "销售订单(大批量明细)");
            screenshot(form, c.screenshot);
        }
    }
}

TEST_F(TemplateWindows, OkChecksTheNameThenTheTemplateAndTypingLocatesARow) {
    TSelectPrintModeForm form(nullptr, &list_, SelectMode::New, session);
    form.show();
    form.edtRptname->setText(QStringLiteral("   "));
    // With a blank name, OK keeps the dialog open and shows one warning box. It also writes the
    // trimmed, now empty, name back into the field.
    form.okBtn->click();
    EXPECT_TRUE(form.isVisible()) << "refused";
    EXPECT_EQ(shown(), std::vector<std::string>{"[hint] Enter a name!"});
    EXPECT_EQ(boxes_->shown().back().flags, unsigned(platform::MbOk | platform::MbIconWarning));
    EXPECT_EQ(form.edtRptname->text(), QString()) << "the trimmed name is written back";

    boxes_->clear();
    // The surrounding blanks and tab are trimmed, so the name passes. Only then is the missing
    // template reported, which shows the order of the checks.
    form.edtRptname->setText(QStringLiteral("  新的 \t"));
    form.okBtn->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shown(), std::vector<std::string>{"[hint] Select a template!"});

    boxes_->clear();
    // Typed text locates a row only when it equals a whole name; a prefix gives key 0.
    form.lkpTemplate->setEditText(QStringLiteral("报价"));
    EXPECT_EQ(form.lkpTemplate->key(), 0) << "a part of a name is no row";
    form.lkpTemplate->setEditText(QStringLiteral("报价单"));
    EXPECT_EQ(form.lkpTemplate->key(), 7);
    form.okBtn->click();
    // With both checks passed, OK accepts and closes. The selection carries the trimmed name and
    // the located row's printid, 7.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(shown(), std::vector<std::string>{});
    const Selection chosen = form.selection();
    EXPECT_EQ(chosen.name, "新的");
    EXPECT_EQ(chosen.printId, 7);
}

// Two templates may bear one name, and a row may have none: the key is the chosen row's.
TEST_F(TemplateWindows, TheLookupGivesTheKeyOfTheChosenRow) {
    // Rows 1 and 5 share one name and row 8 has none, so the lookup cannot go by name alone.
    fillList(list_, {{"1", "销售订单"}, {"5", "销售订单"}, {"8", ""}, {"7", "报价单"}});
    const struct {
        const char* label;
        int chosenRow;     // -1: none
        const char* typed; // nullptr: nothing typed after choosing
        int key;
    } cases[] = {
        {"nothing chosen (a row has an empty name)", -1, nullptr, 0},
        {"the first of two of one name", 0, nullptr, 1},
        {"the second of two of one name", 1, nullptr, 5},
        {"the row without a name", 2, nullptr, 8},
        {"a name two rows bear, typed", -1, "销售订单", 0},
        {"a name one row bears, typed", -1, "报价单", 7},
        {"chosen, then another name typed", 1, "报价单", 7},
        {"chosen, then the text cleared", 3, "", 0},
        {"a name no row bears", 0, "销售", 0},
    };
    // Chosen rows give their own key even when names repeat, and any typed text overrides an
    // earlier choice. A name that two rows share gives 0, as does empty text, even though one
    // row's name is empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh lookup per case keeps an earlier choice from carrying over.
        TemplateLookup lookup(nullptr, &list_);
        if (c.chosenRow >= 0) lookup.setCurrentIndex(c.chosenRow);
        if (c.typed) lookup.setEditText(QString::fromUtf8(c.typed));
        EXPECT_EQ(lookup.key(), c.key);
    }
    // OK hands back the second 销售订单, and Recover opens with its row chosen.
    TSelectPrintModeForm form(nullptr, &list_, SelectMode::New, session);
    form.show();
    form.edtRptname->setText(QStringLiteral("副本"));
    form.lkpTemplate->setCurrentIndex(1);
    form.okBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The second of the two same-named rows was chosen, so its printid, 5, comes back, not 1.
    EXPECT_EQ(form.selection().printId, 5);

    std::optional<Selection> recovered;
    // ShowSelectionDialog blocks in a modal loop. The zero-delay timer fires inside that loop,
    // finds the dialog as the active modal widget, checks which row is preselected and presses OK.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TSelectPrintModeForm*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(dialog->lkpTemplate->currentText().toStdString(), "销售订单");
            screenshot(*dialog, "select-recover-preselected.png");
            dialog->btOkClick();
        }
    });
    SelectionRequest request;
    request.mode = SelectMode::Recover;
    request.rows = &list_;
    request.name = "销售订单";
    // chosenKey 5 makes the Recover dialog open with the second "销售订单" chosen rather than the
    // first.
    request.chosenKey = 5;
    recovered = ShowSelectionDialog(nullptr, session, request);
    // OK was pressed, so the dialog's answer holds a selection.
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->printId, 5);
}

TEST_F(TemplateWindows, RecoverNeedsATemplateAndLeadingInPicksAFileByClick) {
    {
        TSelectPrintModeForm form(nullptr, &list_, SelectMode::Recover, session);
        form.show();
        form.edtRptname->setText(QStringLiteral("销售订单"));
        form.okBtn->click();
        // In Recover mode a name alone is not enough; without a chosen row, OK is refused with the
        // template hint.
        EXPECT_TRUE(form.isVisible()) << "nothing to recover from";
        EXPECT_EQ(shown(), std::vector<std::string>{"[hint] Select a template!"});
        boxes_->clear();
    }
    TSelectPrintModeForm form(nullptr, &list_, SelectMode::LeadingIn, session);
    form.show();
    form.edtRptname->setText(QStringLiteral("typed.grf"));
    // SelectedFileName is set only by the file dialog, never by typing.
    EXPECT_EQ(form.SelectedFileName, "") << "typing chooses no file";
    // A queued nullopt scripts the next file dialog as cancelled.
    boxes_->queueFileName(std::nullopt);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A left-button press on the name field opens the file dialog.
    QApplication::sendEvent(form.edtRptname, &press);
    EXPECT_EQ(form.SelectedFileName, "") << "cancelled: nothing changes";
    boxes_->queueFileName(dir_.path() + "/in/模板.grf");
    QApplication::sendEvent(form.edtRptname, &press);
    EXPECT_EQ(form.edtRptname->text().toStdString(), "模板.grf");
    // The chosen path is split. The field and SelectedFileName get the bare file name, and
    // SelectedFilePath keeps the folder with its trailing slash.
    EXPECT_EQ(form.SelectedFilePath, dir_.path() + "/in/");
    EXPECT_EQ(form.SelectedFileName, "模板.grf");
    // The file dialog opened in the documents folder, then where the last file was chosen.
    std::filesystem::create_directories(dir_.path() + "/in");
    boxes_->queueFileName(std::nullopt);
    QApplication::sendEvent(form.edtRptname, &press);
    // Each press opens one dialog, so three starts are recorded. The cancelled one and the one
    // that chose 模板.grf began in the documents folder. The third begins in dir/in, written without
    // the trailing slash.
    EXPECT_EQ(boxes_->fileDialogStarts(),
              (std::vector<std::string>{boxes_->documentsFolder(), boxes_->documentsFolder(),
                                        dir_.path() + "/in"}));
    // Leading-In also needs a template row before OK is accepted. The selection then carries the
    // picked file's name.
    form.lkpTemplate->selectKey(2);
    form.okBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.selection().fileName, "模板.grf");
}

TEST_F(TemplateWindows, TheGridAndTheListsCursorMoveTogether) {
    QWidget window;
    window.resize(580, 400);
    TemplateListPanel panel(&window, list_);
    window.show();
    QTableView* grid = panel.grid();
    // The grid takes the list's current row, 2, when it is made.
    EXPECT_EQ(grid->currentIndex().row(), 2) << "the list's current row when the grid was made";
    // Refilling the list while the grid watches it leaves the cursor on the last row, and the grid
    // follows.
    fillList(list_, {{"1", "甲"}, {"2", "乙"}, {"3", "丙"}});
    EXPECT_EQ(list_.recNo(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2) << "after a load the last row is selected";
    // Selection is two-way: a grid row moves the list's cursor, and moving the list moves the
    // grid.
    grid->selectRow(0);
    EXPECT_EQ(list_.recNo(), 0) << "choosing a row in the grid moves the list's cursor";
    list_.moveTo(1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // One column, the name, with its title.
    int shownColumns = 0;
    // Of the model's columns, only printname (column 3) stays visible.
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        shownColumns += grid->isColumnHidden(column) ? 0 : 1;
    EXPECT_EQ(shownColumns, 1);
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("样  式  名  称"));
    fillList(list_, {});
    // An empty list leaves the grid with no current row.
    EXPECT_EQ(grid->currentIndex().row(), -1);
}

// The main window in design mode against the sample service: the list, the keys, a screenshot.
TEST_F(TemplateWindows, TheListWindowLoadsOnShowAndInsertStartsNew) {
    test::SamplePrintService service;
    app::CommandLine commandLine;
    // The launch URL takes the service's host; optype=2 opens the window in design mode.
    commandLine.launchUrl = "ZEVIdadudODADudadAzu:host=" + service.host() +
                            ";prodid=1;accname=E58D8EE4B89C;opid=7;optype=2;modeid=2012;menukind=1;isa4=0";
    // The variable is set to the service's key before the form is built, and unset when the test
    // ends.
    setenv("VXPRINT_SECRET_CHAR", service.key().c_str(), 1);
    app::TModeDesignForm form(commandLine);
    test::UseScrambleKey(service.key());
    EXPECT_FALSE(form.FormShow()) << "the list waits for the user";
    form.show();
    TemplateManager& manager = form.templateManager();
    // Showing the window loads the list, and the sample service offers three templates.
    ASSERT_EQ(manager.cdsPrint.recordCount(), 3);
    QTableView* grid = form.templateListPanel()->grid();
    // After the load, the last row is selected.
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(form.size(), QSize(580, 400));
    grid->selectRow(0);
    std::string shotPath = screenshot(form, "template-list.png");

    // Insert from the grid reaches the window: New's dialog opens (and is cancelled here); from
    // anywhere else it does nothing.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    std::string dialogTitle;
    // The timer fires inside the modal loop that Insert starts. It records the dialog's title and
    // cancels it, so sendEvent can return.
    auto cancelDialog = [&] {
        // Bound to the window: a timer that did not fire dies with it, not in a later test.
        QTimer::singleShot(0, &form, [&] {
            if (auto* dialog = qobject_cast<TSelectPrintModeForm*>(QApplication::activeModalWidget())) {
                dialogTitle = dialog->pnlTop->titleLabel()->text().toStdString();
                dialog->btCancelClick();
            }
        });
    };
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    grid->setFocus();
    // Insert reaches the window only from the grid, so the grid must hold the focus first.
    ASSERT_TRUE(grid->hasFocus());
    cancelDialog();
    // sendEvent returns only after the modal dialog has closed, so the title is already recorded.
    QApplication::sendEvent(grid, &insert);
    EXPECT_EQ(dialogTitle, "New");
    dialogTitle.clear();
    grid->clearFocus();
    cancelDialog();
    QApplication::sendEvent(&form, &insert);
    // The second timer is still pending; processEvents lets it fire with no modal dialog open, so
    // the title stays empty.
    QApplication::processEvents();
    EXPECT_EQ(dialogTitle, "") << "Insert away from the list";
    EXPECT_EQ(shown(), std::vector<std::string>{});
    unsetenv("VXPRINT_SECRET_CHAR");
}

// Edit in a scripted designer that changes the title and saves; then a print job of the same
// template prints the new title.
TEST_F(TemplateWindows, AfterEditTheNextPrintJobPrintsTheEditedTemplate) {
    test::SamplePrintService service;
    const std::string items = ";prodid=1;accname=E58D8EE4B89C;opid=7;modeid=2012;menukind=1;isa4=0";
    const Session designing =
        ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() + ";optype=2" + items);
    test::UseScrambleKey(service.key());
    // This callback does the designer's work. It edits the template file in place and uploads it,
    // as a save from the designer would.
    TemplateManager manager(
        designing, [](const SelectionRequest&) { return std::optional<Selection>(); },
        [](const Session& session, const std::string& fileName, int printId, int menukind, int modId,
           const std::string&) {
            const std::string file = session.TemplateFile(fileName);
            std::string text = test::readFile(file);
            const size_t at = text.find("销 售 订 单");
            ASSERT_NE(at, std::string::npos);
            // 15 is the UTF-8 byte length of "销 售 订 单": four 3-byte characters plus three spaces.
            // The replacement is also 15 bytes, so the rest of the file keeps its offsets.
            test::writeFile(file, text.replace(at, 15, "改 版 订 单"));
            pugi::xml_document reply;
            const ActionRequest upload =
                UploadDesignRequest(session, modId, printId, menukind, session.m_asTplPath, fileName);
            EXPECT_TRUE(RunServerAction(session, upload, reply).ok());
        });
    ASSERT_TRUE(manager.LoadTemplateList());
    ASSERT_TRUE(manager.cdsPrint.locate("printid", platform::Variant(std::string("1"))));
    // EditCommand hands the current row, printid 1 located above, to the designer callback.
    manager.EditCommand();
    ASSERT_EQ(shown(), std::vector<std::string>{});

    const std::string pdf = dir_.file("after-edit.pdf");
    // The print job uses the same template, printid 1, with bill 1001, and writes the PDF to the
    // test's folder.
    print::PrintJob job(ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() +
                                       ";optype=1;billid=1001;printid=1" + items),
                        print::PrintDestination{pdf, std::nullopt, true});
    job.Run();
    ASSERT_EQ(shown(), std::vector<std::string>{});
    const std::string text = test::runProcess({"/usr/bin/pdftotext", pdf, "-"}).out;
    EXPECT_NE(text.find("改版订单"), std::string::npos) << text; // pdftotext drops the blanks
}

// Escape ends the program's loop as 关闭 does (run inside the loop, which also leaves the next
// test's modal dialogs free to run).
TEST_F(TemplateWindows, EscapeClosesTheListWindowAndEndsTheLoop) {
    app::CommandLine commandLine;
    commandLine.launchUrl = "ZEVIdadudODADudadAzu:host=127.0.0.1:1;optype=2;modeid=2012";
    app::TModeDesignForm form(commandLine);
    form.show();
    ASSERT_TRUE(form.isVisible());
    // Escape is sent from inside the loop exec runs, so closing the window can end that loop.
    QTimer::singleShot(0, &form, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.templateListPanel()->grid(), &escape);
    });
    // The guard is bound to the window and exits with 99 only if the window is still open after
    // five seconds.
    QTimer::singleShot(5000, &form, [] { QCoreApplication::exit(99); });
    // A return other than 99 means Escape closed the window and ended the loop.
    EXPECT_NE(QCoreApplication::exec(), 99) << "still open";
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace vx::templates
