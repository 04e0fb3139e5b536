// The language of our texts: which translation a desktop gets, that every text in src/ has its
// Chinese, and that the program and Qt's dialogs speak it.
#include "app/design_window.h"
#include "app/settings_panel.h"
#include "app/ui_language.h"
#include "core/data_folder.h"
#include "core/trusted_hosts.h"
#include "report/designer/band_pictures.h"
#include "report/designer/design_properties.h"
#include "report/designer/report_designer.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

using namespace vx::app;
using namespace vx::test;

// TranslationFor reads the environment only through the given function, so each case supplies its
// own variables without touching the process's.
TEST(UiLanguage, TheDesktopsLocaleChoosesTheTranslation) {
    const struct {
        std::map<std::string, std::string> env;
        std::string expected;
    } cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
        {{{"LANG", "zh_SG.UTF-8"}}, "zh_CN"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh_CN"}, // the one Chinese translation there is
        {{{"LANG", "zh_HK.UTF-8"}}, "zh_CN"},
        {{{"LANG", "zh"}}, "zh_CN"},
        {{{"LANG", "en_US.UTF-8"}}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, ""},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "C.UTF-8"}}, ""},
        {{{"LANG", "POSIX"}}, ""},
        {{}, ""},
        {{{"LANG", ""}}, ""},
        // LC_ALL, then LC_MESSAGES, then LANG
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, ""},
        {{{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "zh_CN"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "C"}}, "zh_CN"},
        {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, ""},
        // LANGUAGE's first entry says the language, except in the C locale
        {{{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, "zh_CN"},
        {{{"LANGUAGE", "en:zh_CN"}, {"LANG", "zh_CN.UTF-8"}}, ""},
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "C.UTF-8"}}, ""},
        {{{"LANGUAGE", ""}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
    };
    for (const auto& c : cases) {
        // The label lists the case's variables for the failure message, sorted by name as the map
        // yields them.
        std::string label;
        for (const auto& [name, value] : c.env)
            label += name + "=" + value + " ";
        // Unset names give nullptr while a set but empty one gives an empty string, so cases such
        // as LANG="" and LC_ALL="" test the difference.
        const std::string chosen = TranslationFor([&](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(chosen, c.expected) << label;
    }
}

namespace {

// A message is identified by context, source and comment; finished and translation describe its
// translation in the file read, and where its first recorded location.
struct Message {
    std::string context, source, comment;
    bool finished = false;
    std::string translation;
    std::string where; // file:line of its first use
};

// The messages of a Qt Linguist file.
std::vector<Message> readTs(const std::string& path) {
    QFile tsFile(QString::fromStdString(path));
    if (!tsFile.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path);
    QXmlStreamReader xml(&tsFile);
    std::vector<Message> messages;
    std::string context;
    Message m;
    QString text;
    // inTranslation gathers the characters of a plain translation, current records whether its
    // type attribute was empty, and allForms whether every plural form so far had text.
    bool inTranslation = false, current = false, allForms = true;
    // One pass over the XML: each message element starts a fresh Message under the last context
    // name seen, and its end tag appends it.
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("name")) {
                context = xml.readElementText().toStdString();
            } else if (name == QLatin1String("message")) {
                m = Message{context, {}, {}, false, {}, {}};
            } else if (name == QLatin1String("source")) {
                m.source = xml.readElementText().toStdString();
            } else if (name == QLatin1String("comment")) {
                m.comment = xml.readElementText().toStdString();
            } else if (name == QLatin1String("location") && m.where.empty()) {
                // lupdate names the file relative to the .ts; the report names it from the top.
                const QString file =
                    QFileInfo(tsFile.fileName())
                        .dir()
                        .absoluteFilePath(xml.attributes().value(QLatin1String("filename")).toString());
                m.where = QDir(QStringLiteral(VX_SOURCE_DIR))
                              .relativeFilePath(QDir::cleanPath(file))
                              .toStdString() +
                          ":" + xml.attributes().value(QLatin1String("line")).toString().toStdString();
            } else if (name == QLatin1String("translation")) {
                // Finished: neither "unfinished" nor "vanished" nor "obsolete".
                current = xml.attributes().value(QLatin1String("type")).isEmpty();
                // Reset for each translation so one message's text or empty plural form cannot
                // leak into the next.
                inTranslation = true;
                allForms = true;
                text.clear();
            } else if (name == QLatin1String("numerusform")) {
                // readElementText consumes a plural form's characters, so they are added here once
                // and not again by the characters branch; one empty form makes the whole
                // translation unfinished.
                const QString form = xml.readElementText();
                allForms = allForms && !form.isEmpty();
                text += form;
            }
        } else if (xml.isCharacters() && inTranslation) {
            text += xml.text();
        } else if (xml.isEndElement() && name == QLatin1String("translation")) {
            inTranslation = false;
            // Example: a translation marked type="unfinished" with text 打印 keeps its text but is
            // not finished; a plain translation of only spaces is not finished either.
            m.translation = text.toStdString();
            m.finished = current && allForms && !text.trimmed().isEmpty();
        } else if (xml.isEndElement() && name == QLatin1String("message")) {
            messages.push_back(m);
        }
    }
    // A malformed file throws rather than returning the messages read so far.
    if (xml.hasError()) throw std::runtime_error(path + ": " + xml.errorString().toStdString());
    return messages;
}

std::set<QString> placeholdersOf(const std::string& text) {
    std::set<QString> found;
    // Collects %1, %2 and the like, and %n, as a set, so order and repeats do not matter: "%1 of
    // %n" and "%n: %1 %1" both give {%1, %n}.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    for (const auto& match : placeholder.globalMatch(QString::fromStdString(text)))
        found.insert(match.captured());
    return found;
}

} // namespace

// Every text that src/ hands to tr() (lupdate's scan, as the maintainers' refresh runs it) has a
// finished Chinese translation in the repository, keeping the text's placeholders.
TEST(UiLanguage, EveryTextInSrcHasAFinishedChineseTranslation) {
    TempDir dir;
    const std::string fresh = dir.file("fresh.ts");
    // lupdate scans src/ into a fresh file in a temporary folder, leaving the repository's
    // translation file untouched; -no-obsolete keeps only texts in use.
    const auto scan = runProcess({VX_LUPDATE, "-silent", "-locations", "absolute", "-no-obsolete",
                                  VX_SOURCE_DIR "/src", "-ts", fresh});
    ASSERT_EQ(scan.exitCode, 0) << scan.out << scan.err;

    // Keyed by context, source and comment, so the same source in another context or with another
    // comment needs its own entry.
    std::map<std::tuple<std::string, std::string, std::string>, Message> repository;
    for (auto& m : readTs(VX_SOURCE_DIR "/translations/vxprint_zh_CN.ts"))
        repository[{m.context, m.source, m.comment}] = std::move(m);

    const auto used = readTs(fresh);
    // A guard against a scan that found almost nothing, which would let every text pass.
    EXPECT_GT(used.size(), 50u) << "lupdate found too few texts in src/";
    std::string missing;
    // Each text is checked in turn for being absent from the repository, unfinished there, or
    // translated with other placeholders; the first that applies is reported.
    for (const auto& m : used) {
        const auto found = repository.find({m.context, m.source, m.comment});
        const std::string where = m.where + ": [" + m.context + "] \"" + m.source + "\"";
        if (found == repository.end())
            missing += where + ": not in translations/vxprint_zh_CN.ts\n";
        else if (!found->second.finished)
            missing += where + ": its Chinese translation is unfinished\n";
        else if (placeholdersOf(found->second.translation) != placeholdersOf(m.source))
            missing +=
                where + ": the translation \"" + found->second.translation + "\" has other placeholders\n";
    }
    // All problems are gathered into one failure, each line starting with file:line and context,
    // so one run lists every text to add.
    if (!missing.empty())
        ADD_FAILURE() << "Texts without a finished Chinese translation (docs/translations.md says how to "
                         "add them):\n"
                      << missing;
}

namespace {
// Installs the translations for `lang` as the program does at start; removes them again after.
struct TranslationsFor {
    explicit TranslationsFor(const char* lang) {
        // All four locale variables are saved and cleared before LANG alone is set, so only lang
        // decides, whatever the test machine's environment.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
        // chosen is what InstallTranslations returns; the cases expect it empty for the C locale.
        chosen = InstallTranslations();
    }
    ~TranslationsFor() {
        // Every QTranslator child of the application is removed and deleted, so the next case
        // starts with no translation installed.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        for (const auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::string chosen;
};

// The Yes button's text comes from Qt's own translations, so it tells whether those were installed
// too.
QString yesButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}
} // namespace

// A machine with one fault, for the settings panel's pictures.
DoctorFacts machineWithoutCups() {
    // Only the print system fails here: no connection and no printers, while the handler points at
    // the program itself and both folders are marked true.
    DoctorFacts f;
    f.programPath = "/usr/bin/vxprint";
    f.handler = {true, "vxprint-url-handler.desktop", "/usr/bin/vxprint %u"};
    f.cups = {"/run/cups/cups.sock", false, {}, ""};
    f.font = {"WenQuanYi Micro Hei", true};
    f.folders = {{DoctorFacts::FolderRole::DataAndLog, "/home/u/.local/state/vxprint/", true, ""},
                 {DoctorFacts::FolderRole::Templates, "/home/u/.cache/vxprint/temp/", true, ""}};
    f.key = {"system.ini", 32};
    f.settings = {"/home/u/.config/vxprint/system.ini", true, true, {{"showprintview", "true"}}};
    f.trustedHosts = {{"print.example.com:8080", "/etc/vxprint/system.ini"}};
    return f;
}

// Our texts and Qt's own dialogs and buttons in Chinese on a Chinese desktop, in English elsewhere;
// the system's own captions the same in both. Pictures of the settings panel and the print dialog
// in each language go to screenshots/ for a person to look at.
TEST(UiLanguage, WindowsSpeakTheDesktopsLanguage) {
    qtApp();
    TempDir dir;
    vx::SetDataPaths(vx::DataPathsIn(dir.path()));
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    const struct {
        const char* lang;
        std::string chosen;
        QString openFolder, printerCheck, yes, printDialog;
        std::string trustSource; // a text of a library without Qt
    } cases[] = {
        {"zh_CN.UTF-8", "zh_CN", QStringLiteral("打开文件夹"), QStringLiteral("打印系统"),
         QStringLiteral("是(&Y)"), QStringLiteral("打印"), "环境变量 VXPRINT_TRUSTED_HOSTS"},
        {"C", "", QStringLiteral("Open folder"), QStringLiteral("Print system"), QStringLiteral("&Yes"),
         QStringLiteral("Print"), "environment variable VXPRINT_TRUSTED_HOSTS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // The translations live only while this object does; each case installs its own.
        TranslationsFor language(c.lang);
        EXPECT_EQ(language.chosen, c.chosen);
        // Screenshots are named by the chosen translation, with "en" when none is chosen.
        const std::string suffix = c.chosen.empty() ? "en" : c.chosen;

        SettingsPanel panel(nullptr, machineWithoutCups);
        panel.resize(SettingsPanel::kWidth, SettingsPanel::kHeight);
        // Checks are gathered directly, so the panel shows them without waiting for its first
        // show.
        panel.refreshChecks();
        panel.show();
        QApplication::processEvents();
        EXPECT_EQ(panel.openFolderButton()->text(), c.openFolder);
        // The second check's name is the print system's, translated with the rest of the panel's
        // texts.
        EXPECT_EQ(QString::fromStdString(panel.checks().at(1).name), c.printerCheck);
        // Register, the preview box and OK are expected in English in both cases.
        EXPECT_EQ(panel.registerButton()->text(), QStringLiteral("Register"));
        EXPECT_EQ(panel.previewCheckBox()->text(), QStringLiteral("Preview before print"));
        EXPECT_EQ(panel.okButton()->text(), QStringLiteral("OK"));
        EXPECT_TRUE(panel.grab().save(
            QString::fromStdString(VX_BINARY_DIR "/screenshots/settings-panel-" + suffix + ".png")));

        EXPECT_EQ(yesButtonText(), c.yes);
        // TrustSourceName lives in a library without Qt, yet its text follows the installed
        // language.
        EXPECT_EQ(vx::TrustSourceName(vx::TrustSource::Environment), c.trustSource);
        QPrinter printer;
        QPrintDialog print(&printer);
        print.show();
        QApplication::processEvents();
        EXPECT_EQ(print.windowTitle(), c.printDialog);
        EXPECT_TRUE(print.grab().save(
            QString::fromStdString(VX_BINARY_DIR "/screenshots/print-dialog-" + suffix + ".png")));
        // Rejecting closes the print dialog so no window stays open into the next case.
        print.reject();
    }
    vx::SetDataPaths({});
}

// The designer on a Chinese desktop and in the C locale: its commands, the property editor's names
// (kept in a library without Qt), the band pictures' placeholders and the sections' captions in the
// desktop's language; the window's own caption "打印设计" in both. Pictures of the whole window go
// to screenshots/.
TEST(UiLanguage, DesignerSpeaksTheDesktopsLanguage) {
    qtApp();
    TempDir dir;
    const std::string path = dir.file("sales_order.grf");
    // The sample is copied into the temporary folder so the designer works on a copy, never on the
    // repository's file.
    std::filesystem::copy_file(VX_SOURCE_DIR "/samples/templates/sales_order.grf", path);
    std::filesystem::create_directories(VX_BINARY_DIR "/screenshots");
    const struct {
        const char* lang;
        std::string chosen;
        QString cut, bringToFront, barcodeType, pageHeader;
        std::string pageNumber;
    } cases[] = {
        {"zh_CN.UTF-8", "zh_CN", QStringLiteral("剪切"), QStringLiteral("置于顶层"),
         QStringLiteral("条码类型"), QStringLiteral("页眉"), "[页号]"},
        {"C", "", QStringLiteral("Cut"), QStringLiteral("Bring to front"), QStringLiteral("Barcode type"),
         QStringLiteral("Page header"), "[Page number]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        TranslationsFor language(c.lang);
        EXPECT_EQ(language.chosen, c.chosen);
        DesignWindow window(path, std::nullopt);
        window.resize(1280, 860);
        window.show();
        QApplication::processEvents();
        // The caption ends with the same Chinese name in both languages.
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" - 打印设计")))
            << window.windowTitle().toStdString();
        QStringList actions;
        // Every action of the window is listed, so a command counts wherever it is placed.
        for (const QAction* a : window.findChildren<QAction*>())
            actions << a->text();
        EXPECT_TRUE(actions.contains(c.cut)) << actions.join(' ').toStdString();
        EXPECT_TRUE(actions.contains(c.bringToFront)) << actions.join(' ').toStdString();

        using namespace vx::report;
        ReportDefinition def;
        // A report header with one barcode control, whose property captions must include the
        // barcode type's.
        def.reportHeader.emplace().controls.emplace_back().type = ControlType::Barcode;
        QStringList captions;
        for (const PropertyDesc& d : propertiesOf(def, DesignItem::control({SectionKind::ReportHeader, 0})))
            captions << d.caption;
        EXPECT_TRUE(captions.contains(c.barcodeType)) << captions.join(' ').toStdString();
        // Section captions and the page number's placeholder text come from the report code too,
        // and follow the installed language.
        EXPECT_EQ(captionOf(SectionKind::PageHeader), c.pageHeader);
        ControlDef pageNumber;
        pageNumber.type = ControlType::PageNumber;
        EXPECT_EQ(designText(pageNumber), c.pageNumber);

        const std::string suffix = c.chosen.empty() ? "en" : c.chosen;
        EXPECT_TRUE(window.grab().save(
            QString::fromStdString(VX_BINARY_DIR "/screenshots/designer-" + suffix + ".png")));
    }
}

// The program itself: `--doctor` on a Chinese desktop and in the C locale. The names line up in
// a terminal's columns whatever their language.
TEST(UiLanguage, DoctorSpeaksTheDesktopsLanguage) {
    // The socket path in the expected lines is built from the same temporary folder the child
    // process is pointed at.
    TempDir dir;
    const struct {
        const char* lang;
        std::string line, font, trusted;
    } cases[] = {
        {"zh_CN.UTF-8",
         "✗ 打印系统          无法在 " + dir.file("none.sock") + " 连接 CUPS。解决办法：请安装并启动 CUPS",
         "✓ 中文字体          文泉驿微米黑 可显示报表中的中文",
         "10.0.0.5:* (环境变量 VXPRINT_TRUSTED_HOSTS)"},
        {"C",
         "✗ Print system         CUPS cannot be reached at " + dir.file("none.sock") +
             ". Fix: Install and start CUPS",
         "✓ Chinese font         WenQuanYi Micro Hei covers the reports' Chinese text",
         "10.0.0.5:* (environment variable VXPRINT_TRUSTED_HOSTS)"},
    };
    for (const auto& c : cases) {
        // The program runs as a child process with LC_ALL emptied so LANG decides, and CUPS_SERVER
        // names a socket that is never created, so the print-system check fails.
        const auto r =
            runProcess({VXPRINT_EXE, "--doctor", "--data-dir=" + dir.file("data")},
                       {"LC_ALL=", "LANG=" + std::string(c.lang), "CUPS_SERVER=" + dir.file("none.sock"),
                        "VXPRINT_TRUSTED_HOSTS=10.0.0.5:*"});
        // Exit code 1 is expected because that check fails.
        EXPECT_EQ(r.exitCode, 1) << c.lang;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.lang << ":\n" << r.out;
        // The reports' font is found under its Chinese name on a Chinese desktop too.
        EXPECT_NE(r.out.find(c.font), std::string::npos) << c.lang << ":\n" << r.out;
        // A text of a library without Qt, translated where --doctor shows it.
        EXPECT_NE(r.out.find(c.trusted), std::string::npos) << c.lang << ":\n" << r.out;
    }
}
