#pragma once
// The print job's own preview window: the main report in the report kit's print viewer, with the
// viewer's toolbar and an export to an Excel workbook.
#include <QDialog>

namespace vx::report {
class PrintViewer;
class Report;
} // namespace vx::report

namespace vx::preview {

// The viewer's toolbar, by tool-control number (1 stands between groups).
inline constexpr int kPreviewToolbar[] = {1, 16, 14, 15, 17, 18, 1,  11, 12, 13,
                                          1, 8,  9,  10, 1,  60, 61, 1,  19};

class TPrintViewForm : public QDialog {
    Q_OBJECT
  public:
    explicit TPrintViewForm(QWidget* owner = nullptr);
    ~TPrintViewForm() override;

    // Shows `report` (owned by the caller, who keeps it alive) and starts the viewer.
    void AttachReport(report::Report& report);

    void GRPrintViewer1CloseButtonClick();
    void GRPrintViewer1CustomButtonClick(int btnId);

    report::PrintViewer* GRPrintViewer1() const { return viewer_; }
    // Where the Excel export is offered.
    static QString defaultExportFile();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormShow();
    void exportToExcel();

    report::PrintViewer* viewer_;
    report::Report* report_ = nullptr;
};

} // namespace vx::preview
