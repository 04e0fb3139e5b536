/*
 * Loads a template file, or starts a blank one, and optionally a print data document as sample. It
 * then hosts the report designer in a main window that saves back to the same file.
 * LoadDesignSources builds the report, the sample's field palette and a binding whose report the
 * preview shows. DesignWindow takes over these objects for its lifetime. Its designer's dirty
 * state drives the window title and the save prompt on close. CheckTemplate reuses the same
 * loading to lay the template out without a window and print its warnings.
 */
#include "app/design_window.h"

#include "core/session.h"
#include "designer/field_catalogue.h"
#include "platform/control_escape.h"
#include "platform/interaction.h"
#include "platform/text_file.h"
#include "print/report_binding.h"
#include "print/sample_document.h"
#include "report/designer/report_designer.h"
#include "report/report.h"
#include "report/report_output.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace vx::app {

namespace {
// A sample document as large as the print service's largest reply.
constexpr std::uint64_t kMaxSampleBytes = 256u << 20;

// Reads the whole file up to kMaxSampleBytes (256 MiB). A file that cannot be opened gets its own
// message; every other failure uses the message the read result builds.
std::string readSampleDocument(const std::string& path) {
    platform::RegularFileRead file = platform::readRegularFile(path, kMaxSampleBytes);
    using Failure = platform::RegularFileRead::Failure;
    if (file.failure == Failure::CannotOpen) throw std::runtime_error("cannot open sample document " + path);
    if (file.failure != Failure::None) throw std::runtime_error(file.message("sample document", path));
    return std::move(file.text);
}
} // namespace

DesignSources LoadDesignSources(const std::string& templatePath, const std::optional<std::string>& samplePath,
                                bool create) {
    DesignSources sources;
    // With create, the report gets a blank A4 portrait definition named after the file's complete
    // base name: "/tmp/orders.grf" gives "orders". Otherwise a load failure throws the report's
    // own error text.
    sources.report = std::make_unique<report::Report>();
    if (create)
        sources.report->SetDefinition(report::blankTemplate(
            {}, report::NewPaper::A4Portrait,
            QFileInfo(QString::fromStdString(templatePath)).completeBaseName().toStdString()));
    else if (!sources.report->LoadFromFile(templatePath))
        throw std::runtime_error(sources.report->LastError());
    if (samplePath) {
        const std::string xml = readSampleDocument(*samplePath);
        // The palette is filled only when the XML parses and has a "document" root. Otherwise
        // knownFields stays empty, but the sample is still read below.
        if (pugi::xml_document doc; doc.load_string(xml.c_str()) && doc.child("document"))
            sources.knownFields =
                designer::KnownFieldsOf(designer::SampleDocumentFields(doc.child("document")));
        sources.sampleData = std::make_unique<print::PrintData>();
        const Session noLaunchUrl; // the sample is read as on the default service line
        ForceLocaleFormats();      // and its dates with the formats a print job reads them in
        try {
            print::ReadSampleDocument(xml, *sources.sampleData, noLaunchUrl);
        } catch (const std::exception& e) {
            // The reader's error is wrapped with the sample path, so the caller's message names
            // the file.
            throw std::runtime_error("cannot read sample document " + *samplePath + ": " + e.what());
        }
        // The binding's GridppReport is what both the preview and CheckTemplate lay out with the
        // sample's rows.
        sources.sampleBinding = std::make_unique<print::ReportBinding>(*sources.sampleData, noLaunchUrl);
        // The design is the template: the print job's initialise step would load a file instead.
        sources.sampleBinding->GridppReport.OnInitialize = nullptr;
    }
    return sources;
}

DesignWindow::DesignWindow(const std::string& templatePath, const std::optional<std::string>& samplePath,
                           bool create)
    : path_(templatePath) {
    // Loading happens before any widget is made. A throw here leaves no window, and RunDesignMode
    // reports it.
    DesignSources sources = LoadDesignSources(templatePath, samplePath, create);
    report_ = std::move(sources.report);
    sampleData_ = std::move(sources.sampleData);
    sampleBinding_ = std::move(sources.sampleBinding);
    // The designer is parented to the window, so Qt deletes it along with the window.
    designer_ = new report::ReportDesigner(this);
    designer_->SetKnownFields(std::move(sources.knownFields));
    designer_->SetReport(report_.get());
    if (create) designer_->SetDirty(true); // nothing is on disk until Save
    designer_->SetFileName(templatePath);
    if (sampleBinding_) designer_->SetPreviewReport(&sampleBinding_->GridppReport);
    setCentralWidget(designer_);
    // A failed save marks the design dirty again, so the title keeps its star and closing still
    // prompts.
    connect(designer_, &report::ReportDesigner::SaveReport, this, [this] {
        designer_->SetDefaultAction(false);
        if (!saveTemplate()) designer_->SetDirty(true);
    });
    connect(designer_, &report::ReportDesigner::dirtyChanged, this, &DesignWindow::updateTitle);
    resize(1280, 860);
    updateTitle();
}

DesignWindow::~DesignWindow() = default;

bool DesignWindow::saveTemplate() {
    designer_->Post();
    if (report_->SaveToFile(path_)) return true;
    platform::interaction().messageBox(report_->LastError(), platform::kErrorTitle,
                                       platform::MbOk | platform::MbIconError);
    return false;
}

void DesignWindow::updateTitle() {
    // "打印设计" is the system's own caption: the same in every language.
    setWindowTitle(QStringLiteral("%1%2 - 打印设计")
                       .arg(designer_->Dirty() ? QStringLiteral("*") : QString())
                       .arg(QFileInfo(QString::fromStdString(path_)).fileName()));
}

void DesignWindow::closeEvent(QCloseEvent* event) {
    if (designer_->Dirty()) {
        const int answer = platform::interaction().messageBox(
            tr("The template was changed. Save it?").toStdString(), "打印设计",
            platform::MbYesNoCancel | platform::MbIconQuestion);
        // Cancel, or Yes followed by a failed save, keeps the window open. No closes it without
        // saving.
        if (answer == platform::IdCancel || (answer == platform::IdYes && !saveTemplate())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

int CheckTemplate(const std::string& templatePath, const std::optional<std::string>& samplePath) {
    std::vector<std::string> findings;
    try {
        DesignSources sources = LoadDesignSources(templatePath, samplePath);
        // The load warnings are taken first, from the template's own report.
        findings = sources.report->Warnings(); // what the load found
        report::Report* laidOut = sources.report.get();
        if (sources.sampleBinding) {
            // With a sample, the layout runs on the binding's report, given the template's
            // definition, so the findings reflect the sample's rows.
            laidOut = &sources.sampleBinding->GridppReport;
            laidOut->SetDefinition(sources.report->Definition());
        }
        report::GenerateForOutput(*laidOut);
        const std::vector<std::string> all = laidOut->Warnings();
        // The template's own report repeats its load warnings before the generation's.
        const std::size_t repeated = laidOut == sources.report.get() ? findings.size() : 0;
        findings.insert(findings.end(), all.begin() + static_cast<std::ptrdiff_t>(repeated), all.end());
    } catch (const std::exception& e) {
        // A template or sample that cannot be read, or a layout that throws, prints one line and
        // returns 1 with no findings.
        std::fprintf(stderr, "vxprint: %s\n", platform::escapeControls(e.what()).c_str());
        return 1;
    }
    for (const std::string& finding : findings)
        std::fprintf(stderr, "vxprint: %s: %s\n", platform::escapeControls(templatePath).c_str(),
                     platform::escapeControls(finding).c_str());
    return findings.empty() ? 0 : 1;
}

int RunDesignMode(const std::string& templatePath, const std::optional<std::string>& samplePath) {
    std::unique_ptr<DesignWindow> window;
    // A missing file is confirmed with the user before any window exists; declining returns 1.
    const bool create = !QFileInfo::exists(QString::fromStdString(templatePath));
    if (create && platform::interaction().messageBox(
                      DesignWindow::tr("The template file %1 does not exist. Create a new template?")
                          .arg(QString::fromStdString(templatePath))
                          .toStdString(),
                      "打印设计", platform::MbYesNo | platform::MbIconQuestion) != platform::IdYes)
        return 1;
    try {
        window = std::make_unique<DesignWindow>(templatePath, samplePath, create);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vxprint: %s\n", e.what());
        return 1;
    }
    window->show();
    // The zero timer defers New until the event loop runs, so the New command starts with the
    // window already shown.
    if (create) QTimer::singleShot(0, &window->designer(), &report::ReportDesigner::RunNewCommand);
    return QApplication::exec();
}

} // namespace vx::app
