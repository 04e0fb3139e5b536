/*
 * A small modal dialog for New that asks for a paper and a title. It gives them back through
 * paper() and title(), which are read after exec() returns Accepted. The paper choice is kept as
 * each combo item's data, so the order of the items does not matter to the caller.
 */
#include "report/designer/new_template_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace vx::report {

NewTemplateDialog::NewTemplateDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("New template"));
    auto* form = new QFormLayout(this);
    // The object names "paper" and "title" let code outside the dialog find these two widgets by
    // name.
    paper_ = new QComboBox(this);
    paper_->setObjectName("paper");
    // The papers business forms are printed on; any other is set in the page's properties.
    paper_->addItem(tr("A4 portrait"), static_cast<int>(NewPaper::A4Portrait));
    paper_->addItem(tr("A4 landscape"), static_cast<int>(NewPaper::A4Landscape));
    paper_->addItem(tr("A5 landscape"), static_cast<int>(NewPaper::A5Landscape));
    paper_->addItem(tr("A5 portrait"), static_cast<int>(NewPaper::A5Portrait));
    form->addRow(tr("Paper"), paper_);
    title_ = new QLineEdit(this);
    title_->setObjectName("title");
    form->addRow(tr("Title"), title_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

NewPaper NewTemplateDialog::paper() const {
    // Reads the integer stored with the current item and casts it back to NewPaper. Picking "A5
    // landscape" therefore gives NewPaper::A5Landscape.
    return static_cast<NewPaper>(paper_->currentData().toInt());
}

std::string NewTemplateDialog::title() const {
    // Leading and trailing blanks are dropped, so "  Q1 report " comes back as "Q1 report", and a
    // title of only spaces comes back empty.
    return title_->text().trimmed().toStdString();
}

} // namespace vx::report
