#include "app/mode_design_form.h"

#include "app/doctor_probes.h"
#include "app/print_progress_window.h"
#include "app/settings_panel.h"
#include "app/terminal_progress.h"
#include "app/url_protocol.h"

#include "core/ini_values.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/mode_titles.h"
#include "core/process_config.h"
#include "core/session.h"
#include "designer/print_design_form.h"
#include "net/transfer.h"
#include "platform/interaction.h"
#include "preview/print_view_form.h"
#include "print/print_job.h"
#include "print/step_timings.h"
#include "templates/select_print_mode_form.h"
#include "templates/template_list_panel.h"
#include "templates/template_manager.h"
#include "templates/title_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace vx::app {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

TModeDesignForm::TModeDesignForm(const CommandLine& commandLine, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), commandLine_(commandLine) {
    buildWindow();
    ParseLaunchUrl();
    // The print job and the template manager work for the session the LaunchUrl gave.
    print::PrintDestination destination{commandLine.output, commandLine.printer, commandLine.batch};
    destination.copies = commandLine.copies;
    destination.duplex = commandLine.duplex.value_or(report::PrintOptions::Duplex::Auto);
    destination.paper = commandLine.paper;
    destination.labelSkip = commandLine.labelSkip;
    printJob_ = std::make_unique<print::PrintJob>(session_, std::move(destination));
    printJob_->showPreviewWindow = [this](report::Report& report) {
        preview::TPrintViewForm form(session_, this);
        form.AttachReport(report);
        form.exec();
    };
    templates_ = std::make_unique<templates::TemplateManager>(
        session_,
        [this](const templates::SelectionRequest& request) {
            return templates::ShowSelectionDialog(this, session_, request);
        },
        &designer::ShowPrintDesign);
    // Only the panel this run shows is built: a print job needs neither, and the list's icons and
    // the self-check's widgets cost a visible part of a short job's start.
    if (session_.m_asOpType == "2")
        buildTemplateList();
    else if (session_.m_asOpType != "1")
        buildSettings();
}

TModeDesignForm::~TModeDesignForm() = default;

void TModeDesignForm::buildWindow() {
    setWindowTitle(QStringLiteral("打印设计")); // the system's own caption: never translated
    setFixedSize(580, 400);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TModeDesignForm::buildTemplateList() {
    plnList = new templates::TemplateListPanel(this, templates_->cdsPrint);
    lblTitle = plnList->titlePanel()->titleLabel();
    lblTitle->setText(q(session_.m_asTitle));
    connectTemplateButtons();
}

void TModeDesignForm::buildSettings() {
    pnlSet = new SettingsPanel(this, [this] {
        const std::string& host = session_.m_Host;
        return GatherDoctorFacts(host.empty() ? std::nullopt : std::optional<std::string>(host), session_);
    });
    pnlSet->setGeometry(0, 0, 580, 400);
    pnlSet->hide();
    BtnRegister = pnlSet->registerButton();
    cbShow = pnlSet->previewCheckBox();
    cbShow->setChecked(processConfig().previewBeforePrint);
    BtnOk = pnlSet->okButton();
    connect(BtnOk, &QPushButton::clicked, this, &TModeDesignForm::BtnOkClick);
    connect(BtnRegister, &QPushButton::clicked, this, &TModeDesignForm::BtnRegisterClick);
}

void TModeDesignForm::ParseLaunchUrl() {
    session_ = vx::ParseLaunchUrl(commandLine_.launchUrl);
    setWindowTitle(q(session_.m_asTitle));
    QApplication::setApplicationDisplayName(q(session_.m_asTitle));
}

bool TModeDesignForm::FormShow() {
    if (session_.m_asOpType == "1") return RunPrintMode();
    if (session_.m_asOpType == "2") return RunDesignMode();
    ShowSettings();
    return commandLine_.batch;
}

bool TModeDesignForm::RunPrintMode() {
    if (commandLine_.batch && !commandLine_.output && !commandLine_.printer) {
        MsgError(
            tr("In batch mode a document is printed with --output=FILE or --printer=NAME.").toStdString(),
            platform::kErrorTitle);
        exitCode_ = kExitErrorShown;
        return true;
    }
    // --timings: the job reports to a timer that passes everything on to the watcher; the figures
    // follow once the progress line is gone.
    std::string timingsReport;
    auto run = [&](print::PrintProgress* watcher) {
        std::optional<print::StepTimings> timings;
        if (commandLine_.timings) timings.emplace(watcher, print::ProgramStart());
        printJob_->setProgress(timings ? &*timings : watcher);
        printJob_->Run();
        printJob_->setProgress(watcher);
        if (timings) timingsReport = timings->report();
    };
    if (commandLine_.batch) {
        BatchProgressLine line(GetModeTitle(session_.m_asModeID) + " " + session_.m_asBillID);
        run(line.progress());
        printJob_->setProgress(nullptr);
    } else {
        showPrintProgress();
        printing_ = true;
        run(printProgress_);
        printing_ = false;
    }
    if (!timingsReport.empty()) std::fprintf(stderr, "%s\n", timingsReport.c_str());
    // A cancelled job has shown nothing: it has a status of its own.
    exitCode_ = printJob_->cancelled() ? kExitCancelled : ErrorBoxShown() ? kExitErrorShown : kExitPrinted;
    if (exitCode_ == kExitPrinted && printJob_->sentNoTemplate()) {
        // The window stays silent here, but a batch run that printed nothing must not look like
        // success.
        exitCode_ = kExitNothingPrinted;
        if (commandLine_.batch)
            std::fprintf(stderr, "%s\n",
                         tr("nothing was printed: the print service sent no template").toUtf8().constData());
    }
    return true;
}

void TModeDesignForm::showPrintProgress() {
    const print::PrintStep lastStep =
        commandLine_.output ? print::PrintStep::WriteFile : print::PrintStep::SendToPrinter;
    printProgress_ =
        new PrintProgressPanel(q(GetModeTitle(session_.m_asModeID)), q(session_.m_asBillID), lastStep, this);
    printProgress_->setGeometry(rect());
    printProgress_->show();
    printProgress_->raise();
    printJob_->setProgress(printProgress_);
}

bool TModeDesignForm::RunDesignMode() {
    LoadTemplateList();
    if (!commandLine_.batch) return false; // the list waits for the user
    if (SignalCancelRaised()) {
        exitCode_ = kExitCancelled;
        return true;
    }
    // Batch: the list on standard output; an error box (errno -1, no service) makes it a failure.
    const std::string listing = templates_->Listing();
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    std::fflush(stdout);
    exitCode_ = ErrorBoxShown() ? kExitErrorShown : 0;
    return true;
}

void TModeDesignForm::connectTemplateButtons() {
    connect(plnList->addBtn, &QPushButton::clicked, this, &TModeDesignForm::AddBtnClick);
    connect(plnList->editBtn, &QPushButton::clicked, this, &TModeDesignForm::EditBtnClick);
    connect(plnList->delBtn, &QPushButton::clicked, this, &TModeDesignForm::DelBtnClick);
    connect(plnList->recBtn, &QPushButton::clicked, this, &TModeDesignForm::RestoreBtnClick);
    connect(plnList->impBtn, &QPushButton::clicked, this, &TModeDesignForm::InputBtnClick);
    connect(plnList->expBtn, &QPushButton::clicked, this, &TModeDesignForm::OutputBtnClick);
    connect(plnList->clsBtn, &QPushButton::clicked, this, &TModeDesignForm::CloseBtnClick);
    connect(plnList->titlePanel()->closeButton(), &QAbstractButton::clicked, this,
            &TModeDesignForm::CloseBtnClick);
}

void TModeDesignForm::LoadTemplateList() {
    templates_->LoadTemplateList();
}
void TModeDesignForm::AddBtnClick() {
    AppendTemplate();
}
void TModeDesignForm::AppendTemplate() {
    templates_->AppendTemplate();
}
void TModeDesignForm::EditBtnClick() {
    templates_->EditCommand();
}
void TModeDesignForm::EditTemplate() {
    templates_->EditTemplate();
}
void TModeDesignForm::DelBtnClick() {
    templates_->DeleteCommand();
}
void TModeDesignForm::RestoreBtnClick() {
    templates_->RestoreCommand();
}
void TModeDesignForm::InputBtnClick() {
    templates_->ImportCommand();
}
void TModeDesignForm::OutputBtnClick() {
    templates_->ExportCommand();
}
void TModeDesignForm::CloseBtnClick() {
    close();
}

void TModeDesignForm::ShowSettings() {
    // The self-check needs more room than the template list.
    setFixedSize(SettingsPanel::kWidth, SettingsPanel::kHeight);
    pnlSet->setGeometry(rect());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    pnlSet->show();
    pnlSet->raise();
}

bool TModeDesignForm::settingsShown() const {
    return pnlSet && pnlSet->isVisibleTo(this);
}
bool TModeDesignForm::templateListShown() const {
    return plnList && plnList->isVisibleTo(this);
}

void TModeDesignForm::BtnRegisterClick() {
    if (RegisterUrlProtocol(commandLine_.launchUrl) && pnlSet && pnlSet->isVisible()) pnlSet->refreshChecks();
}

void TModeDesignForm::BtnOkClick() {
    WriteIniString("VXPRINT", "showprintview", cbShow->isChecked() ? "true" : "false");
    exitCode_ = 0;
    QCoreApplication::exit(0);
}

void TModeDesignForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Dispatch once the window is on screen, as the show event of the original window does.
    QTimer::singleShot(0, this, [this] {
        if (FormShow()) QCoreApplication::exit(exitCode_);
    });
}

void TModeDesignForm::closeEvent(QCloseEvent* event) {
    if (printing_) {
        // Closing the window while a job runs cancels the job; the window closes when it has ended.
        printProgress_->requestCancel();
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::exit(exitCode_);
}

// FormKeyDown: while the list shows, Escape closes the window as 关闭 does, and Insert is New when
// it comes from the grid (keys the grid does not use reach the window; the grid holds the focus from
// the start). In the other modes Escape closes the window.
void TModeDesignForm::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (templateListShown()) {
        if (event->key() == Qt::Key_Escape && plain) {
            CloseBtnClick();
            return;
        }
        if (event->key() == Qt::Key_Insert && plain && plnList->grid()->hasFocus()) {
            AddBtnClick();
            return;
        }
    } else if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vx::app
