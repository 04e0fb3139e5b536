/*
 * Builds the settings panel and wires its controls to what they edit: the user's trusted-hosts
 * list, each printer's paper shift, the data folder and the user guide. The self-check rows come
 * from RunDoctorChecks over gatherFacts_(). They run first just after the panel is first shown and
 * again after each saved trusted-hosts change, and each appears as a grid row of mark, name and
 * detail. The offset row keeps its spin boxes in step with the printer picked in the combo box,
 * loading values with signals blocked. Register, OK and the preview box are only created here;
 * their owner reaches them through the accessors.
 */
#include "app/settings_panel.h"

#include "app/user_guide.h"
#include "core/data_folder.h"
#include "core/messages.h"
#include "core/trusted_hosts.h"
#include "platform/interaction.h"
#include "print/calibration_page.h"
#include "print/printer_offsets.h"
#include "report/output/page_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#ifndef VXPRINT_VERSION
// This is the version the label shows when the build defines no VXPRINT_VERSION.
#define VXPRINT_VERSION "0.0.0"
#endif

namespace vx::app {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Panel labels are sized in pixels: 12 by default, 14 for the check marks.
QLabel* smallLabel(const QString& text, QWidget* parent, int pixels = 12) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}
} // namespace

SettingsPanel::SettingsPanel(QWidget* parent, GatherFacts gatherFacts)
    : QFrame(parent), gatherFacts_(std::move(gatherFacts)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 16, 28, 16);
    layout->setSpacing(8);

    // The caption and the three controls' texts below are the system's own: never translated.
    auto* title = new QLabel(QStringLiteral("  Settings  "), this);
    QFont big = title->font();
    big.setPixelSize(29);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* version = smallLabel(QStringLiteral("VXPrint %1").arg(QStringLiteral(VXPRINT_VERSION)), this);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    auto* checksBox = new QFrame(this);
    checksBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    checkGrid_ = new QGridLayout(checksBox);
    checkGrid_->setContentsMargins(10, 8, 10, 8);
    checkGrid_->setHorizontalSpacing(8);
    checkGrid_->setVerticalSpacing(3);
    checkGrid_->setColumnStretch(2, 1);
    // This placeholder fills the grid until the first refreshChecks; showChecks deletes it
    // together with every other item.
    checkGrid_->addWidget(smallLabel(tr("Checking…"), checksBox), 0, 0, 1, 3);
    // A stretch of 1 lets the check list take the spare height of the panel.
    layout->addWidget(checksBox, 1);

    auto* folderRow = new QHBoxLayout;
    // The folder path is read once here and never updated afterwards.
    lblFolder_ = smallLabel(tr("Data folder: %1").arg(q(dataPaths().base)), this);
    lblFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnOpenFolder_ = new QPushButton(tr("Open folder"), this);
    folderRow->addWidget(lblFolder_, 1);
    folderRow->addWidget(btnOpenFolder_);
    layout->addLayout(folderRow);

    // The user's own list; the machine's and the environment's entries show in the checks.
    auto* trustedRow = new QHBoxLayout;
    trustedRow->addWidget(smallLabel(tr("Trusted print services:"), this));
    // The field starts from the stored list and is saved on editingFinished, that is, on Return or
    // on leaving the field.
    leTrusted_ = new QLineEdit(q(UserTrustedHosts()), this);
    leTrusted_->setPlaceholderText(QStringLiteral("host:port, host:*, [IPv6]:port"));
    trustedRow->addWidget(leTrusted_, 1);
    layout->addLayout(trustedRow);
    layout->addLayout(buildOffsetRow());

    btnRegister_ = new QPushButton(QStringLiteral("Register"), this);
    cbShow_ = new QCheckBox(QStringLiteral("Preview before print"), this);
    QFont small = cbShow_->font();
    small.setPixelSize(13);
    cbShow_->setFont(small);
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    // Ours, unlike the three above: translated.
    btnHelp_ = new QPushButton(tr("Help"), this);
    btnRegister_->setMinimumWidth(160);
    btnOk_->setMinimumWidth(160);
    auto* actions = new QHBoxLayout;
    actions->addWidget(btnRegister_);
    actions->addWidget(btnHelp_);
    actions->addSpacing(16);
    actions->addWidget(cbShow_);
    actions->addStretch(1);
    actions->addWidget(btnOk_);
    layout->addLayout(actions);

    connect(btnOpenFolder_, &QPushButton::clicked, this, &SettingsPanel::openDataFolder);
    connect(leTrusted_, &QLineEdit::editingFinished, this, &SettingsPanel::saveTrustedHosts);
    connect(btnHelp_, &QPushButton::clicked, this, &SettingsPanel::openUserGuide);
}

QLayout* SettingsPanel::buildOffsetRow() {
    // Each printer's shift of the page, read off its calibration page one click away.
    auto* row = new QHBoxLayout;
    row->addWidget(smallLabel(tr("Printer offset:"), this));
    cbOffsetPrinter_ = new QComboBox(this);
    row->addWidget(cbOffsetPrinter_, 1);
    // Each call appends a caption and its box to the same row, so the call order fixes the
    // left-to-right order; the box is returned so the caller keeps the pointer.
    auto spin = [this, row](const QString& label, double min, double max, double step, int decimals,
                            const QString& suffix) {
        row->addWidget(smallLabel(label, this));
        auto* box = new QDoubleSpinBox(this);
        box->setRange(min, max);
        box->setSingleStep(step);
        box->setDecimals(decimals);
        box->setSuffix(suffix);
        row->addWidget(box);
        return box;
    };
    const QString mm = QStringLiteral(" mm");
    // X and Y share the symmetric range ±kMaxShiftMm in 0.1 mm steps. Scale moves in steps of
    // 0.001 and has no suffix.
    sbOffsetX_ = spin(QStringLiteral("X"), -print::kMaxShiftMm, print::kMaxShiftMm, 0.1, 1, mm);
    sbOffsetY_ = spin(QStringLiteral("Y"), -print::kMaxShiftMm, print::kMaxShiftMm, 0.1, 1, mm);
    sbOffsetScale_ = spin(tr("Scale"), print::kMinShiftScale, print::kMaxShiftScale, 0.001, 3, {});
    btnCalibrate_ = new QPushButton(tr("Print calibration page"), this);
    row->addWidget(btnCalibrate_);
    // The placeholder shows only at index -1, which showPrinters sets when the list is empty.
    cbOffsetPrinter_->setPlaceholderText(tr("No printer is installed"));
    showPrinters(report::installedPrinters());
    // The connection is made after the first showPrinters, which loads the first printer's offset
    // itself.
    connect(cbOffsetPrinter_, &QComboBox::currentIndexChanged, this, &SettingsPanel::showPrinterOffset);
    for (QDoubleSpinBox* box : {sbOffsetX_, sbOffsetY_, sbOffsetScale_})
        connect(box, &QDoubleSpinBox::editingFinished, this, &SettingsPanel::savePrinterOffset);
    connect(btnCalibrate_, &QPushButton::clicked, this, &SettingsPanel::printCalibrationPage);
    return row;
}

void SettingsPanel::showPrinters(const std::vector<std::string>& printers) {
    {
        // The blocker keeps currentIndexChanged quiet through clear and each addItem, so the
        // single showPrinterOffset call at the end loads the values once.
        const QSignalBlocker quiet(cbOffsetPrinter_);
        cbOffsetPrinter_->clear();
        for (const std::string& name : printers)
            cbOffsetPrinter_->addItem(q(name));
        // With a placeholder the box would show it rather than the first printer.
        cbOffsetPrinter_->setCurrentIndex(printers.empty() ? -1 : 0);
    }
    const bool any = !printers.empty();
    // With no printer every offset control is disabled, Calibrate included.
    for (QWidget* w : {static_cast<QWidget*>(cbOffsetPrinter_), static_cast<QWidget*>(sbOffsetX_),
                       static_cast<QWidget*>(sbOffsetY_), static_cast<QWidget*>(sbOffsetScale_),
                       static_cast<QWidget*>(btnCalibrate_)})
        w->setEnabled(any);
    showPrinterOffset();
}

void SettingsPanel::showPrinterOffset() {
    const report::PaperShift shift = print::PrinterShift(cbOffsetPrinter_->currentText().toStdString());
    // The blockers keep valueChanged quiet while the three stored values load.
    const QSignalBlocker x(sbOffsetX_), y(sbOffsetY_), scale(sbOffsetScale_);
    sbOffsetX_->setValue(shift.xMm);
    sbOffsetY_->setValue(shift.yMm);
    sbOffsetScale_->setValue(shift.scale);
}

void SettingsPanel::savePrinterOffset() {
    const std::string printer = cbOffsetPrinter_->currentText().toStdString();
    // With no printer chosen there is nothing to key the shift on.
    if (printer.empty()) return;
    const report::PaperShift shift{sbOffsetX_->value(), sbOffsetY_->value(), sbOffsetScale_->value()};
    // Unchanged values are not written, so leaving a box without editing it leaves the store
    // untouched.
    if (shift == print::PrinterShift(printer)) return;
    print::SetPrinterShift(printer, shift);
}

void SettingsPanel::printCalibrationPage() {
    savePrinterOffset(); // the page shows the offset as it is set now
    const std::string printer = cbOffsetPrinter_->currentText().toStdString();
    // The exception is caught so that the cursor is restored both on success and on failure, and
    // before the error box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string failure;
    try {
        print::PrintCalibrationPage(printer);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.empty())
        MsgError(tr("Cannot print the calibration page: %1").arg(q(failure)).toStdString(),
                 platform::kErrorTitle);
}

void SettingsPanel::saveTrustedHosts() {
    const std::string list = leTrusted_->text().toStdString();
    // An unchanged list is neither written nor rechecked, so simply leaving the field costs
    // nothing.
    if (list == UserTrustedHosts()) return;
    if (!SetUserTrustedHosts(list)) {
        MsgError(
            tr("Cannot save the trusted print services in %1.").arg(q(dataPaths().iniFile)).toStdString(),
            platform::kErrorTitle);
        return;
    }
    // The field is reloaded so it shows the list as the store now returns it, and the checks run
    // again against that list.
    leTrusted_->setText(q(UserTrustedHosts()));
    refreshChecks();
}

void SettingsPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // The probes run only on the first show; later shows keep the earlier results until
    // refreshChecks is called.
    if (checkedOnce_) return;
    checkedOnce_ = true;
    // After the window is on screen: the probes take a moment.
    QTimer::singleShot(0, this, [this] { refreshChecks(); });
}

void SettingsPanel::refreshChecks() {
    // The flag is set here too, so a direct call made before the first show also stops showEvent
    // from scheduling a second run.
    checkedOnce_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The facts and checks run on the GUI thread and nothing repaints until they return, hence the
    // wait cursor.
    checks_ = RunDoctorChecks(gatherFacts_());
    QApplication::restoreOverrideCursor();
    showChecks();
}

void SettingsPanel::showChecks() {
    // takeAt(0) in a loop empties the grid, placeholder included. Deleting the widget takes it off
    // screen, and deleting the item frees the layout entry.
    while (QLayoutItem* item = checkGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* box = checkGrid_->parentWidget();
    int row = 0;
    for (const auto& check : checks_) {
        auto* mark = smallLabel(check.passed ? QStringLiteral("✓") : QStringLiteral("✗"), box, 14);
        mark->setStyleSheet(check.passed ? QStringLiteral("color: #2e7d32; font-weight: bold")
                                         : QStringLiteral("color: #c62828; font-weight: bold"));
        auto* name = smallLabel(q(check.name), box);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        // The label is rich text, so the detail and the fix line are HTML-escaped; only the span
        // that colours the fix is left as markup.
        QString text = q(check.detail).toHtmlEscaped();
        if (!check.passed)
            text += QStringLiteral("<br><span style=\"color:#c62828\">%1</span>")
                        .arg(tr("Fix: %1").arg(q(check.fix)).toHtmlEscaped());
        auto* detail = smallLabel(text, box);
        detail->setTextFormat(Qt::RichText);
        detail->setWordWrap(true);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        checkGrid_->addWidget(mark, row, 0, Qt::AlignTop);
        checkGrid_->addWidget(name, row, 1, Qt::AlignTop);
        checkGrid_->addWidget(detail, row, 2, Qt::AlignTop);
        // Added to a panel on screen: shown now, not at the next turn of the event loop.
        for (QWidget* w :
             {static_cast<QWidget*>(mark), static_cast<QWidget*>(name), static_cast<QWidget*>(detail)})
            w->show();
        ++row;
    }
    // The stretch below the last row keeps the rows packed at the top of the box.
    checkGrid_->setRowStretch(row, 1);
}

void SettingsPanel::openDataFolder() {
    const std::string folder = dataPaths().base;
    // openUrl returns false when the desktop has no handler for the folder, and that case is
    // reported.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(q(folder))))
        MsgError(
            tr("Cannot open the data folder %1: no file manager is set up.").arg(q(folder)).toStdString(),
            platform::kErrorTitle);
}

void SettingsPanel::openUserGuide() {
    const std::string guide = FindUserGuide(ProgramFolder());
    if (guide.empty()) {
        // The message names the last candidate path from UserGuideCandidates as the place
        // searched.
        MsgError(tr("The user guide is not installed (looked for %1).")
                     .arg(q(UserGuideCandidates(ProgramFolder()).back()))
                     .toStdString(),
                 platform::kErrorTitle);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(q(guide))))
        MsgError(tr("Cannot open the user guide %1: no web browser is set up.").arg(q(guide)).toStdString(),
                 platform::kErrorTitle);
}

} // namespace vx::app
