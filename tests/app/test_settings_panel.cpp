// The settings panel with a faked machine: the checks it shows, and a screenshot to look at.
#include "app/mode_design_form.h"
#include "app/settings_panel.h"
#include "core/data_folder.h"
#include "core/ini_values.h"
#include "core/process_config.h"
#include "core/trusted_hosts.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace vx::app;

namespace {
// Nine checks come out of these facts, two of them failing: the handler entry names another
// program's desktop file and command, and the Templates folder carries false where the data folder
// carries true, which the panel reports as not writable.
DoctorFacts machineWithTwoFaults() {
    DoctorFacts f;
    f.programPath = "/usr/bin/vxprint";
    f.handler = {true, "other-print.desktop", "/usr/bin/other-print %u"};
    f.cups = {"/run/cups/cups.sock", true, {"Office"}, "Office"};
    f.font = {"WenQuanYi Micro Hei", true};
    f.folders = {{DoctorFacts::FolderRole::DataAndLog, "/home/u/.local/state/vxprint/", true, ""},
                 {DoctorFacts::FolderRole::Templates, "/home/u/.cache/vxprint/temp/", false, ""}};
    f.key = {"system.ini", 32};
    f.settings = {"/home/u/.config/vxprint/system.ini", true, true, {{"showprintview", "true"}}};
    f.trustedHosts = {{"print.example.com:8080", "/etc/vxprint/system.ini"}};
    return f;
}

// The text of the labels on screen.
QString allLabelText(const QWidget& w) {
    QString text;
    // Only visible labels count, each ending in a newline, so text on hidden widgets cannot
    // satisfy an expectation.
    for (const QLabel* label : w.findChildren<QLabel*>())
        if (label->isVisible()) text += label->text() + "\n";
    return text;
}
} // namespace

// The application object and a temporary data folder come first; the panel's "Data folder:" line
// is expected to show that folder's path with a trailing slash.
TEST(SettingsPanel, ShowsTheChecksVersionAndDataFolder) {
    vx::test::qtApp();
    vx::test::TempDir dir;
    vx::SetDataPaths(vx::DataPathsIn(dir.path()));
    // The gatherer counts its own calls, so the test can tell how often the panel collects the
    // machine's facts.
    int gathered = 0;
    SettingsPanel panel(nullptr, [&] {
        ++gathered;
        return machineWithTwoFaults();
    });
    panel.resize(SettingsPanel::kWidth, SettingsPanel::kHeight);
    panel.show();
    QApplication::processEvents(); // the first show gathers once, after painting
    QApplication::processEvents();
    // One gathering after both rounds of events: showing the panel collects the facts once, not on
    // every event.
    EXPECT_EQ(gathered, 1);
    // Nine checks, and the seven ✓ plus two ✗ counted below add up to the same nine.
    ASSERT_EQ(panel.checks().size(), 9u);
    EXPECT_FALSE(panel.checks()[0].passed);

    const QString text = allLabelText(panel);
    // The version macro is pasted onto "VXPrint " as adjacent literals, so the heading must carry
    // exactly that version.
    EXPECT_TRUE(text.contains(QStringLiteral("VXPrint " VXPRINT_VERSION))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Data folder: ") + QString::fromStdString(dir.path()) + "/"));
    // The failing handler check quotes the desktop file and the command it runs, and its fix line
    // points at Register.
    EXPECT_TRUE(text.contains(QStringLiteral("other-print.desktop runs /usr/bin/other-print")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fix: Click Register in the settings panel")));
    EXPECT_TRUE(text.contains(QStringLiteral("/home/u/.cache/vxprint/temp/ is not writable")));
    EXPECT_EQ(text.count(QStringLiteral("✗")), 2);
    EXPECT_EQ(text.count(QStringLiteral("✓")), 7);
    EXPECT_TRUE(text.contains(QStringLiteral("print.example.com:8080 (/etc/vxprint/system.ini)")));
    EXPECT_EQ(panel.registerButton()->text(), QStringLiteral("Register"));
    EXPECT_EQ(panel.helpButton()->text(), QStringLiteral("Help"));
    EXPECT_EQ(panel.previewCheckBox()->text(), QStringLiteral("Preview before print"));
    EXPECT_EQ(panel.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(panel.openFolderButton()->text(), QStringLiteral("Open folder"));

    // Checked again (after Register): the lines are replaced, not added.
    panel.refreshChecks();
    // refreshChecks gathers at once, without waiting for events: the count is 2 right after the
    // call, and the ✗ count staying at 2 rather than 4 shows the old lines were removed.
    EXPECT_EQ(gathered, 2);
    EXPECT_EQ(allLabelText(panel).count(QStringLiteral("✗")), 2);

    // The screenshots folder is made first, since saving the grabbed image does not create missing
    // folders.
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(panel.grab().save(VX_BINARY_DIR "/screenshots/settings-panel.png"));
}

// The user's list of trusted print services: shown, edited, stored tidied, and checked again.
TEST(SettingsPanel, EditsTheUsersTrustedPrintServices) {
    vx::test::qtApp();
    vx::test::TempDir dir;
    vx::SetDataPaths(vx::DataPathsIn(dir.path()));
    // A stored list is written before the panel exists, so the edit field must show it as soon as
    // the panel is built.
    vx::WriteIniString("VXPRINT", "trusted_hosts", "a.example");
    int gathered = 0;
    SettingsPanel panel(nullptr, [&] {
        ++gathered;
        return machineWithTwoFaults();
    });
    QLineEdit* edit = panel.trustedHostsEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("a.example"));
    // Untidy input: spaces around entries, an empty entry between two commas, a bracketed IPv6
    // address with a port, and a host in upper case with a * port.
    edit->setText(QStringLiteral(" a.example , [::1]:8080,, B.example:* "));
    emit edit->editingFinished();
    // Stored tidied: spaces trimmed and the empty entry dropped, while order and upper case are
    // kept; the field then shows the stored form.
    EXPECT_EQ(vx::ReadIniString("VXPRINT", "trusted_hosts", ""), "a.example,[::1]:8080,B.example:*");
    EXPECT_EQ(edit->text(), QStringLiteral("a.example,[::1]:8080,B.example:*"));
    // none.ini is never created, so the match must come from the user's list just stored; it
    // ignores case, and :* accepts port 81.
    EXPECT_TRUE(vx::IsOnTrustedList(vx::ReadTrustedHosts(dir.file("none.ini")), "b.EXAMPLE:81"));
    // The one real change caused exactly one gathering of the checks.
    EXPECT_EQ(gathered, 1);
    emit edit->editingFinished(); // nothing changed: nothing written, nothing checked
    EXPECT_EQ(gathered, 1);
    // Clearing the data paths keeps later tests from using this test's temporary folder.
    vx::SetDataPaths({});
}

// The window builds the panel of its mode only (a print job none), and the settings panel starts
// with the stored preview choice.
TEST(MainWindow, BuildsOnlyThePanelOfItsMode) {
    vx::test::qtApp();
    vx::test::TempDir dir;
    vx::SetDataPaths(vx::DataPathsIn(dir.path()));
    // With showprintview stored as true and loaded into the process config, the settings panel's
    // preview box must start checked.
    vx::WriteIniString("VXPRINT", "showprintview", "true");
    vx::SetProcessConfig(vx::LoadProcessConfig()); // as start-up does
    struct Case {
        const char* optype;
        bool settings, templateList;
    };
    // optype 1 builds neither panel, 2 only the template list, 3 only the settings panel.
    for (const Case& c : {Case{"1", false, false}, Case{"2", false, true}, Case{"3", true, false}}) {
        SCOPED_TRACE(c.optype);
        CommandLine commandLine;
        commandLine.launchUrl = std::string("ZEVIdadudODADudadAzu:optype=") + c.optype;
        TModeDesignForm form(commandLine);
        EXPECT_EQ(form.templateListPanel() != nullptr, c.templateList);
        // The preview check box stands for the settings panel: it is expected only in the settings
        // case.
        const auto* preview = form.findChild<QCheckBox*>();
        ASSERT_EQ(preview != nullptr, c.settings);
        if (!c.settings) continue;
        EXPECT_TRUE(preview->isChecked());
        // In the settings mode FormShow returns false, with the settings showing and the template
        // list not.
        EXPECT_FALSE(form.FormShow()) << "the settings wait for the user";
        EXPECT_TRUE(form.settingsShown());
        EXPECT_FALSE(form.templateListShown());
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(VX_BINARY_DIR "/screenshots/main-window-settings.png"));
    }
    // The process config is reset so the stored preview choice does not reach later tests.
    vx::SetProcessConfig({});
}

// Each printer's offset: shown for the printer chosen, stored when edited; nothing to edit without
// a printer.
TEST(SettingsPanel, EditsEachPrintersOffset) {
    vx::test::qtApp();
    vx::test::TempDir dir;
    vx::SetDataPaths(vx::DataPathsIn(dir.path()));
    // Forms has x 0, y 2 and scale 0.99 stored as comma-separated values; Office has nothing
    // stored.
    vx::WriteIniString("PrinterOffsets", "Forms", "0,2,0.99");
    SettingsPanel panel(nullptr, machineWithTwoFaults);
    // With no printers the calibrate button and the offset boxes are disabled.
    panel.showPrinters({});
    EXPECT_FALSE(panel.calibrateButton()->isEnabled());
    EXPECT_FALSE(panel.offsetXBox()->isEnabled());
    // The first printer, Forms, is chosen, and its stored y 2 and scale 0.99 fill the boxes.
    panel.showPrinters({"Forms", "Office"});
    EXPECT_TRUE(panel.calibrateButton()->isEnabled());
    EXPECT_EQ(panel.offsetPrinterBox()->currentText(), QStringLiteral("Forms"));
    EXPECT_DOUBLE_EQ(panel.offsetYBox()->value(), 2);
    EXPECT_DOUBLE_EQ(panel.offsetScaleBox()->value(), 0.99);
    // Office has nothing stored, so the boxes fall back to 0 and scale 1.
    panel.offsetPrinterBox()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(panel.offsetYBox()->value(), 0);
    EXPECT_DOUBLE_EQ(panel.offsetScaleBox()->value(), 1);
    // Storing happens on editingFinished: after x 1.5 and y -0.7 the Office entry holds
    // "1.5,-0.7", with no third field for the scale 1, and Forms stays untouched.
    panel.offsetXBox()->setValue(1.5);
    panel.offsetYBox()->setValue(-0.7);
    emit panel.offsetYBox()->editingFinished();
    EXPECT_EQ(vx::ReadIniString("PrinterOffsets", "Office", ""), "1.5,-0.7");
    EXPECT_EQ(vx::ReadIniString("PrinterOffsets", "Forms", ""), "0,2,0.99");
    // Going back to Forms reloads its stored values rather than keeping Office's 1.5 and -0.7.
    panel.offsetPrinterBox()->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(panel.offsetXBox()->value(), 0);
    EXPECT_DOUBLE_EQ(panel.offsetYBox()->value(), 2);

    // Office is chosen again so the screenshot shows the edited values.
    panel.offsetPrinterBox()->setCurrentIndex(1);
    panel.resize(SettingsPanel::kWidth, SettingsPanel::kHeight);
    panel.show();
    QApplication::processEvents();
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(panel.grab().save(VX_BINARY_DIR "/screenshots/settings-panel-offsets.png"));
    vx::SetDataPaths({});
}
