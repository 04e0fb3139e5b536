// A delivery note made from a blank page in the real windows (offscreen), as an office's IT person
// makes one: list → 新增 → the designer's New (A5 landscape, a title) → four header fields from the
// fields panel → five columns dragged onto the grid → a total on 金额 → "第N页 共M页" in the
// footer → save. Every user action goes through the widgets and is counted; the note printed for
// bill 1001 of the sample print service must show every header value, all 30 rows and the total.
//
// With VXPRINT_WALK_SHOTS=DIR the window is grabbed to DIR/NN-step.png after each step, for a
// person to look at.
#include "app/mode_design_form.h"
#include "designer/print_design_form.h"
#include "templates/select_print_mode_form.h"
#include "templates/template_list_panel.h"
#include "templates/template_manager.h"

#include "core/launch.h"
#include "net/net_test_session.h"
#include "print/print_job.h"
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/designer/design_workspace.h"
#include "report/designer/new_template_dialog.h"
#include "report/designer/report_designer.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/template_walk.h"
#include "support/when_modal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

namespace vx::templates {
namespace {

namespace fs = std::filesystem;

using test::whenModal;

// The user's actions on real widgets, counted. An action is what a person does once: a click, a
// double-click, a drag, a choice from an open list (its opening is one more), one run of typing.
// The time estimate gives each action 2.5 s (finding the target, pointing, clicking) and each typed
// character 0.6 s (Chinese through an input method).
class Actions {
  public:
    int count() const { return count_; }
    int typedCharacters() const { return chars_; }
    double seconds() const { return count_ * 2.5 + chars_ * 0.6; }
    const std::vector<std::string>& log() const { return log_; }

    void click(QWidget* widget, QPoint at = {}, Qt::KeyboardModifiers modifiers = {}) {
        note("click " + widget->objectName().toStdString());
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, at.isNull() ? widget->rect().center() : at);
        settle();
    }
    void doubleClick(QWidget* widget, QPoint at) {
        note("double-click");
        // The events a widget receives for a double-click, in their order.
        const QPointF global = widget->mapToGlobal(QPointF(at));
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        settle();
    }
    void trigger(QToolBar* bar, QAction* action) { click(bar->widgetForAction(action)); }
    // Typing through an input method, as Chinese is typed: the committed text arrives at once.
    void type(QWidget* widget, const QString& text) {
        note("type " + text.toStdString());
        chars_ += static_cast<int>(text.size());
        widget->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(widget, &commit);
        settle();
    }
    void pressEnter(QWidget* widget) {
        note("enter");
        QTest::keyClick(widget, Qt::Key_Return);
        settle();
    }
    // Opens the list (one action) and picks the item (another); `activated`, as a click on it.
    void choose(QComboBox* box, const QString& text) {
        note("open list");
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        note("choose " + text.toStdString());
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }
    // A drag from the fields panel onto the canvas: what the panel's own drag carries, dropped
    // through the canvas's drag and drop events.
    void drag(QTreeWidget* from, report::DesignCanvas* to, QPoint at) {
        note("drag");
        QModelIndexList indexes;
        for (QTreeWidgetItem* item : from->selectedItems())
            indexes << from->indexFromItem(item);
        std::unique_ptr<QMimeData> data(from->model()->mimeData(indexes));
        ASSERT_TRUE(data);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(to, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(to, &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(to, &drop);
        settle();
    }
    // The window's close box.
    void close(QWidget* window) {
        note("close");
        window->close();
        settle();
    }
    // Brings an item of a list into view, which costs a scroll only when it is out of view.
    void reveal(QTreeWidget* tree, QTreeWidgetItem* item) {
        if (!tree->viewport()->rect().contains(tree->visualItemRect(item))) {
            note("scroll");
            tree->scrollToItem(item);
            settle();
        }
    }

  private:
    void note(std::string what) {
        ++count_;
        log_.push_back(std::move(what));
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    int count_ = 0, chars_ = 0;
    std::vector<std::string> log_;
};

QTreeWidgetItem* paletteItem(QTreeWidget* tree, const QString& title) {
    for (int top = 0; top < tree->topLevelItemCount(); ++top)
        for (int i = 0; i < tree->topLevelItem(top)->childCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(top)->child(i);
            if (item->data(0, Qt::UserRole).toInt() == 2 && item->text(0) == title) return item;
        }
    return nullptr;
}

// The property editor's value widget of the row with this key.
template <class W> W* propertyEditorOf(report::PropertyEditor& editor, const QString& key) {
    QTableWidget* table = editor.table();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0) && table->item(row, 0)->data(Qt::UserRole).toString() == key)
            return qobject_cast<W*>(table->cellWidget(row, 1));
    return nullptr;
}

class QuickDesign : public test::TemplateWalk {
  protected:
    void SetUp() override {
        TemplateWalk::SetUp();
        if (const char* dir = std::getenv("VXPRINT_WALK_SHOTS")) shots_ = dir;
    }
    void shot(QWidget* window, const std::string& step) {
        if (shots_.empty()) return;
        fs::create_directories(shots_);
        char name[16];
        std::snprintf(name, sizeof name, "%02d-", ++shotNumber_);
        window->grab().save(QString::fromStdString(shots_ + "/" + name + step + ".png"));
    }

    std::string shots_;
    int shotNumber_ = 0;
};

TEST_F(QuickDesign, ADeliveryNoteFromABlankPageInSixtyActionsPrintsEveryValue) {
    const auto window = openTemplateList();
    ASSERT_TRUE(window);
    app::TModeDesignForm& form = *window;
    Actions user;
    report::ReportDefinition saved;

    whenModal<TSelectPrintModeForm>([&](TSelectPrintModeForm& dialog) {
        user.click(dialog.edtRptname);
        user.type(dialog.edtRptname, QStringLiteral("送货单"));
        EXPECT_EQ(dialog.lkpTemplate->key(), 1) << "a base is chosen already";
        whenModal<designer::TPrintDesignForm>([&](designer::TPrintDesignForm& window) {
            window.resize(1400, 900);
            report::ReportDesigner& designer = *window.grdDesign();
            report::DesignWorkspace& workspace = designer.workspace();
            report::DesignCanvas& canvas = workspace.canvas();
            report::DesignDocument& document = designer.document();
            shot(&window, "designer-opened");

            // New: A5 landscape, titled.
            whenModal<report::NewTemplateDialog>([&](report::NewTemplateDialog& dialog) {
                user.choose(dialog.paperBox(), dialog.tr("A5 landscape"));
                user.click(dialog.titleEdit());
                user.type(dialog.titleEdit(), QStringLiteral("送货单"));
                shot(&dialog, "new-dialog");
                user.click(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
            });
            user.trigger(designer.toolBar(), designer.action(report::ReportDesigner::Command::New));
            shot(&window, "blank-a5-landscape");

            // The header block: four fields double-clicked in the fields panel, two to a line.
            QTabWidget* sideTabs =
                qobject_cast<QTabWidget*>(workspace.fieldsPanel().parentWidget()->parentWidget());
            ASSERT_TRUE(sideTabs);
            user.click(sideTabs->tabBar(),
                       sideTabs->tabBar()->tabRect(sideTabs->indexOf(&workspace.fieldsPanel())).center());
            QTreeWidget* fields = workspace.fieldsPanel().tree();
            for (const char* title : {"订单号", "订单日期", "客户名称", "联系人"}) {
                QTreeWidgetItem* item = paletteItem(fields, QString::fromUtf8(title));
                ASSERT_TRUE(item) << title;
                user.reveal(fields, item);
                const std::size_t before = document.definition().reportHeader->controls.size();
                user.doubleClick(fields->viewport(), fields->visualItemRect(item).center());
                EXPECT_EQ(document.definition().reportHeader->controls.size(), before + 2) << title;
            }
            shot(&window, "header-fields");

            // The grid: five fields selected in the panel and dragged onto it together.
            bool first = true;
            for (const char* title : {"序号", "物料名称", "规格型号", "数量", "金额"}) {
                QTreeWidgetItem* item = paletteItem(fields, QString::fromUtf8(title));
                ASSERT_TRUE(item) << title;
                user.reveal(fields, item);
                user.click(fields->viewport(), fields->visualItemRect(item).center(),
                           first ? Qt::NoModifier : Qt::ControlModifier);
                first = false;
            }
            user.drag(fields, &canvas, canvas.gridRect().center().toPoint());
            shot(&window, "grid-columns");

            // The total on 金额, and its money format: the column chosen, two rows of its properties.
            user.click(&canvas, canvas.columnRect(4).center().toPoint());
            report::PropertyEditor& properties = workspace.propertyEditor();
            auto* total = propertyEditorOf<QComboBox>(properties, "total.aggregate");
            ASSERT_TRUE(total);
            user.choose(total, QStringLiteral("Sum"));
            auto* format = propertyEditorOf<QComboBox>(properties, "content.format");
            ASSERT_TRUE(format);
            user.choose(format, QStringLiteral("#,##0.00"));
            shot(&window, "total-on-amount");

            // "第N页 共M页" at the right of the footer.
            auto* toolbox = workspace.findChild<QToolBar*>("toolbox");
            ASSERT_TRUE(toolbox);
            user.trigger(toolbox, toolbox->findChild<QAction*>("pageOfPages"));
            const QRectF footer = canvas.bandRect(report::SectionKind::PageFooter);
            user.click(&canvas, QPoint(int(footer.right() - 4), int(footer.top() + 2)));
            shot(&window, "footer-page-of-pages");

            saved = document.definition();
            boxes_->queueAnswer(platform::IdYes); // 是否保存打印设计？
            user.trigger(designer.toolBar(), designer.action(report::ReportDesigner::Command::Save));
            user.close(&window); // nothing is left unsaved: no question
        });
        user.click(dialog.okBtn);
    });
    user.click(form.templateListPanel()->addBtn);

    std::string steps;
    for (const std::string& step : user.log())
        steps += step + "\n";
    std::printf("walk-through: %d actions, %d characters typed, about %.0f s of input\n", user.count(),
                user.typedCharacters(), user.seconds());
    EXPECT_LE(user.count(), 60) << steps;
    EXPECT_LE(user.seconds(), 300) << steps;

    // What was built, before it is printed.
    ASSERT_TRUE(saved.detailGrid);
    EXPECT_EQ(paperSizeMm(saved.page), (std::pair<double, double>{210, 148}));
    std::vector<std::string> titles;
    for (const report::Column& column : saved.detailGrid->columns)
        titles.push_back(column.title.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"序号", "物料名称", "规格型号", "数量", "金额"}));
    EXPECT_TRUE(saved.detailGrid->reportTotals) << "the column's total brought the total row";
    EXPECT_EQ(shown(), (std::vector<std::string>{"[询问] 是否保存打印设计？", "[提示] 上传成功"}));
    ASSERT_NE(form.templateManager().Listing().find("103\t1\t2012\t送货单"), std::string::npos)
        << form.templateManager().Listing();

    // The printout: every header value, all 30 rows, the total, the page numbers.
    const std::string text = printed(103, "delivery.pdf", true);
    for (const char* value : {"送货单", "SO-2026-1001", "2026-03-16", "苏州恒远自动化设备有限公司", "陈建国",
                              "订单号：", "客户名称：", "合计", "259,831.80", "79,500.00", "第1页 共"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    // Each detail row's line starts with its 序号 and goods name.
    const std::regex row(R"((^|\n)\s*(\d+)\s+\S+)");
    std::set<int> rows;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        rows.insert(std::stoi((*it)[2]));
    for (int n = 1; n <= 30; ++n)
        EXPECT_TRUE(rows.count(n)) << "row " << n << "\n" << text;
    EXPECT_EQ(logText().find("has no value for the template's fields"), std::string::npos)
        << "every field the note names is in the data";
}

} // namespace
} // namespace vx::templates
