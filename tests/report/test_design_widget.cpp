// The designer's edits (as saved template text, and undone to the identical text) and its canvas
// driven by mouse and keys, offscreen.
#include "platform/interaction.h"
#include "report/design_canvas.h"
#include "report/design_panels.h"
#include "report/design_workspace.h"
#include "report/print_viewer.h"
#include "report/qt_measurer.h"
#include "report/report.h"
#include "report/report_designer.h"
#include "report/template_file.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    QPoint center(ControlRef ref) { return canvas().controlRect(ref).center().toPoint(); }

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
    ASSERT_EQ(canvas().selectedControls(), std::vector<ControlRef>{title});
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

    // Arrow keys: 0.1 mm, 1 mm with Shift.
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(findControl(designer.Design(), title)->left, 3.1);
    EXPECT_DOUBLE_EQ(findControl(designer.Design(), title)->top, 13);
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
    EXPECT_EQ(canvas().selection(), std::vector<DesignItem>{DesignItem::column(1)});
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
    EXPECT_EQ(canvas().selectedControls(), (std::vector<ControlRef>{{SectionKind::ReportHeader, 24}}));
    ASSERT_EQ(canvas().selectedControls().size(), 1u);
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_EQ(designer.Design().reportHeader->controls.size(), 24u);
    designer.action(ReportDesigner::Command::Undo)->trigger();
    EXPECT_EQ(designer.Design().reportHeader->controls.size(), 25u);
    designer.action(ReportDesigner::Command::Redo)->trigger();
    EXPECT_EQ(designer.Design().reportHeader->controls.size(), 24u);
    designer.undoStack()->setIndex(0);
    EXPECT_FALSE(designer.Dirty());
}

TEST_F(DesignerFixture, PropertyEditorSetsTheSelectionsCommonProperty) {
    const ControlRef a{SectionKind::ReportHeader, 4}, b{SectionKind::ReportHeader, 6};
    canvas().setSelection({DesignItem::control(a), DesignItem::control(b)});
    QApplication::processEvents();
    designer.workspace().propertyEditor().setValue("font.bold", true);
    EXPECT_EQ(findControl(designer.Design(), a)->font.bold, true);
    EXPECT_EQ(findControl(designer.Design(), b)->font.bold, true);
    EXPECT_EQ(designer.undoStack()->count(), 1);
    // The rows are the description's: a Text and a Field share no "field" row.
    canvas().setSelection({DesignItem::control(a), DesignItem::control({SectionKind::ReportHeader, 5})});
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
            designer.workspace().canvas().setSelection({DesignItem::control({SectionKind::PageHeader, 0})});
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

} // namespace
} // namespace vx::report
