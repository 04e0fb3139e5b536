#pragma once
// The template selection dialog of New (a name and the template to start from), Recover (a system
// template for the current one) and Leading-In (a .grf file and the template it replaces).
#include "templates/selection.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;

namespace vx::platform {
class DataSetTableModel;
}

namespace vx::templates {

class TitlePanel;

// A line edit that reports clicks (Leading-In: a click opens the file dialog).
class ClickableLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A combo box over a template list: shows printname, its value is the printid of the row whose
// name it shows (0 when none); typing locates a row by its name. The drop-down is a one-column grid.
class TemplateLookup : public QComboBox {
    Q_OBJECT
  public:
    TemplateLookup(QWidget* parent, platform::DataSet* rows);
    int key() const;
    // Chooses the row with this printid (tests, and a caller that preselects).
    bool selectKey(int printId);

  private:
    platform::DataSet* rows_;
    platform::DataSetTableModel* model_;
};

class TSelectPrintModeForm : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWidth = 484;
    static constexpr int kHeight = 221;

    // New hides the template row on the session's service line "10"; Leading-In's file dialog opens
    // where template files were last chosen (dialog_folder.h), never in the session's template folder.
    TSelectPrintModeForm(QWidget* owner, platform::DataSet* dataSet, SelectMode mode, const Session& session);

    const SelectMode selectMode;
    int SelectedPrintID = 0;
    std::string SelectedFilePath;
    std::string SelectedFileName;

    ClickableLineEdit* edtRptname = nullptr;
    TemplateLookup* lkpTemplate = nullptr;
    QLabel* lblNam = nullptr;
    QLabel* lblTpl = nullptr;
    QPushButton* okBtn = nullptr;
    QPushButton* quitBtn = nullptr;
    TitlePanel* pnlTop = nullptr;

    void btOkClick();
    void btCancelClick();
    void edtRptnameClick();

    // The results after OK.
    Selection selection() const;

  public slots:
    void done(int result) override; // FormCloseQuery runs here

  private:
    bool FormCloseQuery();

    std::string asTplPath_; // the template cache, which the file dialog avoids
};

// Creates the dialog for `request`, shows it modally, reads it and frees it.
std::optional<Selection> ShowSelectionDialog(QWidget* owner, const Session& session,
                                             const SelectionRequest& request);

} // namespace vx::templates
