/*
 * Builds the fixed-layout, frameless template selection dialog and reads its result.
 * ShowSelectionDialog constructs the form, fills Recover's name and any preselected printid, runs
 * it modally and reads selection() only after OK. The mode decides which labels, fields and click
 * handling the form gets, and TemplateLookup turns the shown or typed template name into a
 * printid. OK stores that key and calls done, where FormCloseQuery trims the name and runs
 * CheckSelection; a problem shows a warning, focuses the field at fault and keeps the dialog open.
 */
#include "templates/select_print_mode_form.h"

#include "templates/dialog_folder.h"
#include "templates/template_rows.h"
#include "templates/title_panel.h"

#include "core/messages.h"
#include "core/session.h"
#include "platform/ascii.h"
#include "platform/convert.h"
#include "platform/dataset_model.h"
#include "platform/interaction.h"
#include "report/model/template_file_kind.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <filesystem>

namespace vx::templates {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Names are taken without the blanks and control characters around them.
std::string trimmedText(const QLineEdit& edit) {
    return std::string(platform::trimBlanks(edit.text().toStdString()));
}

// Labels are right-aligned in x 74 to 154, ending 10 px before the fields at x 164; a 16 px label
// beside a 22 px field is centered when callers pass the field's top plus 3, as 73 gives 76 and
// 119 gives 122.
QLabel* rowLabel(QWidget* parent, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(74, y, 80, 16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(ChineseFont(13, false));
    return label;
}

const char* modeCaption(SelectMode mode) {
    switch (mode) {
    case SelectMode::New:
        return "New";
    case SelectMode::Recover:
        return "Recover";
    case SelectMode::LeadingIn:
        return "Leading-In";
    }
    return "";
}

} // namespace

void ClickableLineEdit::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the click still places the text cursor and takes focus; only
    // a left button press emits clicked.
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

TemplateLookup::TemplateLookup(QWidget* parent, platform::DataSet* rows) : QComboBox(parent), rows_(rows) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    model_ = new platform::DataSetTableModel(rows, this);
    auto* grid = new QTableView(this);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setShowGrid(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    setModel(model_);
    setView(grid);
    // The name column falls back to kPrintNameField when there is no dataset, when it is not
    // active, or when it has no printname field.
    const platform::Field* name = rows && rows->active() ? rows->findField("printname") : nullptr;
    const int nameColumn = name ? name->index() : kPrintNameField;
    setModelColumn(nameColumn);
    for (int column = 0; column < model_->columnCount(); ++column)
        grid->setColumnHidden(column, column != nameColumn);
    grid->setMinimumWidth(194);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    setCurrentIndex(-1);
    setEditText({});
}

int TemplateLookup::key() const {
    if (!rows_ || !rows_->active()) return 0;
    const QString shown = currentText();
    // The chosen row while the box still shows its name: two templates may bear one name.
    int row = currentIndex();
    // Example: rows A (printid 5), B (7), A (9). Row 2 chosen and still showing A gives 9; typing
    // A with no row chosen gives 0, since two rows match; typing B gives 7. The match is exact, so
    // a typed b finds no row.
    if (row < 0 || itemText(row) != shown) {
        // A typed name stands for the one row that bears it; none, or more than one, is no choice.
        row = -1;
        if (shown.isEmpty()) return 0;
        for (int candidate = 0; candidate < count(); ++candidate) {
            if (itemText(candidate) != shown) continue;
            if (row >= 0) return 0;
            row = candidate;
        }
        if (row < 0) return 0;
    }
    const platform::Field* id = rows_->findField("printid");
    if (!id) return 0;
    // A missing printid field and a value that is not an integer both give 0, the same as no
    // choice.
    return platform::tryStrToInt(rows_->valueAt(row, id->index()).toString()).value_or(0);
}

bool TemplateLookup::selectKey(int printId) {
    const platform::Field* id = rows_ && rows_->active() ? rows_->findField("printid") : nullptr;
    if (!id) return false;
    for (int row = 0; row < rows_->recordCount(); ++row) {
        // Compares the stored text with the decimal form of printId, so a stored 007 does not
        // match 7. The first match wins; with no match the current choice is left as it was and
        // false is returned.
        if (rows_->valueAt(row, id->index()).toString() == std::to_string(printId)) {
            setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

TSelectPrintModeForm::TSelectPrintModeForm(QWidget* owner, platform::DataSet* dataSet, SelectMode mode,
                                           const Session& session)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), selectMode(mode),
      asTplPath_(session.m_asTplPath) {
    setObjectName(QStringLiteral("SelectPrintModeForm"));
    setWindowTitle(QString::fromLatin1(modeCaption(mode)));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    // The frame covers the whole client area and draws the light grey one-pixel border of the
    // frameless window. The title panel sits inside that border at x 1, with a width of kWidth - 2
    // = 482.
    pnlMain->setGeometry(rect());
    pnlMain->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette border = pnlMain->palette();
    border.setColor(QPalette::WindowText, QColor(200, 200, 200));
    pnlMain->setPalette(border);

    pnlTop = new TitlePanel(this, QString::fromLatin1(modeCaption(mode)), 19, QRect(23, 10, 300, 24), 425);
    pnlTop->setGeometry(1, 1, kWidth - 2, TitlePanel::kHeight);
    connect(pnlTop->closeButton(), &QAbstractButton::clicked, this, &TSelectPrintModeForm::btCancelClick);

    lblNam = rowLabel(this, QStringLiteral("Name:"), 76);
    edtRptname = new ClickableLineEdit(this);
    edtRptname->setObjectName(QStringLiteral("edtRptname"));
    edtRptname->setGeometry(164, 73, 230, 22);
    edtRptname->setFont(ChineseFont(13, false));

    lblTpl = rowLabel(this, QStringLiteral("Template:"), 122);
    lkpTemplate = new TemplateLookup(this, dataSet);
    lkpTemplate->setObjectName(QStringLiteral("lkpTemplate"));
    lkpTemplate->setGeometry(164, 119, 230, 22);
    lkpTemplate->setFont(ChineseFont(13, false));

    okBtn = new QPushButton(QStringLiteral("OK"), this);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setGeometry(131, 170, 80, 28);
    okBtn->setDefault(true);
    quitBtn = new QPushButton(QStringLiteral("Cancel"), this);
    quitBtn->setObjectName(QStringLiteral("quitBtn"));
    quitBtn->setGeometry(259, 170, 80, 28);
    connect(okBtn, &QPushButton::clicked, this, &TSelectPrintModeForm::btOkClick);
    connect(quitBtn, &QPushButton::clicked, this, &TSelectPrintModeForm::btCancelClick);

    switch (mode) {
    case SelectMode::New:
        // Line "10" has no templates to start from.
        if (session.m_asIsA4 == "10") {
            // A hidden lookup makes FormCloseQuery pass templateRowVisible as false, so
            // CheckSelection no longer asks for a template.
            lblTpl->hide();
            lkpTemplate->hide();
        }
        break;
    case SelectMode::Recover:
        edtRptname->setEnabled(false);
        break;
    case SelectMode::LeadingIn:
        lblNam->setText(QStringLiteral("File:"));
        lblTpl->setText(QStringLiteral("Custom:"));
        edtRptname->setCursor(Qt::PointingHandCursor);
        edtRptname->setPlaceholderText(tr("Click to choose a .grf file"));
        connect(edtRptname, &ClickableLineEdit::clicked, this, &TSelectPrintModeForm::edtRptnameClick);
        break;
    }
    // Centers the dialog over the owner's top-level window by subtracting (241, 110), the center
    // of the 484 × 221 rect; without an owner, Qt places it.
    if (const QWidget* parentWindow = owner ? owner->window() : nullptr)
        move(parentWindow->geometry().center() - rect().center());
}

void TSelectPrintModeForm::edtRptnameClick() {
    const std::optional<std::string> chosen = platform::interaction().openFileName(
        "Select a file", {report::kTemplateFileFilter}, TemplateDialogFolder(asTplPath_));
    // A cancelled file dialog returns before anything changes, so an earlier choice stays.
    if (!chosen) return;
    RememberTemplateDialogFolder(*chosen, asTplPath_);
    const std::filesystem::path path(*chosen);
    // For example, /data/tpl/a.grf gives SelectedFileName a.grf and SelectedFilePath /data/tpl/;
    // the file name shown in the field is what CheckSelection then tests as the name.
    SelectedFileName = path.filename().string();
    SelectedFilePath = path.parent_path().string() + "/";
    edtRptname->setText(q(SelectedFileName));
}

void TSelectPrintModeForm::btOkClick() {
    // Read before done so that selection() carries it; if the checks fail, the next OK reads it
    // again.
    SelectedPrintID = lkpTemplate->key();
    done(QDialog::Accepted);
}

void TSelectPrintModeForm::btCancelClick() {
    done(QDialog::Rejected);
}

void TSelectPrintModeForm::done(int result) {
    // Only an accepting close is checked, so Cancel, the title's close button and Esc always close
    // the dialog.
    if (result == QDialog::Accepted && !FormCloseQuery()) return;
    QDialog::done(result);
}

bool TSelectPrintModeForm::FormCloseQuery() {
    edtRptname->setText(q(trimmedText(*edtRptname)));
    SelectionState state;
    state.mode = selectMode;
    state.name = edtRptname->text().toStdString();
    state.key = lkpTemplate->key();
    state.displayText = lkpTemplate->currentText().toStdString();
    // isHidden reflects only an explicit hide, which only New sets when m_asIsA4 is "10", so the
    // check does not depend on whether the dialog is on screen.
    state.templateRowVisible = !lkpTemplate->isHidden();
    const SelectionProblem problem = CheckSelection(state);
    if (problem == SelectionProblem::None) return true;
    MsgBox(SelectionProblemText(problem), kHintTitle, platform::MbOk | platform::MbIconWarning);
    if (problem == SelectionProblem::NoName)
        edtRptname->setFocus();
    else
        lkpTemplate->setFocus();
    return false;
}

Selection TSelectPrintModeForm::selection() const {
    Selection chosen;
    chosen.name = trimmedText(*edtRptname);
    chosen.printId = SelectedPrintID;
    chosen.filePath = SelectedFilePath;
    chosen.fileName = SelectedFileName;
    return chosen;
}

std::optional<Selection> ShowSelectionDialog(QWidget* owner, const Session& session,
                                             const SelectionRequest& request) {
    TSelectPrintModeForm form(owner, request.rows, request.mode, session);
    if (request.mode == SelectMode::Recover) form.edtRptname->setText(q(request.name));
    // A key that no row bears leaves the lookup empty, so OK then asks for a template unless its
    // row is hidden.
    if (request.chosenKey != 0) form.lkpTemplate->selectKey(request.chosenKey);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.selection();
}

} // namespace vx::templates
