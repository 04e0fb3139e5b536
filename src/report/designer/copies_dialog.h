#pragma once
// The report's copies (联次) as a small list: one caption a row, in print order. Accepting keeps
// what the rows say, empty captions included (a copy may print without one).
#include "report/model/template_model.h"

#include <QDialog>

#include <vector>

class QTableWidget;

namespace vx::report {

class CopiesDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CopiesDialog(const std::vector<CopyDef>& copies, QWidget* parent = nullptr);
    std::vector<CopyDef> copies() const;
    QTableWidget* table() const { return table_; }

  private:
    void addRow(const QString& caption, int from);
    void moveCurrent(int by);
    QTableWidget* table_;
    std::vector<CopyDef> original_; // what the table does not show stays with each copy
};

} // namespace vx::report
