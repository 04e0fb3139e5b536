// The design document on its own, with no application object and no widget: edits and their undo
// and redo, the saved state, the selection, and the signals the designer's views follow.
#include "report/designer/design_document.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx::report {
namespace {

// A report header with three text boxes and a grid of two columns.
ReportDefinition smallDesign() {
    ReportDefinition def;
    def.title = "小模板";
    for (int i = 0; i < 3; ++i)
        addControl(def, SectionKind::ReportHeader, newControl(ControlType::Text, 10.0 * i, 2));
    insertColumn(def, 0, Column{});
    insertColumn(def, 1, Column{});
    return def;
}

const ControlRef kFirst{SectionKind::ReportHeader, 0};
const ControlRef kSecond{SectionKind::ReportHeader, 1};
const ControlRef kThird{SectionKind::ReportHeader, 2};
const ControlRef kFourth{SectionKind::ReportHeader, 3}; // added by a test

// What the document signalled, in order; and what the selection was when `changed` came, since
// the views repaint from it there.
struct Recorder {
    std::vector<std::string> heard;
    std::vector<std::vector<DesignItem>> selectionAtChange;
    explicit Recorder(DesignDocument& doc) {
        QObject::connect(&doc, &DesignDocument::changed, [this, &doc] {
            heard.push_back("changed");
            selectionAtChange.push_back(doc.selection());
        });
        QObject::connect(&doc, &DesignDocument::selectionChanged, [this] { heard.push_back("selection"); });
        QObject::connect(&doc, &DesignDocument::dirtyChanged,
                         [this](bool dirty) { heard.push_back(dirty ? "dirty" : "clean"); });
    }
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

class DesignDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.reset(smallDesign());
        original = doc.definition();
        recorder.take();
    }
    DesignDocument doc;
    ReportDefinition original;
    Recorder recorder{doc};
};

using Signals = std::vector<std::string>;

TEST_F(DesignDocumentTest, EachEditIsOneCommandUndoneAndRedoneExactly) {
    using Items = std::vector<DesignItem>;
    struct Case {
        const char* name;
        std::function<void(ReportDefinition&)> change;
        Items selectedAfterUndo, selectedAfterRedo; // what they changed, in view
    };
    const Items columns{DesignItem::column(0), DesignItem::column(1)};
    const std::vector<Case> cases = {
        {"title", [](ReportDefinition& d) { d.title = "改过"; }, {}, {}},
        {"move",
         [](ReportDefinition& d) {
             moveControls(d, {kFirst, kThird}, 1.5, -1);
         },
         {DesignItem::control(kFirst), DesignItem::control(kThird)},
         {DesignItem::control(kFirst), DesignItem::control(kThird)}},
        {"add control",
         [](ReportDefinition& d) {
             addControl(d, SectionKind::PageFooter, newControl(ControlType::Line, 0, 0));
         },
         {},
         {DesignItem::control({SectionKind::PageFooter, 0})}},
        {"remove control",
         [](ReportDefinition& d) { removeControls(d, {kSecond}); },
         {DesignItem::control(kSecond)},
         {}},
        {"column width",
         [](ReportDefinition& d) { setColumnWidth(d, 1, 33); },
         {DesignItem::column(1)},
         {DesignItem::column(1)}},
        {"remove the grid", [](ReportDefinition& d) { d.detailGrid.reset(); }, columns, {}},
    };
    // The signals apart from the selection's, which the selection itself is checked for.
    auto takeChanges = [&] {
        Signals heard = recorder.take();
        std::erase(heard, "selection");
        return heard;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportDefinition expected = original;
        c.change(expected);

        doc.edit(QString::fromUtf8(c.name), c.change);
        EXPECT_EQ(doc.definition(), expected);
        EXPECT_EQ(doc.undoStack().count(), 1);
        EXPECT_EQ(doc.undoStack().undoText(), QString::fromUtf8(c.name));
        EXPECT_TRUE(doc.dirty());
        EXPECT_EQ(recorder.take(), (Signals{"changed", "dirty"}));

        doc.undo();
        EXPECT_EQ(doc.definition(), original);
        EXPECT_FALSE(doc.dirty());
        EXPECT_EQ(takeChanges(), (Signals{"changed", "clean"}));
        EXPECT_EQ(doc.selection(), c.selectedAfterUndo);

        doc.redo();
        EXPECT_EQ(doc.definition(), expected);
        EXPECT_EQ(takeChanges(), (Signals{"changed", "dirty"}));
        EXPECT_EQ(doc.selection(), c.selectedAfterRedo);
        doc.setSelection({});

        doc.reset(original); // the next case starts from the same design and an empty history
        EXPECT_EQ(doc.undoStack().count(), 0);
        EXPECT_FALSE(doc.dirty());
        EXPECT_EQ(takeChanges(), (Signals{"clean", "changed"}));
    }
}

TEST_F(DesignDocumentTest, StepsOfOneDragMergeAndNothingIsRecordedForNoChange) {
    doc.edit("no change", [](ReportDefinition&) {});
    EXPECT_EQ(doc.undoStack().count(), 0);
    EXPECT_TRUE(recorder.take().empty()) << "an edit that changes nothing tells no view";

    for (double dx : {1.0, 2.0, 3.0})
        doc.edit(
            "move",
            [&](ReportDefinition& d) {
                setControlBox(d, kFirst, {dx, 2, 20, 6});
            },
            7);
    EXPECT_EQ(doc.undoStack().count(), 1);
    EXPECT_EQ(boxOf(*findControl(doc.definition(), kFirst)).left, 3);
    doc.undo();
    EXPECT_EQ(doc.definition(), original);

    // Another key starts another command; a drag that ends where it began leaves none.
    doc.edit(
        "title", [](ReportDefinition& d) { d.title = "a"; }, 8);
    doc.edit(
        "title", [&](ReportDefinition& d) { d.title = original.title; }, 8);
    EXPECT_EQ(doc.undoStack().count(), 0);
    EXPECT_FALSE(doc.dirty());
}

TEST_F(DesignDocumentTest, DirtyFollowsTheSavedState) {
    doc.edit("a", [](ReportDefinition& d) { d.title = "a"; });
    doc.edit("b", [](ReportDefinition& d) { d.title = "b"; });
    doc.setDirty(false); // saved at "b"
    EXPECT_FALSE(doc.dirty());
    doc.undo();
    EXPECT_TRUE(doc.dirty()) << "leaving the saved state";
    doc.redo();
    EXPECT_FALSE(doc.dirty()) << "back at it";

    doc.setDirty(true); // no state of the history is the saved one any more
    EXPECT_TRUE(doc.dirty());
    doc.undo();
    doc.redo();
    EXPECT_TRUE(doc.dirty());
    recorder.take();
    doc.reset(original);
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(recorder.take(), (Signals{"clean", "changed"}));
}

TEST_F(DesignDocumentTest, SelectionKeepsItsOrderAndSignalsOnlyAChange) {
    doc.setSelection({DesignItem::control(kThird), DesignItem::column(0), DesignItem::control(kFirst)});
    EXPECT_EQ(recorder.take(), (Signals{"selection"}));
    EXPECT_EQ(doc.selectedControls(), (std::vector<ControlRef>{kThird, kFirst})) << "the anchor stays first";

    doc.setSelection(doc.selection());
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(doc.undoStack().count(), 0) << "selecting is no edit";
    EXPECT_FALSE(doc.dirty());
}

// What an edit, undo or redo takes away leaves the selection before the views hear of the change.
TEST_F(DesignDocumentTest, ItemsThatGoLeaveTheSelectionBeforeTheViewsRepaint) {
    struct Case {
        const char* name;
        std::vector<DesignItem> selected;
        std::function<void(DesignDocument&)> act;
        std::vector<DesignItem> left;
    };
    const auto control = [](ControlRef ref) { return DesignItem::control(ref); };
    const DesignItem grid{DesignItem::Kind::Grid};
    const std::vector<Case> cases = {
        {"the last control removed",
         {control(kFourth), control(kFirst)},
         [](DesignDocument& d) {
             d.edit("remove", [](ReportDefinition& def) { removeControls(def, {kFourth}); });
         },
         {control(kFirst)}},
        {"the grid removed",
         {DesignItem::column(1), grid, control(kSecond)},
         [](DesignDocument& d) { d.edit("remove", [](ReportDefinition& def) { def.detailGrid.reset(); }); },
         {control(kSecond)}},
        {"an added control undone",
         {control(kFirst), control(kFourth)},
         [](DesignDocument& d) { d.undo(); },
         {control(kFirst)}},
        {"the page footer undone away",
         {DesignItem::sectionOf(SectionKind::PageFooter), DesignItem{DesignItem::Kind::Report}},
         [](DesignDocument& d) { d.undo(); },
         {DesignItem{DesignItem::Kind::Report}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.reset(original);
        // The history the undo cases undo: a fourth control in the report header, a page footer.
        doc.edit("add", [](ReportDefinition& def) {
            addControl(def, SectionKind::ReportHeader, newControl(ControlType::Rect, 0, 8));
            ensureSection(def, SectionKind::PageFooter);
        });
        doc.setSelection(c.selected);
        recorder.take();
        recorder.selectionAtChange.clear();

        c.act(doc);
        EXPECT_EQ(doc.selection(), c.left);
        EXPECT_EQ(recorder.selectionAtChange, (std::vector<std::vector<DesignItem>>{c.left}));
        const Signals got = recorder.take();
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], "changed");
        EXPECT_EQ(got[1], "selection");
    }

    // An edit that keeps every selected item keeps the selection and does not signal it.
    doc.reset(original);
    doc.setSelection({control(kFirst)});
    recorder.take();
    doc.edit("move", [](ReportDefinition& def) { moveControls(def, {kFirst}, 1, 1); });
    EXPECT_EQ(doc.selection(), (std::vector<DesignItem>{control(kFirst)}));
    EXPECT_EQ(recorder.take(), (Signals{"changed", "dirty"}));
}

} // namespace
} // namespace vx::report
