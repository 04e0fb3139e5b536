// The designer's edit history and its contract with the window that hosts it: Dirty, Post, Reload,
// and the open/save events with their default-action flag.
#include "platform/interaction.h"
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/template_file.h"
#include "report/report.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vx::report {
namespace {

// app() hands back the shared test QApplication; being a function, it lets the fixture's first
// member initialise from it before any widget is built.
QApplication& app() {
    return vx::test::qtApp();
}

// Every fixture test loads this template in SetUp, and the open test later picks it again as the
// file chosen in the dialog.
const std::string kSample = std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order.grf";

class ReportDesignerTest : public ::testing::Test {
  protected:
    // savedText is taken before SetReport so tests can compare the designer's working text with
    // the report exactly as it was loaded.
    void SetUp() override {
        ASSERT_TRUE(report.LoadFromFile(kSample)) << report.LastError();
        savedText = report.SaveToText();
        designer.SetReport(&report);
        auto scripted = std::make_unique<platform::ScriptedInteraction>(false);
        script = scripted.get();
        // setInteraction hands back the interaction it replaces, kept here so TearDown can put it
        // back.
        previous = platform::setInteraction(std::move(scripted));
    }
    // Restoring the earlier interaction keeps this test's queued answers from reaching later
    // tests.
    void TearDown() override { platform::setInteraction(std::move(previous)); }

    // With the default key of -1 each call is its own undo command; calls sharing a key merge into
    // one, as the second test shows.
    void retitle(const std::string& title, int mergeKey = -1) {
        designer.Edit(
            "标题", [&](ReportDefinition& d) { d.title = title; }, mergeKey);
    }
    // The working design is written with writeTemplate so it can be compared byte for byte with
    // the report's saved text.
    std::string designText() const { return writeTemplate(designer.Design()); }

    // Members initialise in declaration order, so this one must stay above the ReportDesigner
    // widget.
    QApplication& application = app(); // before any widget
    Report report;
    std::string savedText;
    ReportDesigner designer;
    platform::ScriptedInteraction* script = nullptr;
    std::unique_ptr<platform::Interaction> previous;
};

// Dirty follows whether the undo stack sits at the saved point, not whether any edit was ever
// made.
TEST_F(ReportDesignerTest, EditsAreUndoneToTheIdenticalTextAndDirtyFollowsTheSavedState) {
    EXPECT_FALSE(designer.Dirty());
    EXPECT_EQ(designText(), savedText);

    retitle("改过的标题");
    EXPECT_TRUE(designer.Dirty());
    EXPECT_NE(designText(), savedText);
    EXPECT_EQ(report.SaveToText(), savedText) << "the report sees edits only after Post";

    // Undoing the only edit returns the exact loaded text and clears Dirty.
    designer.undoStack()->undo();
    EXPECT_FALSE(designer.Dirty());
    EXPECT_EQ(designText(), savedText);
    designer.undoStack()->redo();
    EXPECT_EQ(designer.Design().title, "改过的标题");

    // Saved here: undoing now leaves the saved state.
    designer.SetDirty(false);
    // SetDirty(false) moved the saved point to the redone state, so undoing back to the loaded
    // text now counts as changed.
    designer.undoStack()->undo();
    EXPECT_TRUE(designer.Dirty());
}

TEST_F(ReportDesignerTest, StepsOfOneDragMergeAndANoChangeEditIsNotRecorded) {
    // Three steps under key 7 collapse into one command, so the single undo below reverts all of
    // them.
    retitle("a", 7);
    retitle("ab", 7);
    retitle("abc", 7);
    EXPECT_EQ(designer.undoStack()->count(), 1);
    retitle("abc"); // same design: nothing to undo
    EXPECT_EQ(designer.undoStack()->count(), 1);
    designer.undoStack()->undo();
    EXPECT_EQ(designText(), savedText);

    // A drag back to where it began leaves no command.
    const std::string original = designer.Design().title;
    // The title goes away and comes back under key 8; the merged command has no net change, so it
    // is dropped and Dirty stays false.
    retitle("moved", 8);
    retitle(original, 8);
    EXPECT_EQ(designer.undoStack()->count(), 0);
    EXPECT_FALSE(designer.Dirty());
}

TEST_F(ReportDesignerTest, PostCommitsAndReloadDropsTheEdits) {
    retitle("提交");
    designer.Post();
    EXPECT_EQ(report.Title(), "提交");

    retitle("不要");
    // Reload takes the design back from the report, which after the Post holds the first title,
    // and empties the history.
    designer.Reload();
    EXPECT_EQ(designer.Design().title, "提交");
    EXPECT_FALSE(designer.Dirty());
    EXPECT_EQ(designer.undoStack()->count(), 0);

    // SetDirty sets the flag directly, even with nothing on the undo stack.
    designer.SetDirty(true);
    EXPECT_TRUE(designer.Dirty());
}

// Clearing the default-action flag inside the SaveReport and OpenReport handlers keeps the
// designer from running its own dialogs.
TEST_F(ReportDesignerTest, AHandlerThatClearsTheFlagReplacesTheDesignersOwnSaveAndOpen) {
    int saves = 0, opens = 0;
    QObject::connect(&designer, &ReportDesigner::SaveReport, [&] {
        ++saves;
        designer.Post();
        designer.SetDefaultAction(false);
    });
    QObject::connect(&designer, &ReportDesigner::OpenReport, [&] {
        ++opens;
        designer.SetDefaultAction(false);
    });
    retitle("经处理程序保存");
    // No file name is queued here, so any save or open dialog of the designer's own would show up
    // in script->shown().
    designer.RunSaveCommand();
    designer.RunOpenCommand();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(designer.Dirty());
    EXPECT_EQ(report.Title(), "经处理程序保存");
    EXPECT_TRUE(script->shown().empty()) << "no dialog of the designer's own";
}

TEST_F(ReportDesignerTest, WithTheFlagLeftSetTheDesignerSavesAndOpensThroughItsOwnDialogs) {
    // The target is removed first so the existence check after the cancelled save reflects only
    // this test.
    const auto dir = std::filesystem::temp_directory_path() / "vx_designer_own";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "own.grf").string();
    std::filesystem::remove(target);

    retitle("自己保存");
    script->queueFileName(std::nullopt); // cancelled: nothing written, still changed
    designer.RunSaveCommand();
    EXPECT_TRUE(designer.Dirty());
    EXPECT_FALSE(std::filesystem::exists(target));

    // The queued name is what the save dialog returns; the file written there reloads with the
    // edited title.
    script->queueFileName(target);
    designer.RunSaveCommand();
    EXPECT_FALSE(designer.Dirty());
    Report reread;
    ASSERT_TRUE(reread.LoadFromFile(target));
    EXPECT_EQ(reread.Title(), "自己保存");

    // Open with unsaved edits asks first; No keeps them.
    retitle("未保存");
    // Answering No to the question about unsaved edits stops the open, so no file dialog is used.
    script->queueAnswer(platform::IdNo);
    designer.RunOpenCommand();
    EXPECT_EQ(designer.Design().title, "未保存");

    // Yes lets the open go on; the sample then replaces the design, leaving it identical to the
    // loaded text and clean.
    script->queueAnswer(platform::IdYes);
    script->queueFileName(kSample);
    designer.RunOpenCommand();
    EXPECT_EQ(designText(), savedText);
    EXPECT_FALSE(designer.Dirty());

    // A file that does not load is an error box; the design stays.
    const std::string broken = (dir / "broken.grf").string();
    // Text that is not a template, so loading it fails.
    std::ofstream(broken) << "{ not a template";
    retitle("留下");
    script->queueAnswer(platform::IdYes);
    script->queueFileName(broken);
    designer.RunOpenCommand();
    EXPECT_TRUE(script->errorShown());
    EXPECT_EQ(designer.Design().title, "留下");
    std::filesystem::remove_all(dir);
}

// A field typed into a field box that no known field answers: declared as text, and the bar over
// the canvas names it until the design no longer does. Several boxes selected: "2 objects".
TEST(ReportDesigner, TheWarningBarNamesFieldsNoKnownFieldAnswers) {
    // This test has no fixture, so it creates the QApplication itself before the designer widget
    // exists.
    vx::test::qtApp();
    Report report;
    ReportDesigner designer;
    designer.document().setKnownFields({{"M客户名称", "m_clientname", "客户名称", DataType::Text, "", true}});
    designer.SetReport(&report);
    // The designer is sized and shown so that isVisible on the bar reflects the bar itself and not
    // a hidden parent.
    designer.resize(1000, 700);
    designer.show();
    auto* bar = designer.findChild<QLabel*>("layoutFindings");
    ASSERT_TRUE(bar);
    // Each call adds one Field control at the origin of the report header as one undoable edit;
    // processEvents lets the bar update.
    auto typed = [&](const char* field) {
        designer.Edit("typed", [&](ReportDefinition& d) {
            ControlDef c = newControl(ControlType::Field, 0, 0);
            c.field = field;
            addControl(d, SectionKind::ReportHeader, c);
        });
        QApplication::processEvents();
    };
    typed("m_clientname");
    EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();
    // The misspelt name matches no known field, so the bar appears and names it.
    typed("m_clientnmae");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->text().contains("m_clientnmae")) << bar->text().toStdString();
    // Both typed fields were added to the recordset, and the unmatched one is declared as Text.
    ASSERT_EQ(designer.Design().detailGrid->recordset.fields.size(), 2u);
    EXPECT_EQ(designer.Design().detailGrid->recordset.fields[1].type, DataType::Text);

    // Selecting both header controls makes the property editor's title show the count.
    designer.document().setSelection({DesignItem::control({SectionKind::ReportHeader, 0}),
                                      DesignItem::control({SectionKind::ReportHeader, 1})});
    QApplication::processEvents();
    EXPECT_EQ(designer.workspace().propertyEditor().title()->text(), "2 objects");

    // Undo removes the misspelt control; once the design stops naming that field the bar hides
    // again.
    designer.undoStack()->undo();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << bar->text().toStdString();
}

} // namespace
} // namespace vx::report
