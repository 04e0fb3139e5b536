/*
 * Implements Interaction with Qt widgets parented to the active window, translating the
 * Windows-style flags and results to Qt's and back. Message boxes map the button nibble to
 * standard buttons and the clicked one to a DialogResult. choose adds one push button per label
 * and returns the clicked index. File dialogs build a Qt filter string and turn an empty result
 * into nullopt. beginBusy and endBusy push and pop Qt's override cursor, so calls must come in
 * pairs.
 */
#include "platform/qt_interaction.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace vx::platform {

namespace {
// The explicit length keeps embedded NUL bytes and avoids a strlen.
QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Builds Qt's filter format, with entries joined by ";;". {"grf Files", "*.grf"} gives "grf Files
// (*.grf)", and an empty list gives "".
QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters)
        parts << q(f.caption) + " (" + q(f.pattern) + ")";
    return parts.join(";;");
}

// Only the icon nibble counts; 0 or any value outside the four kinds shows no icon.
QMessageBox::Icon iconFor(unsigned flags) {
    switch (flags & kIconMask) {
    case MbIconError:
        return QMessageBox::Critical;
    case MbIconQuestion:
        return QMessageBox::Question;
    case MbIconWarning:
        return QMessageBox::Warning;
    case MbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int QtInteraction::messageBox(const std::string& message, const std::string& title, unsigned flags) {
    QMessageBox box(iconFor(flags), q(title), q(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    switch (flags & kButtonMask) {
    case MbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape or closing the box answers No, the same answer the scripted backend defaults to.
        box.setEscapeButton(QMessageBox::No);
        break;
    case MbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default:
        // Any other button nibble, MbOk included, shows an OK button alone.
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Whatever is not Yes, No or Cancel, such as OK or closing an OK box, maps to IdOk.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    case QMessageBox::Cancel:
        return IdCancel;
    default:
        return IdOk;
    }
}

int QtInteraction::choose(const std::string& message, const std::string& title,
                          const std::vector<std::string>& buttons) {
    QMessageBox box(QMessageBox::Question, q(title), q(message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<QPushButton*> pushButtons;
    for (const std::string& text : buttons)
        pushButtons.push_back(box.addButton(q(text), QMessageBox::ActionRole));
    // With no labels nothing is shown and 0 is returned, matching the scripted backend.
    if (pushButtons.empty()) return 0;
    // The last button is both the escape and the default button, so Enter and Escape both pick the
    // safe answer.
    box.setEscapeButton(pushButtons.back());
    box.setDefaultButton(pushButtons.back());
    box.exec();
    const auto chosen = std::find(pushButtons.begin(), pushButtons.end(), box.clickedButton());
    // A click that is not one of these buttons falls back to the last index; with three labels
    // that is 2.
    if (chosen == pushButtons.end()) return static_cast<int>(pushButtons.size()) - 1;
    return static_cast<int>(chosen - pushButtons.begin());
}

std::optional<std::string> QtInteraction::openFileName(const std::string& title,
                                                       const std::vector<FileFilter>& filters,
                                                       const std::string& initialDir) {
    QString name = QFileDialog::getOpenFileName(QApplication::activeWindow(), q(title), q(initialDir),
                                                filterText(filters));
    // The dialog returns an empty string when cancelled.
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<std::string> QtInteraction::saveFileName(const std::string& title,
                                                       const std::vector<FileFilter>& filters,
                                                       const std::string& suggestedPath) {
    QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), q(title), q(suggestedPath),
                                                filterText(filters));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::string QtInteraction::documentsFolder() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty Qt location falls back to HOME or "/".
    return folder.isEmpty() ? Interaction::documentsFolder() : folder.toStdString();
}

void QtInteraction::beginBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
void QtInteraction::endBusy() {
    QApplication::restoreOverrideCursor();
}

} // namespace vx::platform
