#pragma once
// The settings panel of the main window: the self-check (the same lines as `vxprint --doctor`),
// the version, the data folder with a button that opens it, the user's trusted print services,
// each printer's offset with its calibration page, Register, Help (the installed user guide),
// "Preview before print", OK.
#include "app/doctor.h"

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace vx::app {

class SettingsPanel : public QFrame {
    Q_OBJECT
  public:
    using GatherFacts = std::function<DoctorFacts()>;
    // The window's size while the panel shows.
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 560;

    SettingsPanel(QWidget* parent, GatherFacts gatherFacts);

    // Gathers the facts anew and shows the checks (also done when the panel is first shown).
    void refreshChecks();
    const std::vector<DoctorCheck>& checks() const { return checks_; }
    // The printers whose offsets the panel edits (at first the spooler's).
    void showPrinters(const std::vector<std::string>& printers);

    QPushButton* registerButton() const { return btnRegister_; }
    QPushButton* helpButton() const { return btnHelp_; }
    QPushButton* okButton() const { return btnOk_; }
    QPushButton* openFolderButton() const { return btnOpenFolder_; }
    QCheckBox* previewCheckBox() const { return cbShow_; }
    QLineEdit* trustedHostsEdit() const { return leTrusted_; }
    QComboBox* offsetPrinterBox() const { return cbOffsetPrinter_; }
    QDoubleSpinBox* offsetXBox() const { return sbOffsetX_; }
    QDoubleSpinBox* offsetYBox() const { return sbOffsetY_; }
    QDoubleSpinBox* offsetScaleBox() const { return sbOffsetScale_; }
    QPushButton* calibrateButton() const { return btnCalibrate_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showChecks();
    void openDataFolder();
    void saveTrustedHosts();
    QLayout* buildOffsetRow();
    void showPrinterOffset();
    void savePrinterOffset();
    void printCalibrationPage();
    void openUserGuide();

    GatherFacts gatherFacts_;
    std::vector<DoctorCheck> checks_;
    bool checkedOnce_ = false;

    QGridLayout* checkGrid_ = nullptr;
    QLabel* lblFolder_ = nullptr;
    QPushButton* btnOpenFolder_ = nullptr;
    QPushButton* btnRegister_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    QCheckBox* cbShow_ = nullptr;
    QLineEdit* leTrusted_ = nullptr;
    QComboBox* cbOffsetPrinter_ = nullptr;
    QDoubleSpinBox* sbOffsetX_ = nullptr;
    QDoubleSpinBox* sbOffsetY_ = nullptr;
    QDoubleSpinBox* sbOffsetScale_ = nullptr;
    QPushButton* btnCalibrate_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

} // namespace vx::app
