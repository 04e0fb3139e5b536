#pragma once
// The designer's New: the paper and the title a blank template starts from (blankTemplate).
#include "report/designer/field_palette.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vx::report {

class NewTemplateDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NewTemplateDialog(QWidget* parent = nullptr);
    NewPaper paper() const;
    std::string title() const;
    QComboBox* paperBox() const { return paper_; }
    QLineEdit* titleEdit() const { return title_; }

  private:
    QComboBox* paper_;
    QLineEdit* title_;
};

} // namespace vx::report
