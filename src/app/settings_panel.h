#pragma once
// The settings panel of the main window: the self-check (the same lines as `vxprint --doctor`),
// the version, the data folder with a button that opens it, the user's trusted print services,
// Register, Help (the installed user guide), "Preview before print", OK.
#include "app/doctor.h"

#include <QFrame>

#include <functional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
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

    QPushButton* registerButton() const { return btnRegister_; }
    QPushButton* helpButton() const { return btnHelp_; }
    QPushButton* okButton() const { return btnOk_; }
    QPushButton* openFolderButton() const { return btnOpenFolder_; }
    QCheckBox* previewCheckBox() const { return cbShow_; }
    QLineEdit* trustedHostsEdit() const { return leTrusted_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showChecks();
    void openDataFolder();
    void saveTrustedHosts();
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
    QPushButton* btnOk_ = nullptr;
};

} // namespace vx::app
