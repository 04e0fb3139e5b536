#include "app/mode_design_form.h"

#include "app/url_protocol.h"

#include "core/ini_values.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/session.h"
#include "preview/print_view_form.h"
#include "print/print_job.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vx::app {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

TModeDesignForm::TModeDesignForm(const CommandLine& commandLine, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), commandLine_(commandLine) {
    printJob_ = std::make_unique<print::PrintJob>(
        print::PrintDestination{commandLine.output, commandLine.printer, commandLine.batch});
    printJob_->showPreviewWindow = [this](report::Report& report) {
        preview::TPrintViewForm form(this);
        form.AttachReport(report);
        form.exec();
    };
    buildWidgets();
    pnlSet->hide();
    ParseLaunchUrl();
}

TModeDesignForm::~TModeDesignForm() = default;

void TModeDesignForm::buildWidgets() {
    setWindowTitle(QStringLiteral("打印设计"));
    setFixedSize(580, 400);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    lblTitle = new QLabel(QStringLiteral("样式设计"), this);
    QFont titleFont(QStringList{QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(12, 8, 556, 24);

    plnList = new QFrame(this);
    plnList->setGeometry(0, 36, 580, 364);

    pnlSet = new QFrame(this);
    pnlSet->setGeometry(0, 0, 580, 400);
    pnlSet->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlSet->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(pnlSet);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(18);
    lbTitle = new QLabel(QStringLiteral("  Settings  "), pnlSet);
    QFont big = lbTitle->font();
    big.setPixelSize(29);
    big.setBold(true);
    lbTitle->setFont(big);
    lbTitle->setAlignment(Qt::AlignCenter);
    BtnRegister = new QPushButton(QStringLiteral("Register"), pnlSet);
    cbShow = new QCheckBox(QStringLiteral("Preview before print"), pnlSet);
    QFont small = cbShow->font();
    small.setPixelSize(13);
    cbShow->setFont(small);
    BtnOk = new QPushButton(QStringLiteral("OK"), pnlSet);
    layout->addWidget(lbTitle);
    layout->addStretch(1);
    layout->addWidget(BtnRegister, 0, Qt::AlignHCenter);
    layout->addWidget(cbShow, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(BtnOk, 0, Qt::AlignHCenter);
    BtnRegister->setMinimumWidth(160);
    BtnOk->setMinimumWidth(160);
    connect(BtnOk, &QPushButton::clicked, this, &TModeDesignForm::BtnOkClick);
    connect(BtnRegister, &QPushButton::clicked, this, &TModeDesignForm::BtnRegisterClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TModeDesignForm::ParseLaunchUrl() {
    vx::ParseLaunchUrl(commandLine_.launchUrl);
    cbShow->setChecked(g_previewBeforePrint);
    setWindowTitle(q(m_asTitle));
    lblTitle->setText(q(m_asTitle));
    QApplication::setApplicationDisplayName(q(m_asTitle));
}

bool TModeDesignForm::FormShow() {
    if (m_asOpType == "1") return RunPrintMode();
    if (m_asOpType == "2") return RunDesignMode();
    ShowSettings();
    return commandLine_.batch;
}

bool TModeDesignForm::RunPrintMode() {
    if (commandLine_.batch && !commandLine_.output && !commandLine_.printer) {
        MsgError("In batch mode a document is printed with --output=FILE or --printer=NAME.", platform::kErrorTitle);
        exitCode_ = 1;
        return true;
    }
    printJob_->Run();
    exitCode_ = ErrorBoxShown() ? 1 : 0;
    return true;
}

bool TModeDesignForm::RunDesignMode() {
    setFixedSize(579, 399);
    MsgError("The template list is not available in this build yet.", platform::kErrorTitle);
    exitCode_ = 1;
    return true;
}

void TModeDesignForm::ShowSettings() {
    pnlSet->show();
    pnlSet->raise();
    plnList->hide();
}

bool TModeDesignForm::settingsShown() const {
    return pnlSet->isVisibleTo(this);
}
bool TModeDesignForm::templateListShown() const {
    return plnList->isVisibleTo(this);
}

void TModeDesignForm::BtnRegisterClick() {
    RegisterUrlProtocol(commandLine_.launchUrl);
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
    event->accept();
    QCoreApplication::exit(exitCode_);
}

void TModeDesignForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vx::app
