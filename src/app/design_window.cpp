#include "app/design_window.h"

#include "platform/interaction.h"
#include "print/print_data_load.h"
#include "print/report_binding.h"
#include "report/report.h"
#include "report/report_designer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vx::app {

namespace {
std::string readWholeFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot open ") + what + " " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

DesignWindow::DesignWindow(const std::string& templatePath, const std::optional<std::string>& samplePath)
    : path_(templatePath), report_(std::make_unique<report::Report>()) {
    if (!report_->LoadFromFile(templatePath)) throw std::runtime_error(report_->LastError());
    if (samplePath) {
        const std::string xml = readWholeFile(*samplePath, "sample document");
        sampleData_ = std::make_unique<print::PrintData>();
        const Session noLaunchUrl; // the sample is read as on the default service line
        try {
            print::ReadPrintPayload(xml, *sampleData_, noLaunchUrl);
        } catch (const std::exception& e) {
            throw std::runtime_error("cannot read sample document " + *samplePath + ": " + e.what());
        }
        sampleBinding_ = std::make_unique<print::ReportBinding>(*sampleData_, noLaunchUrl);
        // The design is the template: the print job's initialise step would load a file instead.
        sampleBinding_->GridppReport.OnInitialize = nullptr;
    }
    designer_ = new report::ReportDesigner(this);
    designer_->SetReport(report_.get());
    designer_->SetFileName(templatePath);
    if (sampleBinding_) designer_->SetPreviewReport(&sampleBinding_->GridppReport);
    setCentralWidget(designer_);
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
    setWindowTitle(QStringLiteral("%1%2 - 打印设计")
                       .arg(designer_->Dirty() ? QStringLiteral("*") : QString())
                       .arg(QFileInfo(QString::fromStdString(path_)).fileName()));
}

void DesignWindow::closeEvent(QCloseEvent* event) {
    if (designer_->Dirty()) {
        const int answer = platform::interaction().messageBox(
            "模板已修改，是否保存？", "打印设计", platform::MbYesNoCancel | platform::MbIconQuestion);
        if (answer == platform::IdCancel || (answer == platform::IdYes && !saveTemplate())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

int RunDesignMode(const std::string& templatePath, const std::optional<std::string>& samplePath) {
    std::unique_ptr<DesignWindow> window;
    try {
        window = std::make_unique<DesignWindow>(templatePath, samplePath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vxprint: %s\n", e.what());
        return 1;
    }
    window->show();
    return QApplication::exec();
}

} // namespace vx::app
