// The designer's edits (as saved template text, and undone to the identical text) and its canvas
// driven by mouse and keys, offscreen.
#include "platform/interaction.h"
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/template_file.h"
#include "report/output/qt_measurer.h"
#include "report/output/qt_painter.h"
#include "report/report.h"
#include "report/viewer/print_viewer.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vx::report {
namespace {

QApplication& app() {
    return vx::test::qtApp();
}

const std::string kTemplates = std::string(VX_SOURCE_DIR) + "/samples/templates/";

using vx::test::readFile;

class DesignerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(report.LoadFromFile(kTemplates + "sales_order.grf")) << report.LastError();
        designer.resize(1300, 900);
        designer.SetReport(&report);
        designer.show();
        QApplication::processEvents();
    }
    std::string text() const { return writeTemplate(designer.Design()); }
    DesignCanvas& canvas() { return designer.workspace().canvas(); }
    DesignDocument& document() { return designer.document(); }
    QPoint center(ControlRef ref) { return canvas().controlRect(ref).center().toPoint(); }
    // A point of a band: millimetres from the left margin and from the band's top.
    QPoint at(SectionKind band, double xMm, double yMm) {
        const double s = canvas().pxPerMm();
        return QPointF(canvas().toPx(designer.Design().page.margins.left + xMm, 0).x(),
                       canvas().bandRect(band).top() + yMm * s)
            .toPoint();
    }
    // Press, move in a few steps, release: a drag as the mouse does it.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(&canvas(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 3; ++step) {
            const QPointF p = QPointF(from) + QPointF(to - from) * step / 3;
            QMouseEvent move(QEvent::MouseMove, p, canvas().mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             modifiers);
            QApplication::sendEvent(&canvas(), &move);
        }
        QTest::mouseRelease(&canvas(), Qt::LeftButton, modifiers, to);
    }
    std::vector<std::string> columnFields() const {
        std::vector<std::string> fields;
        for (const Column& c : designer.Design().detailGrid->columns)
            fields.push_back(c.content.field);
        return fields;
    }
    // The in-place editor while one is open (a closed one is deleted later: that is let happen).
    QLineEdit* inPlaceEditor() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return canvas().findChild<QLineEdit*>("inPlaceEditor");
    }

    QApplication& application = app();
    Report report;
    ReportDesigner designer;
};

// --- model edits: each one's saved text, and undo back to the byte-identical text ---

struct EditCase {
    const char* name;
    std::function<void(ReportDefinition&)> edit;
    std::function<void(const ReportDefinition&)> check; // on the text read back
};

TEST_F(DesignerFixture, EveryEditSavesItsChangeAndUndoesToTheIdenticalText) {
    const ControlRef title{SectionKind::ReportHeader, 1}; // "销 售 订 单", 186 x 10 at (0, 7)
    const std::vector<EditCase> cases = {
        {"move", [&](ReportDefinition& d) { moveControls(d, {title}, 2.5, 1); },
         [&](const ReportDefinition& d) {
             EXPECT_EQ(boxOf(*findControl(d, title)), (BoxMm{2.5, 8, 186, 10}));
         }},
        {"resize",
         [&](ReportDefinition& d) {
             setControlBox(d, title, {1, 2, 50.25, 8});
         },
         [&](const ReportDefinition& d) {
             EXPECT_EQ(boxOf(*findControl(d, title)), (BoxMm{1, 2, 50.25, 8}));
         }},
        {"add control",
         [](ReportDefinition& d) {
             addControl(d, SectionKind::PageFooter, newControl(ControlType::Rect, 3, 1));
         },
         [](const ReportDefinition& d) {
             const ControlDef& c = d.pageFooter->controls.back();
             EXPECT_EQ(c.type, ControlType::Rect);
             EXPECT_EQ(c.name, "Rect1");
         }},
        {"remove control",
         [&](ReportDefinition& d) {
             removeControls(d, {title, {SectionKind::ReportHeader, 0}});
         },
         [](const ReportDefinition& d) {
             EXPECT_EQ(d.reportHeader->controls.size(), 22u);
             EXPECT_EQ(d.reportHeader->controls[0].type, ControlType::Barcode);
         }},
        {"add column", [](ReportDefinition& d) { insertColumn(d, 1, Column{}); },
         [](const ReportDefinition& d) { EXPECT_EQ(d.detailGrid->columns.size(), 11u); }},
        {"remove column", [](ReportDefinition& d) { removeColumn(d, 0); },
         [](const ReportDefinition& d) { EXPECT_EQ(d.detailGrid->columns[0].content.field, "goodscode"); }},
        {"reorder column", [](ReportDefinition& d) { moveColumn(d, 0, 2); },
         [](const ReportDefinition& d) {
             EXPECT_EQ(d.detailGrid->columns[2].content.field, "itemno");
             EXPECT_EQ(d.detailGrid->columns[0].content.field, "goodscode");
         }},
        {"column width (at least 2 mm)", [](ReportDefinition& d) { setColumnWidth(d, 3, -5); },
         [](const ReportDefinition& d) { EXPECT_EQ(d.detailGrid->columns[3].width, kMinColumnWidthMm); }},
        {"property",
         [&](ReportDefinition& d) { setPropertyValue(d, DesignItem::control(title), "font.size", 20.0); },
         [&](const ReportDefinition& d) { EXPECT_EQ(findControl(d, title)->font.size, 20); }},
        {"field drop on a band",
         [](ReportDefinition& d) { dropFieldOnSection(d, "remark", SectionKind::ReportFooter, 4, 5); },
         [](const ReportDefinition& d) {
             const ControlDef& c = d.reportFooter->controls.back();
             EXPECT_EQ(c.type, ControlType::Field);
             EXPECT_EQ(c.field, "remark");
             EXPECT_EQ(boxOf(c).left, 4);
         }},
        {"field drop on the grid (a number is totalled)",
         [](ReportDefinition& d) { dropFieldOnGrid(d, "taxrate", 0); },
         [](const ReportDefinition& d) {
             const Column& c = d.detailGrid->columns[0];
             EXPECT_EQ(c.content.field, "taxrate");
             EXPECT_EQ(c.title.text, "taxrate");
             EXPECT_EQ(c.total.aggregate, Aggregate::Sum);
         }},
        {"align left",
         [&](ReportDefinition& d) {
             alignControls(d, {{SectionKind::ReportHeader, 2}, title}, Alignment::Left);
         },
         [&](const ReportDefinition& d) { EXPECT_EQ(findControl(d, title)->left, 166); }},
        {"to back",
         [&](ReportDefinition& d) {
             sendToBack(d, {{SectionKind::ReportHeader, 3}});
         },
         [](const ReportDefinition& d) {
             EXPECT_EQ(d.reportHeader->controls[0].type, ControlType::Barcode);
         }},
    };
    const std::string original = text();
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        designer.Edit(QString::fromUtf8(c.name), c.edit);
        ASSERT_NE(text(), original);
        c.check(readTemplate(text()));
        EXPECT_TRUE(designer.Dirty());
        designer.undoStack()->undo();
        EXPECT_EQ(text(), original);
        EXPECT_FALSE(designer.Dirty());
    }
}

TEST(DesignEdits, DistributeSameSizeAndPasteAsTemplateText) {
    ReportDefinition d;
    for (double left : {0.0, 10.0, 50.0})
        addControl(d, SectionKind::ReportHeader, newControl(ControlType::Text, left, 0));
    std::vector<ControlRef> refs{
        {SectionKind::ReportHeader, 0}, {SectionKind::ReportHeader, 1}, {SectionKind::ReportHeader, 2}};
    d.reportHeader->controls[0].width = 10;
    sameWidth(d, refs);
    for (const auto& c : d.reportHeader->controls)
        EXPECT_EQ(c.width, 10);
    distributeHorizontally(d, refs);
    EXPECT_EQ(d.reportHeader->controls[1].left, 25); // gaps of 15 between 0..10, 25..35, 50..60

    const std::string clip = copyControlsText(d, {refs[1]});
    EXPECT_NO_THROW(readTemplate(clip)); // any designer can read it
    auto added = pasteControlsText(d, clip, SectionKind::PageFooter, 2, 2);
    ASSERT_EQ(added.size(), 1u);
    const ControlDef& pasted = *findControl(d, added[0]);
    EXPECT_EQ(pasted.left, 27);
    EXPECT_NE(pasted.name, d.reportHeader->controls[1].name); // names stay unique
    EXPECT_THROW(pasteControlsText(d, "not a template", SectionKind::PageFooter, 0, 0), TemplateError);
}

// --- the canvas under the mouse and keys ---

TEST_F(DesignerFixture, ClickSelectsDragMovesWithSnapAndOneUndo) {
    const ControlRef title{SectionKind::ReportHeader, 1};
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, center(title));
    ASSERT_EQ(document().selectedControls(), std::vector<ControlRef>{title});
    EXPECT_NE(designer.workspace().objectTree().tree()->selectedItems().size(), 0); // the tree follows

    const std::string before = text();
    const double s = canvas().pxPerMm();
    QPoint from = center(title);
    // 3.4 mm right and 5.3 mm down, in steps: the grid takes it to whole millimetres.
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from) + QPointF(3.4 * s * step / 4, 5.3 * s * step / 4),
                         canvas().mapToGlobal(QPointF(from)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &move);
    }
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, from + QPoint(int(3.4 * s), int(5.3 * s)));
    const ControlDef& moved = *findControl(designer.Design(), title);
    EXPECT_EQ(moved.left, 3);
    EXPECT_EQ(moved.top, 12);
    EXPECT_EQ(designer.undoStack()->count(), 1); // the drag is one command
    designer.undoStack()->undo();
    EXPECT_EQ(text(), before);
    designer.undoStack()->redo();
    EXPECT_EQ(findControl(designer.Design(), title)->left, 3);

    // Arrow keys: one step of the 1 mm grid; 0.1 mm with Alt.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double left, top;
    };
    for (const Key& k : {Key{Qt::Key_Right, {}, 4, 12}, Key{Qt::Key_Down, {}, 4, 13},
                         Key{Qt::Key_Left, Qt::AltModifier, 3.9, 13},
                         Key{Qt::Key_Up, Qt::AltModifier, 3.9, 12.9}, Key{Qt::Key_Up, {}, 3.9, 11.9}}) {
        QTest::keyClick(&canvas(), k.key, k.modifiers);
        EXPECT_DOUBLE_EQ(findControl(designer.Design(), title)->left, k.left) << k.key;
        EXPECT_DOUBLE_EQ(findControl(designer.Design(), title)->top, k.top) << k.key;
    }
}

TEST_F(DesignerFixture, ResizeByTheLowerRightHandle) {
    const ControlRef barcode{SectionKind::ReportHeader, 2}; // 20 x 20 at (166, 0)
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, center(barcode));
    const QPoint handle = canvas().controlRect(barcode).bottomRight().toPoint();
    const double s = canvas().pxPerMm();
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, handle);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle) + QPointF(-5 * s, 4 * s),
                     canvas().mapToGlobal(QPointF(handle)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &move);
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, handle);
    EXPECT_EQ(boxOf(*findControl(designer.Design(), barcode)), (BoxMm{166, 0, 15, 24}));
}

// Moves, nudges and resizes into the margins, stopping at the paper's edge: test_design_forms.cpp.

TEST_F(DesignerFixture, ColumnBorderDragResizesTheColumn) {
    const QRectF column = canvas().columnRect(2); // goodsname, 36 mm
    const QPoint border(int(column.right()), int(column.center().y()));
    const double s = canvas().pxPerMm();
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, QPointF(border) + QPointF(6 * s, 0),
                     canvas().mapToGlobal(QPointF(border)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &move);
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, border);
    EXPECT_EQ(designer.Design().detailGrid->columns[2].width, 42);
    EXPECT_EQ(designer.Design().detailGrid->columns[1].width, 22); // its neighbour stays
}

TEST_F(DesignerFixture, FieldDroppedOnTheGridBecomesAColumnThere) {
    const QRectF second = canvas().columnRect(1);
    QMimeData data;
    data.setData(kFieldMimeType, "remark");
    const QPointF at(second.left() + 2, second.center().y()); // the left half of column 1: before it
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &enter);
    QDragMoveEvent over(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &over);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &drop);
    const auto& columns = designer.Design().detailGrid->columns;
    ASSERT_EQ(columns.size(), 11u);
    EXPECT_EQ(columns[1].content.field, "remark");
    EXPECT_EQ(document().selection(), std::vector<DesignItem>{DesignItem::column(1)});
}

TEST_F(DesignerFixture, CopyPasteThroughTheClipboardAndDelete) {
    const ControlRef title{SectionKind::ReportHeader, 1};
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, center(title));
    QTest::keyClick(&canvas(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_NE(QApplication::clipboard()->text().toStdString().find("销 售 订 单"), std::string::npos);
    QTest::keyClick(&canvas(), Qt::Key_V, Qt::ControlModifier);
    const auto& controls = designer.Design().reportHeader->controls;
    ASSERT_EQ(controls.size(), 25u);
    EXPECT_EQ(controls.back().text, "销 售 订 单");
    EXPECT_EQ(controls.back().top, 9); // pasted 2 mm further on
    EXPECT_EQ(document().selectedControls(), (std::vector<ControlRef>{{SectionKind::ReportHeader, 24}}));
    ASSERT_EQ(document().selectedControls().size(), 1u);
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_EQ(designer.Design().reportHeader->controls.size(), 24u);
    designer.action(ReportDesigner::Command::Undo)->trigger();
    EXPECT_EQ(designer.Design().reportHeader->controls.size(), 25u);
    designer.action(ReportDesigner::Command::Redo)->trigger();
    EXPECT_EQ(designer.Design().reportHeader->controls.size(), 24u);
    designer.undoStack()->setIndex(0);
    EXPECT_FALSE(designer.Dirty());
}

TEST_F(DesignerFixture, RubberBandSelectsWhatItTouchesAndCtrlAddsToTheSelection) {
    using Refs = std::vector<ControlRef>;
    auto sorted = [](Refs refs) {
        std::sort(refs.begin(), refs.end(),
                  [](const ControlRef& a, const ControlRef& b) { return a.index < b.index; });
        return refs;
    };
    const SectionKind rh = SectionKind::ReportHeader;
    // From the empty strip under the title (y 18) into the first row of boxes (y 21..28): 订单编号's
    // value, 订单日期 and its value lie under x 50..100.
    drag(at(rh, 50, 18), at(rh, 100, 24));
    EXPECT_EQ(sorted(document().selectedControls()), (Refs{{rh, 5}, {rh, 6}, {rh, 7}}));
    EXPECT_EQ(designer.undoStack()->count(), 0); // selecting changes nothing
    // With Ctrl the next band adds; the ones it crosses again stay selected once.
    drag(at(rh, 10, 18), at(rh, 70, 24), Qt::ControlModifier);
    EXPECT_EQ(sorted(document().selectedControls()), (Refs{{rh, 4}, {rh, 5}, {rh, 6}, {rh, 7}}));
    // Without it, a band over nothing clears the controls.
    drag(at(rh, 50, 18), at(rh, 100, 19.5));
    EXPECT_TRUE(document().selectedControls().empty());
}

TEST_F(DesignerFixture, BandLowerEdgeDragSetsTheHeightAsOneStep) {
    const SectionKind ph = SectionKind::PageHeader; // 8 mm, nothing at its lower edge right of x 186
    const double s = canvas().pxPerMm();
    const std::string before = text();
    drag(at(ph, 190, 8), at(ph, 190, 8 + 5.3));
    EXPECT_EQ(designer.Design().pageHeader->height, 13);    // snapped to whole millimetres
    EXPECT_NEAR(canvas().bandRect(ph).height(), 13 * s, 1); // the canvas follows
    EXPECT_EQ(designer.undoStack()->count(), 1);
    // Upwards past its top: the height stops at 0, not below.
    drag(at(ph, 190, 13), at(ph, 190, -20));
    EXPECT_EQ(designer.Design().pageHeader->height, 0);
    designer.undoStack()->undo();
    designer.undoStack()->undo();
    EXPECT_EQ(text(), before);
}

TEST_F(DesignerFixture, ColumnDragReordersTheGrid) {
    // Columns: itemno goodscode goodsname model unitname quantity price amount taxrate deliverydate.
    struct Case {
        const char* name;
        int from;
        int overColumn;
        double side; // where in the target column the mouse is let go, 0 = left edge .. 1 = right edge
        std::vector<std::string> firstFour;
    };
    const std::vector<Case> cases = {
        {"right, past a column's middle", 0, 2, 0.8, {"goodscode", "goodsname", "itemno", "model"}},
        {"right, before a column's middle", 0, 2, 0.2, {"goodscode", "itemno", "goodsname", "model"}},
        {"left, to the front", 3, 0, 0.2, {"model", "itemno", "goodscode", "goodsname"}},
        {"to the end", 1, 9, 0.9, {"itemno", "goodsname", "model", "unitname"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = columnFields();
        const std::string moved = before[static_cast<std::size_t>(c.from)];
        const QRectF from = canvas().columnRect(c.from), over = canvas().columnRect(c.overColumn);
        drag(from.center().toPoint(),
             QPointF(over.left() + over.width() * c.side, over.center().y()).toPoint());
        const auto after = columnFields();
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4), c.firstFour);
        ASSERT_EQ(document().selection().size(), 1u);
        EXPECT_EQ(after[static_cast<std::size_t>(document().selection()[0].index)],
                  moved); // it stays selected
        EXPECT_EQ(designer.undoStack()->count(), 1);
        designer.undoStack()->undo();
        EXPECT_EQ(columnFields(), before);
        designer.undoStack()->clear();
    }
    // A press that barely moves is a click: it selects the column and moves nothing.
    const QPoint middle = canvas().columnRect(4).center().toPoint();
    drag(middle, middle + QPoint(3, 0));
    EXPECT_EQ(document().selection(), std::vector<DesignItem>{DesignItem::column(4)});
    EXPECT_EQ(designer.undoStack()->count(), 0);
}

TEST_F(DesignerFixture, DoubleClickEditsTextInPlaceEnterKeepsEscapeDrops) {
    const ControlRef title{SectionKind::ReportHeader, 1};
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, center(title));
    ASSERT_NE(inPlaceEditor(), nullptr);
    EXPECT_EQ(inPlaceEditor()->text(), "销 售 订 单");
    inPlaceEditor()->insert("报价单"); // typed over the selected text (keyClicks is ASCII only)
    QTest::keyClick(inPlaceEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(findControl(designer.Design(), title)->text, "报价单");
    EXPECT_EQ(designer.undoStack()->count(), 1);
    EXPECT_EQ(inPlaceEditor(), nullptr);

    // Escape leaves the text as it was, and the editor goes.
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, center(title));
    ASSERT_NE(inPlaceEditor(), nullptr);
    inPlaceEditor()->insert("不要");
    QTest::keyClick(inPlaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(inPlaceEditor(), nullptr);
    canvas().setFocus(); // what ended a forgotten editor before
    QApplication::processEvents();
    EXPECT_EQ(findControl(designer.Design(), title)->text, "报价单");
    EXPECT_EQ(designer.undoStack()->count(), 1);

    // A grid column's title, from its title row.
    const QRectF column = canvas().columnRect(2);
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {},
                       QPoint(int(column.center().x()), int(column.top() + 4)));
    ASSERT_NE(inPlaceEditor(), nullptr);
    inPlaceEditor()->insert("品名");
    QTest::keyClick(inPlaceEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(designer.Design().detailGrid->columns[2].title.text, "品名");
}

// Every control type of the toolbox: its button, then a click on a band puts one there, at the
// click snapped to the grid, selected, as one undoable step; the next click selects again.
TEST_F(DesignerFixture, ToolboxInsertsEveryControlTypeWhereClicked) {
    auto* toolbox = designer.findChild<QToolBar*>("toolbox");
    ASSERT_NE(toolbox, nullptr);
    const SectionKind rf = SectionKind::ReportFooter;
    std::set<std::string> names;
    for (const auto& c : designer.Design().reportFooter->controls)
        names.insert(c.name);
    int tools = 0;
    for (QAction* tool : toolbox->actions()) {
        if (!tool->data().isValid()) continue;
        ++tools;
        const auto type = static_cast<ControlType>(tool->data().toInt());
        SCOPED_TRACE(std::string(nameOf(type)));
        const auto count = designer.Design().reportFooter->controls.size();
        tool->trigger();
        QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at(rf, 150.4, 60.3));
        const auto& controls = designer.Design().reportFooter->controls;
        ASSERT_EQ(controls.size(), count + 1);
        const ControlDef& added = controls.back();
        EXPECT_EQ(added.type, type);
        EXPECT_EQ(added.left, 150);
        EXPECT_EQ(added.top, 60);
        EXPECT_GT(added.width, 0);
        EXPECT_TRUE(names.insert(added.name).second) << added.name; // a new name each time
        const ControlRef ref{rf, static_cast<int>(controls.size()) - 1};
        EXPECT_EQ(document().selectedControls(), std::vector<ControlRef>{ref});
        // What it shows is on the canvas where it was put.
        EXPECT_NEAR(canvas().controlRect(ref).left(), at(rf, 150, 60).x(), 1);
        // The insert mode is over: the next click on empty paper adds nothing.
        QTest::mouseClick(&canvas(), Qt::LeftButton, {}, at(rf, 190, 1));
        EXPECT_EQ(designer.Design().reportFooter->controls.size(), count + 1);
    }
    EXPECT_EQ(tools, 11);
    EXPECT_EQ(designer.undoStack()->count(), 11);
    designer.undoStack()->setIndex(0);
    EXPECT_FALSE(designer.Dirty());
    // The grid takes no controls: a click there while inserting adds none.
    const std::string before = text();
    toolbox->actions().front()->trigger();
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, canvas().columnRect(1).center().toPoint());
    EXPECT_EQ(text(), before);
    EXPECT_EQ(designer.undoStack()->index(), 0);
}

TEST_F(DesignerFixture, PropertyEditorSetsTheSelectionsCommonProperty) {
    const ControlRef a{SectionKind::ReportHeader, 4}, b{SectionKind::ReportHeader, 6};
    document().setSelection({DesignItem::control(a), DesignItem::control(b)});
    QApplication::processEvents();
    designer.workspace().propertyEditor().setValue("font.bold", true);
    EXPECT_EQ(findControl(designer.Design(), a)->font.bold, true);
    EXPECT_EQ(findControl(designer.Design(), b)->font.bold, true);
    EXPECT_EQ(designer.undoStack()->count(), 1);
    // The rows are the description's: a Text and a Field share no "field" row.
    document().setSelection({DesignItem::control(a), DesignItem::control({SectionKind::ReportHeader, 5})});
    QApplication::processEvents();
    auto* table = designer.workspace().propertyEditor().table();
    for (int row = 0; row < table->rowCount(); ++row)
        EXPECT_NE(table->item(row, 0)->data(Qt::UserRole).toString(), "field");
}

// A "[field]" placeholder stands for one value: in a narrow column it is shrunk or cut on its one
// line, as an unwrapped value prints, never broken over lines ("[item" / "no]").
TEST(DesignPicture, GridPlaceholdersStayOnOneLineInEveryColumn) {
    app();
    for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
        SCOPED_TRACE(entry.path().string());
        const ReportDefinition def = loadTemplateFile(entry.path().string());
        ASSERT_TRUE(def.detailGrid);
        const GridPicture picture = pictureOfGrid(def, qtMeasurer());
        const Lu rowTop = toLu(picture.rowEdgesMm[1]), rowBottom = toLu(picture.rowEdgesMm[2]);
        std::vector<int> lines(def.detailGrid->columns.size());
        for (const PageItem& item : picture.page.items) {
            const auto* text = std::get_if<TextItem>(&item);
            if (!text || text->y <= rowTop || text->y >= rowBottom) continue;
            for (std::size_t c = 0; c < lines.size(); ++c)
                if (text->x >= toLu(picture.columnEdgesMm[c]) && text->x < toLu(picture.columnEdgesMm[c + 1]))
                    ++lines[c];
        }
        for (std::size_t c = 0; c < lines.size(); ++c)
            if (!def.detailGrid->columns[c].content.field.empty()) {
                EXPECT_EQ(lines[c], 1)
                    << "column " << c << " (" << def.detailGrid->columns[c].content.field << ")";
            }
    }
}

// Every sample template: opened, posted and saved unchanged gives the file's own bytes (the samples
// are kept in the form the kit writes); and a picture of the designer on it when
// VX_DESIGNER_SCREENSHOTS names a folder.
TEST(DesignerRoundTrip, SampleTemplatesSaveToTheSameBytes) {
    app();
    for (const auto& entry : std::filesystem::directory_iterator(kTemplates)) {
        SCOPED_TRACE(entry.path().string());
        Report report;
        ASSERT_TRUE(report.LoadFromFile(entry.path().string())) << report.LastError();
        const std::string original = readFile(entry.path().string());
        ReportDesigner designer;
        designer.SetReport(&report);
        designer.Post();
        const vx::test::TempDir saved;
        const std::string out = saved.file(entry.path().filename().string());
        ASSERT_TRUE(report.SaveToFile(out)) << report.LastError();
        EXPECT_EQ(readFile(out), original);
        if (const char* folder = std::getenv("VX_DESIGNER_SCREENSHOTS")) {
            designer.resize(1400, 900);
            designer.show();
            QApplication::processEvents();
            designer.document().setSelection({DesignItem::control({SectionKind::PageHeader, 0})});
            QApplication::processEvents();
            designer.grab().save(QString::fromStdString(std::string(folder) + "/designer-" +
                                                        entry.path().stem().string() + ".png"));
            designer.workspace().showPreview();
            for (int i = 0; i < 50 && !designer.workspace().previewViewer().layoutDone(); ++i)
                QTest::qWait(20);
            designer.grab().save(QString::fromStdString(std::string(folder) + "/preview-" +
                                                        entry.path().stem().string() + ".png"));
        }
    }
}

// Undo and redo bring what they changed into view: the controls (or columns) they touched are the
// selection afterwards, whatever was selected in between.
TEST_F(DesignerFixture, UndoAndRedoSelectWhatTheyChanged) {
    using Refs = std::vector<ControlRef>;
    const ControlRef a{SectionKind::ReportHeader, 4}, b{SectionKind::ReportHeader, 6};
    const SectionKind rf = SectionKind::ReportFooter;
    const int footerCount = static_cast<int>(designer.Design().reportFooter->controls.size());
    struct Case {
        const char* name;
        Refs selectFirst;
        std::function<void()> edit;
        Refs afterUndo, afterRedo;
    };
    const Case cases[] = {
        {"nudge", {a}, [&] { canvas().nudge(1, 0); }, {a}, {a}},
        {"property of two",
         {a, b},
         [&] { designer.workspace().propertyEditor().setValue("font.bold", true); },
         {a, b},
         {a, b}},
        {"delete", {b}, [&] { canvas().deleteSelection(); }, {b}, {}},
        {"insert",
         {},
         [&] { canvas().insertControl(ControlType::Text, at(rf, 150, 60)); },
         {},
         {ControlRef{rf, footerCount}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DesignItem> items;
        for (const ControlRef& r : c.selectFirst)
            items.push_back(DesignItem::control(r));
        document().setSelection(items);
        c.edit();
        document().setSelection({DesignItem::sectionOf(SectionKind::PageFooter)}); // looked elsewhere
        designer.undoStack()->undo();
        if (!c.afterUndo.empty()) {
            EXPECT_EQ(document().selectedControls(), c.afterUndo);
        }
        document().setSelection({DesignItem::sectionOf(SectionKind::PageFooter)});
        designer.undoStack()->redo();
        if (!c.afterRedo.empty()) {
            EXPECT_EQ(document().selectedControls(), c.afterRedo);
        }
        designer.undoStack()->undo();
    }
    EXPECT_FALSE(designer.Dirty());
}

// A toolbox item dragged onto a band is put where it is dropped, as a click would; the grid and
// the space off the page take none.
TEST_F(DesignerFixture, ToolboxItemDroppedOnABandIsInsertedThere) {
    const SectionKind rf = SectionKind::ReportFooter;
    const auto count = designer.Design().reportFooter->controls.size();
    auto dropAt = [&](ControlType type, QPoint point) {
        const std::unique_ptr<QMimeData> data = toolMimeData(type);
        QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &move);
        QDropEvent drop(point, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&canvas(), &drop);
        return std::pair{move.isAccepted(), drop.isAccepted()};
    };
    EXPECT_EQ(dropAt(ControlType::Barcode, at(rf, 140.3, 30.4)), std::pair(true, true));
    const auto& controls = designer.Design().reportFooter->controls;
    ASSERT_EQ(controls.size(), count + 1);
    EXPECT_EQ(controls.back().type, ControlType::Barcode);
    EXPECT_EQ(boxOf(controls.back()).left, 140);
    EXPECT_EQ(boxOf(controls.back()).top, 30);
    EXPECT_EQ(document().selectedControls(), (std::vector<ControlRef>{{rf, static_cast<int>(count)}}));
    EXPECT_EQ(designer.undoStack()->count(), 1);
    const std::string before = text();
    EXPECT_FALSE(dropAt(ControlType::Text, canvas().columnRect(1).center().toPoint()).first);
    EXPECT_EQ(text(), before);
}

// What prints cut off is found by the layout as the design changes: the same findings as the
// print's warnings, marked on the canvas and named with their overflow in the warning bar; the
// design still saves.
TEST_F(DesignerFixture, WhatPrintsCutOffIsNamedWithItsOverflowAndStillSaves) {
    auto* bar = designer.findChild<QLabel*>("layoutFindings");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(canvas().cutOffs().empty());
    EXPECT_TRUE(bar->isHidden());
    struct Case {
        const char* name;
        std::function<void(ReportDefinition&)> edit;
        CutOff::Kind kind;
        std::optional<ControlRef> control;
        double overflowMm;
        const char* says; // in the bar
    };
    const ControlRef barcode{SectionKind::ReportHeader, 2}; // 20 mm wide, paper 210, margin 12
    const Case cases[] = {
        {"control past the paper's right edge",
         [&](ReportDefinition& d) { findControl(d, barcode)->left = 185.5; }, CutOff::Kind::ControlOffPage,
         barcode, 7.5, "7.5 mm"},
        {"grid past the printable width",
         [](ReportDefinition& d) { d.detailGrid->columns.front().width += 12.25; }, CutOff::Kind::GridTooWide,
         std::nullopt, 12.3, "12.3 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        designer.Edit(QString::fromUtf8(c.name), c.edit);
        QApplication::processEvents();
        ASSERT_EQ(canvas().cutOffs().size(), 1u);
        const DesignCutOff& cut = canvas().cutOffs().front();
        EXPECT_EQ(cut.kind, c.kind);
        EXPECT_EQ(cut.control, c.control);
        EXPECT_NEAR(cut.overflowMm, c.overflowMm, 0.051);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(bar->text().contains(c.says)) << bar->text().toStdString();
        // The print says the same.
        Report printed;
        printed.SetDefinition(designer.Design());
        printed.Generate(qtMeasurer());
        EXPECT_EQ(printed.Warnings().size(), 1u);
        // Saving still works and keeps it.
        designer.Post();
        const vx::test::TempDir dir;
        ASSERT_TRUE(report.SaveToFile(dir.file("cut.grf"))) << report.LastError();
        EXPECT_EQ(loadTemplateFile(dir.file("cut.grf")), designer.Design());
        if (const char* folder = std::getenv("VX_DESIGNER_SCREENSHOTS"))
            designer.grab().save(QString::fromStdString(std::string(folder) + "/cutoff-" +
                                                        std::to_string(&c - cases) + ".png"));
        designer.undoStack()->undo();
        QApplication::processEvents();
        EXPECT_TRUE(canvas().cutOffs().empty());
        EXPECT_TRUE(bar->isHidden());
    }
}

// Large text whose line is taller than its box rises above the box, and in print nothing cuts it
// off: the canvas shows it the same, ink for ink, even at the top of a band (where the band's own
// frame cut its top off).
TEST_F(DesignerFixture, LargeTextAtTheTopOfABandShowsWholeAsItPrints) {
    struct Case {
        double size, height; // points, the box's millimetres
    };
    for (const Case& c : {Case{14, 2.5}, Case{14, 7}, Case{20, 4}, Case{9, 2}}) {
        SCOPED_TRACE(testing::Message() << c.size << " pt in " << c.height << " mm");
        designer.Edit("big text", [&](ReportDefinition& d) {
            ControlDef text = newControl(ControlType::Text, 30, 0);
            text.text = "大字标题 Ågj";
            text.font.size = c.size;
            text.width = 80;
            text.height = c.height;
            d.reportHeader->controls = {text};
        });
        QApplication::processEvents();
        const QRectF box = canvas().controlRect({SectionKind::ReportHeader, 0});
        // The topmost row with ink in the box's columns, counted from the box's top, in pixels.
        auto firstInk = [](const QImage& image, int left, int right, int boxTop) {
            for (int y = std::max(0, boxTop - 30); y < image.height(); ++y)
                for (int x = left; x < right; ++x)
                    if (qGray(image.pixel(x, y)) < 110) return y - boxTop;
            return 10000;
        };
        const QImage onCanvas = canvas().grab().toImage();
        const int canvasInk = firstInk(onCanvas, int(box.left()) + 1, int(box.right()) - 1, int(box.top()));
        // The printed page at the canvas's scale: the report header lies at the top margin.
        Report printed;
        printed.SetDefinition(designer.Design());
        const auto document = printed.Generate(qtMeasurer());
        const double dpi = canvas().pxPerMm() * 25.4 * onCanvas.devicePixelRatio();
        const QImage onPaper = renderPage(*document, 0, dpi);
        const double s = dpi / 25.4;
        const Margins& m = designer.Design().page.margins;
        const int paperInk = firstInk(onPaper, int((m.left + 30) * s) + 1, int((m.left + 110) * s) - 1,
                                      int(std::lround(m.top * s)));
        ASSERT_LT(paperInk, 10000);
        EXPECT_NEAR(canvasInk, paperInk, 2);
        if (c.height == 2.5)
            if (const char* folder = std::getenv("VX_DESIGNER_SCREENSHOTS"))
                onCanvas.copy(box.adjusted(-40, -60, 60, 30).toRect())
                    .save(QString::fromStdString(std::string(folder) + "/large-text.png"));
    }
}

// A section flows around its sub-reports in print: a control beside a sub-report prints before it
// and pushes it (and what follows) down. The canvas draws and places the controls where they print:
// the tops on the canvas are the tops in the laid-out page.
TEST(DesignPicture, ControlsBesideASubReportAreWhereTheyPrint) {
    app();
    struct Case {
        const char* name;
        double besideTop;                 // a 7 mm box at x 110 beside the sub-report's 100 mm
        double subPrintsAt, bandHeightMm; // from the section's top
    };
    // The sub-report is 12 mm high at 10 mm; the section 40 mm; a box below it at 30 mm.
    const Case cases[] = {
        {"beside, level with its top", 10, 17, 47},
        {"beside, lower down", 15, 22, 52},
        {"above it", 2, 10, 40},
        {"below it", 22, 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportDefinition def;
        Section& header = def.reportHeader.emplace();
        header.height = 40;
        auto rect = [](double left, double top, double width, double height) {
            ControlDef r = newControl(ControlType::Rect, left, top);
            r.width = width;
            r.height = height;
            return r;
        };
        ControlDef sub = newControl(ControlType::SubReport, 0, 10);
        sub.width = 100;
        sub.height = 12;
        ReportDefinition& inner = *sub.subReport.emplace();
        inner.reportHeader.emplace().height = 12;
        inner.reportHeader->controls.push_back(rect(0, 0, 100, 12));
        header.controls = {sub, rect(110, c.besideTop, 50, 7), rect(0, 30, 20, 5)};

        DesignDocument document;
        document.reset(def);
        DesignCanvas canvas(document);
        const double s = canvas.pxPerMm();
        const double bandTop = canvas.bandRect(SectionKind::ReportHeader).top();
        auto canvasTop = [&](int index) {
            return (canvas.controlRect({SectionKind::ReportHeader, index}).top() - bandTop) / s;
        };
        EXPECT_NEAR(canvas.bandRect(SectionKind::ReportHeader).height() / s, c.bandHeightMm, 0.05);
        // A sub-report moved down is named, with how far.
        if (c.subPrintsAt > 10) {
            ASSERT_EQ(canvas.flowNotes().size(), 1u);
            EXPECT_EQ(canvas.flowNotes().front().subReport, (ControlRef{SectionKind::ReportHeader, 0}));
            EXPECT_NEAR(canvas.flowNotes().front().pushMm, c.subPrintsAt - 10, 0.01);
        } else {
            EXPECT_TRUE(canvas.flowNotes().empty());
        }

        Report printed;
        printed.SetDefinition(def);
        const auto laidOut = printed.Generate(qtMeasurer());
        // By left edge, from the section's top (the top margin); at x 0 the first, the sub-report's.
        std::map<Lu, Lu> printedTop;
        for (const PageItem& item : laidOut->page(0).items)
            if (const auto* r = std::get_if<RectItem>(&item); r && r->penWidth > 0)
                printedTop.emplace(r->x - toLu(def.page.margins.left), r->y - toLu(def.page.margins.top));
        ASSERT_EQ(printedTop.size(), 2u) << "the sub-report's frame and the box below it at x 0, one beside";
        EXPECT_NEAR(toMm(printedTop[0]), c.subPrintsAt, 0.01);
        EXPECT_NEAR(canvasTop(0), toMm(printedTop[0]), 0.05);         // the sub-report
        EXPECT_NEAR(canvasTop(1), toMm(printedTop[toLu(110)]), 0.05); // the box beside it
        // The box below the sub-report prints after it (the frame at x 0 is the sub-report's; the
        // box below shares its left edge, so it is the later of the two there).
        Lu below = 0;
        for (const PageItem& item : laidOut->page(0).items)
            if (const auto* r = std::get_if<RectItem>(&item); r && r->x == toLu(def.page.margins.left))
                below = std::max(below, r->y - toLu(def.page.margins.top));
        EXPECT_NEAR(canvasTop(2), toMm(below), 0.05);
        // Its picture draws the box where it is placed.
        bool drawn = false;
        for (const PageItem& item : pictureOfSection(def, SectionKind::ReportHeader, qtMeasurer()).page.items)
            if (const auto* r = std::get_if<RectItem>(&item); r && r->x == toLu(def.page.margins.left + 110))
                drawn = std::abs(toMm(r->y) - canvasTop(1)) < 0.05;
        EXPECT_TRUE(drawn);
        if (const char* folder = std::getenv("VX_DESIGNER_SCREENSHOTS"); folder && &c == cases) {
            ReportDesigner designer; // the whole window, with the findings bar
            designer.SetReport(&printed);
            designer.resize(1300, 600);
            designer.show();
            QApplication::processEvents();
            designer.grab().save(QString::fromStdString(std::string(folder) + "/beside-subreport.png"));
        }
    }
}

// The canvas draws each control as designed: a rule that hides a line when its field is empty (and
// the shrinking that follows) does not hide it there, and an expression shows itself rather than
// what it makes of the design's empty record.
TEST(DesignPicture, RulesAndExpressionsDoNotHideWhatIsDesigned) {
    test::qtApp();
    const ReportDefinition def = readTemplate(R"({"format": "vxprint-report", "version": 1,
        "reportHeader": {"height": 20, "shrinkEmptyLines": true, "controls": [
          {"type": "Text", "top": 2, "width": 60, "height": 5, "text": "备注：[#m_remark#]",
           "rules": [{"condition": "len(trim(m_remark)) = 0", "visible": false}]},
          {"type": "Field", "top": 8, "width": 60, "height": 5, "field": "price",
           "expression": "format(price, '#,##0.00') & '/' & unit"}]},
        "detailGrid": {"recordset": {"fields": [{"name": "m_remark"}, {"name": "price", "type": "Float"},
                                                {"name": "unit"}]}}})");
    std::map<std::string, double> tops;
    for (const PageItem& item : pictureOfSection(def, SectionKind::ReportHeader, qtMeasurer()).page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) tops[t->text] = toMm(t->y);
    ASSERT_TRUE(tops.count("备注：[m_remark]")) << "the line a rule hides when empty";
    ASSERT_TRUE(tops.count("[=format(price, '#,##0.00') & '/' & unit]"));
    EXPECT_GT(tops["[=format(price, '#,##0.00') & '/' & unit]"],
              tops["备注：[m_remark]"] + 5); // not moved up
}

} // namespace
} // namespace vx::report
