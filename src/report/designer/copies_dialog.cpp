/*
 * Shows the copies as a one-column table and turns the edited rows back into copies. Each row
 * keeps, under Qt::UserRole, the index of the copy it came from, or -1 for a row added here.
 * copies() uses that index to start from the original copy, so its other settings survive
 * renaming, reordering and removing rows. The table's row order is the print order.
 */
#include "report/designer/copies_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vx::report {

namespace {
// The chinese ordinals a multi-part form counts its parts with: 第一联, 第二联, ...
QString nextCaption(int row) {
    static const char* const kNumbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    // Rows 0 to 9 take their ordinal from the table; from row 10 on, the caption holds the decimal
    // number row + 1, so row 10 gives 11.
    if (row < 10) return QString::fromUtf8("第%1联").arg(QString::fromUtf8(kNumbers[row]));
    return QString::fromUtf8("第%1联").arg(row + 1);
}
} // namespace

CopiesDialog::CopiesDialog(const std::vector<CopyDef>& copies, QWidget* parent)
    : QDialog(parent), original_(copies) {
    setWindowTitle(tr("Copies"));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(tr("The report prints once for each copy, in this order, each with its caption "
                               "([#CopyCaption#]). No copies: it prints once."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    table_ = new QTableWidget(0, 1);
    table_->setHorizontalHeaderLabels({tr("Caption")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(table_, 1);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add copy"));
    auto* remove = new QPushButton(tr("Remove copy"));
    auto* up = new QPushButton(tr("Up"));
    auto* down = new QPushButton(tr("Down"));
    for (QPushButton* button : {add, remove, up, down})
        row->addWidget(button);
    row->addStretch(1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        // The new row's index is the row count before insertion, so the first added copy gets the
        // first ordinal.
        addRow(nextCaption(table_->rowCount()), -1);
        table_->setCurrentCell(table_->rowCount() - 1, 0); // typing replaces the caption offered
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (table_->currentRow() >= 0) table_->removeRow(table_->currentRow());
    });
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Existing copies are added after the buttons are connected, each tagged with its index into
    // original_.
    for (std::size_t i = 0; i < copies.size(); ++i)
        addRow(QString::fromStdString(copies[i].caption), static_cast<int>(i));
    resize(420, 280);
}

void CopiesDialog::addRow(const QString& caption, int from) {
    const int r = table_->rowCount();
    table_->insertRow(r);
    auto* item = new QTableWidgetItem(caption);
    // The origin index travels with the item through moves and survives removal of other rows.
    item->setData(Qt::UserRole, from);
    table_->setItem(r, 0, item);
}

void CopiesDialog::moveCurrent(int by) {
    const int r = table_->currentRow(), to = r + by;
    // Moving past either end, or with no current row, does nothing.
    if (r < 0 || to < 0 || to >= table_->rowCount()) return;
    // The item is taken out before the row is removed, so it keeps its text and origin index.
    QTableWidgetItem* moving = table_->takeItem(r, 0);
    table_->removeRow(r);
    table_->insertRow(to);
    table_->setItem(to, 0, moving);
    table_->setCurrentCell(to, 0);
}

std::vector<CopyDef> CopiesDialog::copies() const {
    std::vector<CopyDef> out;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const QTableWidgetItem* item = table_->item(r, 0);
        const int from = item->data(Qt::UserRole).toInt();
        // A row added in the dialog (-1) starts from a default copy. Surrounding spaces are
        // trimmed from the caption.
        CopyDef copy = from >= 0 ? original_[static_cast<std::size_t>(from)] : CopyDef{};
        copy.caption = item->text().trimmed().toStdString();
        out.push_back(std::move(copy));
    }
    return out;
}

} // namespace vx::report
