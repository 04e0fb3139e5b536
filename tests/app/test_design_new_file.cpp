// `--design=NEW.grf` on a file that is not there: the designer offers to create it, starts with
// New, and Save writes the new template; declined, nothing is written.
#include "app/design_window.h"

#include "report/designer/new_template_dialog.h"
#include "report/designer/report_designer.h"
#include "report/report.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace vx::app {
namespace {

// Runs `act` once a window of type W is up: the modal dialog, else a top-level window.
template <class W> void whenUp(std::function<void(W&)> act, int triesLeft = 500) {
    // Polls every 10 ms, checking at most 501 times. The active modal widget is preferred over
    // visible top-level windows; when nothing of type W turns up, the test fails and names the
    // class.
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        W* window = qobject_cast<W*>(QApplication::activeModalWidget());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!window && w->isVisible()) window = qobject_cast<W*>(w);
        if (window)
            act(*window);
        else if (triesLeft > 0)
            whenUp<W>(std::move(act), triesLeft - 1);
        else
            ADD_FAILURE() << "no " << W::staticMetaObject.className();
    });
}

TEST(DesignNewFile, AMissingTemplateIsOfferedAndMadeFromNew) {
    // Makes sure a QApplication exists before any widget is created.
    test::qtApp();
    test::TempDir dir;
    const std::string path = dir.file("送货单.grf");
    {
        // The scoped interaction answers message boxes from a queue and records what each box
        // showed. The first run declines.
        test::ScopedScriptedInteraction boxes;
        boxes->queueAnswer(platform::IdNo);
        // Declining makes RunDesignMode return 1 after showing one box that names the path, and
        // nothing is created on disk.
        EXPECT_EQ(RunDesignMode(path, std::nullopt), 1);
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].message,
                  "The template file " + path + " does not exist. Create a new template?");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    test::ScopedScriptedInteraction boxes;
    // The second run accepts. The nested whenUp calls then fill and accept the new-template
    // dialog, and afterwards save and close the design window.
    boxes->queueAnswer(platform::IdYes);
    whenUp<report::NewTemplateDialog>([](report::NewTemplateDialog& dialog) {
        // findData looks up the paper box entry whose data is the enum value as an int, so A5
        // landscape is selected however the entries are ordered.
        dialog.paperBox()->setCurrentIndex(dialog.paperBox()->findData(int(report::NewPaper::A5Landscape)));
        dialog.titleEdit()->setText(QStringLiteral("送货单"));
        dialog.accept();
        whenUp<DesignWindow>([](DesignWindow& window) {
            // A template that is new and unsaved counts as dirty; RunSaveCommand must clear that.
            EXPECT_TRUE(window.designer().Dirty()) << "nothing is on disk yet";
            window.designer().RunSaveCommand();
            EXPECT_FALSE(window.designer().Dirty());
            window.close();
        });
    });
    // The callbacks are scheduled before this call because it returns only after the window has
    // been closed. It then returns 0.
    EXPECT_EQ(RunDesignMode(path, std::nullopt), 0);
    report::Report saved;
    ASSERT_TRUE(saved.LoadFromFile(path)) << saved.LastError();
    EXPECT_EQ(saved.Definition().title, "送货单");
    // A5 in landscape gives 210 mm wide by 148 mm high.
    EXPECT_EQ(report::paperSizeMm(saved.Definition().page), (std::pair<double, double>{210, 148}));
    // The saved template has its detail grid turned on, which the test expects of a template made
    // from New.
    EXPECT_TRUE(saved.Definition().detailGrid);
}

} // namespace
} // namespace vx::app
