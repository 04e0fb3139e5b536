#pragma once
// The main window: parses the LaunchUrl at construction and dispatches on the operation type when
// shown. In --batch it is never shown; FormShow is called directly.
#include "app/command_line.h"
#include "core/session.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vx::app {
class PrintProgressPanel;
}

namespace vx::print {
class PrintJob;
}

namespace vx::templates {
class TemplateListPanel;
class TemplateManager;
} // namespace vx::templates

namespace vx::app {

class SettingsPanel;

class TModeDesignForm : public QWidget {
    Q_OBJECT
  public:
    // Throws what start-up throws (a "modeid" that is not an integer, a malformed accname).
    TModeDesignForm(const CommandLine& commandLine, QWidget* parent = nullptr);
    ~TModeDesignForm() override;

    // Runs the operation of the LaunchUrl. Returns true when the program is to end right away
    // (print mode, or any mode in --batch), with exitCode() set.
    bool FormShow();
    int exitCode() const { return exitCode_; }

    // Settings panel (built for the settings mode only).
    void BtnRegisterClick();
    void BtnOkClick();
    bool settingsShown() const;
    bool templateListShown() const;

    // Template list (operation type 2, the only mode that builds it). The handlers hand over to the
    // template manager.
    void LoadTemplateList();
    void AddBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void RestoreBtnClick();
    void InputBtnClick();
    void OutputBtnClick();
    void CloseBtnClick();
    void AppendTemplate();
    void EditTemplate();
    templates::TemplateManager& templateManager() const { return *templates_; }
    templates::TemplateListPanel* templateListPanel() const { return plnList; }
    // The print job's progress (print mode with a window, while the job runs and after).
    PrintProgressPanel* printProgress() const { return printProgress_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildWindow();
    void buildTemplateList();
    void buildSettings();
    void ParseLaunchUrl();
    bool RunPrintMode();
    void showPrintProgress();
    bool RunDesignMode();
    void ShowSettings();
    void connectTemplateButtons();

    CommandLine commandLine_;
    // Parsed from the LaunchUrl once, at construction.
    Session session_;
    // The print job's datasets, reply document and report components: created with the window.
    std::unique_ptr<print::PrintJob> printJob_;
    // The template list and its commands.
    std::unique_ptr<templates::TemplateManager> templates_;
    int exitCode_ = 0;
    bool shownOnce_ = false;
    bool printing_ = false;
    PrintProgressPanel* printProgress_ = nullptr;

    QLabel* lblTitle = nullptr;
    templates::TemplateListPanel* plnList = nullptr;
    SettingsPanel* pnlSet = nullptr;
    QPushButton* BtnRegister = nullptr;
    QCheckBox* cbShow = nullptr;
    QPushButton* BtnOk = nullptr;
};

} // namespace vx::app
