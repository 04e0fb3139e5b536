/*
 * Implements the designer's expression and conditional-format editors. `expressionFault` parses a
 * text with `Expression::parse` and turns an `ExpressionError` into a "column N: message" string.
 * `ExpressionEdit` recolours its line and sets the tool tip from that string on every change, and
 * `ExpressionDialog` enables OK only while the string is empty. `ExpressionEdit` opens the dialog
 * from its "fx" button and emits `committed` when a modified line finishes editing or the dialog
 * is accepted. `RulesDialog` builds one table row per `FormatRule`, and `rules()` reads the rows
 * back, starting each from its original rule.
 */
#include "report/designer/expression_editor.h"

#include "report/model/expression.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

namespace vx::report {

namespace {
// Uses the view's explicit size, so the view need not be null-terminated.
QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Names an expression may use, as it would write them: in braces when they are no plain name.
QString written(const std::string& name) {
    // A name is plain only when parsing it alone gives an expression whose single name is exactly
    // that text and which has no totals. A name that fails to parse, or parses into anything else,
    // is offered wrapped as "{name}".
    auto parsed = Expression::parse(name);
    const auto* e = std::get_if<Expression>(&parsed);
    const bool plain = e && e->names().size() == 1 && e->names()[0] == name && e->totals().empty();
    return plain ? q(name) : "{" + q(name) + "}";
}
} // namespace

QString expressionFault(const QString& text) {
    // Blank or whitespace-only text is not a fault, so an empty property is never shown red and
    // the dialog's OK stays enabled for it.
    if (text.trimmed().isEmpty()) return {};
    auto parsed = Expression::parse(text.toStdString());
    if (const auto* e = std::get_if<ExpressionError>(&parsed))
        return ExpressionEdit::tr("column %1: %2").arg(e->column).arg(q(e->message));
    return {};
}

// `def_` is a reference, so the definition must outlive this edit and every dialog it opens.
ExpressionEdit::ExpressionEdit(const ReportDefinition& def, const QString& text, QWidget* parent)
    : QWidget(parent), def_(def) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    line_ = new QLineEdit(text);
    line_->setFrame(false);
    line_->setPlaceholderText(tr("e.g. quantity * price"));
    auto* more = new QToolButton;
    more->setText(QStringLiteral("fx"));
    more->setToolTip(tr("Edit the expression…"));
    row->addWidget(line_, 1);
    row->addWidget(more);
    // Runs on every text change, including the `setText` after the dialog is accepted.
    connect(line_, &QLineEdit::textChanged, this, &ExpressionEdit::check);
    // `editingFinished` also fires when focus simply leaves. `isModified` filters out those cases,
    // so `committed` is emitted only for real edits.
    connect(line_, &QLineEdit::editingFinished, this, [this] {
        if (line_->isModified()) emit committed(line_->text());
    });
    connect(more, &QToolButton::clicked, this, [this] {
        // The modal dialog starts from the line's current text. On accept, the text is copied back
        // and `committed` is emitted directly, because `setText` clears the modified flag that the
        // `editingFinished` path relies on.
        ExpressionDialog dialog(def_, line_->text(), this);
        if (dialog.exec() != QDialog::Accepted) return;
        line_->setText(dialog.text());
        emit committed(dialog.text());
    });
    // Colours the text given at construction before any edit happens.
    check();
}

void ExpressionEdit::check() {
    const QString fault = expressionFault(line_->text());
    QPalette palette = line_->palette();
    // When there is no fault, the colour is reset to the palette's window-text colour, so a line
    // that was red turns normal again once fixed.
    palette.setColor(QPalette::Text,
                     fault.isEmpty() ? palette.color(QPalette::WindowText) : QColor(0xC0, 0, 0));
    line_->setPalette(palette);
    line_->setToolTip(fault);
}

// `def` is only read while the lists are filled; the dialog keeps no reference to it.
ExpressionDialog::ExpressionDialog(const ReportDefinition& def, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Expression"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(text);
    fault_ = new QLabel;
    fault_->setStyleSheet(QStringLiteral("color: #C00000"));
    layout->addWidget(new QLabel(tr("Expression:")));
    layout->addWidget(edit_);
    layout->addWidget(fault_);

    auto* lists = new QHBoxLayout;
    auto* names = new QListWidget;
    // Each item shows the name with its kind. `UserRole` holds just the name, which is what a
    // double click inserts.
    auto addName = [names](const QString& name, const QString& what) {
        auto* item = new QListWidgetItem(name + "  — " + what);
        item->setData(Qt::UserRole, name);
        names->addItem(item);
    };
    // Fields are offered only when the design has a detail grid.
    if (def.detailGrid)
        for (const auto& f : def.detailGrid->recordset.fields)
            addName(written(f.name), tr("field"));
    for (const auto& p : def.parameters)
        addName(written(p.name), tr("parameter"));
    // Page names are added as literal text, without going through `written`.
    for (const char* page : {"PageNumber", "PageCount", "PrintDate", "PrintTime", "Title"})
        addName(QString::fromLatin1(page), tr("page"));
    addName(QStringLiteral("CopyCaption"), tr("copy's caption"));
    auto* functions = new QListWidget;
    // A function item inserts its name followed by "(". Its help is translated under the
    // "vx::report::ExpressionEditor" context.
    for (const ExpressionFunction& f : expressionFunctions()) {
        auto* item = new QListWidgetItem(
            q(f.signature) + "\n    " +
            QCoreApplication::translate("vx::report::ExpressionEditor", std::string(f.help).c_str()));
        item->setData(Qt::UserRole, q(f.name) + "(");
        functions->addItem(item);
    }
    auto column = [](const QString& title, QWidget* list) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(title));
        box->addWidget(list);
        return box;
    };
    lists->addLayout(column(tr("Fields and parameters"), names), 1);
    // The functions column gets twice the stretch of the names column.
    lists->addLayout(column(tr("Functions"), functions), 2);
    layout->addLayout(lists, 1);
    layout->addWidget(new QLabel(tr("Operators: + - × ÷ %   = <> < <= > >=   and or not   & joins texts")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QListWidget* list : {names, functions})
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { insert(item->data(Qt::UserRole).toString()); });
    // The same fault check as the line editor, but the fault shows in the label and OK is disabled
    // while there is one.
    auto check = [this, buttons] {
        const QString fault = expressionFault(edit_->text());
        fault_->setText(fault);
        buttons->button(QDialogButtonBox::Ok)->setEnabled(fault.isEmpty());
    };
    connect(edit_, &QLineEdit::textChanged, this, check);
    // Checks the initial text, so a faulty starting expression opens with OK disabled.
    check();
    resize(640, 420);
}

QString ExpressionDialog::text() const {
    return edit_->text();
}

void ExpressionDialog::insert(const QString& piece) {
    // `insert` replaces any selection at the cursor. Focus returns to the line so typing can
    // continue after a double click in a list.
    edit_->insert(piece);
    edit_->setFocus();
}

// `original_` keeps a copy of the rules so that `rules()` can carry over settings the table has no
// column for.
RulesDialog::RulesDialog(const ReportDefinition& def, const std::vector<FormatRule>& rules, QWidget* parent)
    : QDialog(parent), def_(def), original_(rules) {
    setWindowTitle(tr("Conditional formats"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("For each record, the first rule that holds sets what it names.")));
    table_ = new QTableWidget(0, 5);
    table_->setHorizontalHeaderLabels({tr("Condition"), tr("Color"), tr("Fill"), tr("Bold"), tr("Hide")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->verticalHeader()->setVisible(false);
    layout->addWidget(table_, 1);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add rule"));
    auto* remove = new QPushButton(tr("Remove rule"));
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        FormatRule rule;
        // A new row starts from a fresh `FormatRule` with a preset text colour.
        rule.color = 0xC00000;
        addRow(rule);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // `currentRow()` is -1 when nothing is selected, so the click does nothing. Each remaining
        // row keeps its source index in its vertical header item.
        if (table_->currentRow() >= 0) table_->removeRow(table_->currentRow());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (const auto& rule : rules)
        addRow(rule);
    resize(620, 300);
}

void RulesDialog::addRow(const FormatRule& rule) {
    const int r = table_->rowCount();
    table_->insertRow(r);
    // Created without a parent; `setCellWidget` gives the table ownership.
    auto* condition = new ExpressionEdit(def_, q(rule.condition));
    table_->setCellWidget(r, 0, condition);
    // An unset colour shows as an empty line with the "unchanged" placeholder.
    auto colorEdit = [](const std::optional<Color>& c) {
        auto* edit = new QLineEdit(c ? q(colorName(*c)) : QString());
        edit->setFrame(false);
        edit->setPlaceholderText(RulesDialog::tr("unchanged"));
        return edit;
    };
    table_->setCellWidget(r, 1, colorEdit(rule.color));
    table_->setCellWidget(r, 2, colorEdit(rule.fill));
    auto* bold = new QCheckBox;
    // Partially checked means bold is left unset. Checked or unchecked forces bold on or off.
    bold->setTristate(true);
    bold->setCheckState(!rule.font.bold   ? Qt::PartiallyChecked
                        : *rule.font.bold ? Qt::Checked
                                          : Qt::Unchecked);
    table_->setCellWidget(r, 3, bold);
    auto* hide = new QCheckBox;
    // Hide is checked only when `visible` is set and false.
    hide->setChecked(rule.visible && !*rule.visible);
    table_->setCellWidget(r, 4, hide);
    // What the table does not show (italic, size...) stays with the rule.
    table_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r)));
    // While the constructor adds rows, row r comes from `original_[r]` and records r. A row at an
    // index past `original_` records -1, meaning a fresh rule.
    table_->verticalHeaderItem(r)->setData(Qt::UserRole, r < static_cast<int>(original_.size()) ? r : -1);
}

std::vector<FormatRule> RulesDialog::rules() const {
    std::vector<FormatRule> out;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const int from = table_->verticalHeaderItem(r)->data(Qt::UserRole).toInt();
        // Starting from the original rule keeps italic, size and the other settings the table does
        // not show.
        FormatRule rule = from >= 0 ? original_[static_cast<std::size_t>(from)] : FormatRule{};
        rule.condition =
            qobject_cast<ExpressionEdit*>(table_->cellWidget(r, 0))->line()->text().trimmed().toStdString();
        // A condition that is blank after trimming drops the whole row, whatever its other cells
        // say.
        if (rule.condition.empty()) continue;
        // Each colour cell's trimmed text is passed through `parseColor`, replacing the rule's
        // colour.
        rule.color =
            parseColor(qobject_cast<QLineEdit*>(table_->cellWidget(r, 1))->text().trimmed().toStdString());
        rule.fill =
            parseColor(qobject_cast<QLineEdit*>(table_->cellWidget(r, 2))->text().trimmed().toStdString());
        const Qt::CheckState bold = qobject_cast<QCheckBox*>(table_->cellWidget(r, 3))->checkState();
        rule.font.bold =
            bold == Qt::PartiallyChecked ? std::nullopt : std::optional<bool>(bold == Qt::Checked);
        const bool hidden = qobject_cast<QCheckBox*>(table_->cellWidget(r, 4))->isChecked();
        // An unchecked Hide clears `visible` to `nullopt` rather than true, so these rows never
        // force visibility on.
        rule.visible = hidden ? std::optional<bool>(false) : std::nullopt;
        out.push_back(std::move(rule));
    }
    return out;
}

} // namespace vx::report
