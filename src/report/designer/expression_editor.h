#pragma once
// The designer's editors of what computes: an expression beside its property (checked as it is
// typed, with a dialog that offers the fields, parameters and functions), and a conditional
// format's rules as a small table.
#include "report/model/template_model.h"

#include <QDialog>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace vx::report {

// What is wrong with an expression text, as the editors show it ("column 5: ..."); empty when
// nothing is, and for an empty text.
QString expressionFault(const QString& text);

// A line with the expression, red with its fault as a tool tip while it has one, and a button to the
// expression dialog. `committed` when editing ends or the dialog is accepted.
class ExpressionEdit : public QWidget {
    Q_OBJECT
  public:
    ExpressionEdit(const ReportDefinition& def, const QString& text, QWidget* parent = nullptr);
    QLineEdit* line() const { return line_; }

  signals:
    void committed(const QString& text);

  private:
    void check();
    const ReportDefinition& def_;
    QLineEdit* line_;
};

// The expression, the names to pick from (fields and parameters of the report, then the page's),
// the functions with a line of help each; a double click inserts at the cursor. The fault shows
// under the expression as it is typed.
class ExpressionDialog : public QDialog {
    Q_OBJECT
  public:
    ExpressionDialog(const ReportDefinition& def, const QString& text, QWidget* parent = nullptr);
    QString text() const;
    QLabel* fault() const { return fault_; }

  private:
    void insert(const QString& piece);
    QLineEdit* edit_;
    QLabel* fault_;
};

// Conditional formats as rows: condition, colour, fill, bold, hidden. Accepting keeps what the
// rows say; a row without a condition is dropped.
class RulesDialog : public QDialog {
    Q_OBJECT
  public:
    RulesDialog(const ReportDefinition& def, const std::vector<FormatRule>& rules, QWidget* parent = nullptr);
    std::vector<FormatRule> rules() const;
    QTableWidget* table() const { return table_; }

  private:
    void addRow(const FormatRule& rule);
    const ReportDefinition& def_;
    QTableWidget* table_;
    std::vector<FormatRule> original_;
};

} // namespace vx::report
