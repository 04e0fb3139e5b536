#pragma once
// The print job's own preview window: the main report in the report kit's print viewer, with the
// viewer's toolbar and an export to an Excel workbook.
#include "core/session.h"
#include "report/viewer/print_viewer.h"

#include <QDialog>

namespace vx::preview {

// The viewer's toolbar, in order.
inline constexpr int kPreviewToolbar[] = {
    report::ToolSeparator,  report::ToolPrint,     report::ToolPageSetup, report::ToolExport,
    report::ToolQuickPrint, report::ToolPageList,  report::ToolSeparator, report::ToolFitWidth,
    report::ToolFitPage,    report::ToolZoomBox,   report::ToolSeparator, report::ToolPriorPage,
    report::ToolPageNumber, report::ToolNextPage,  report::ToolSeparator, report::ToolContinuous,
    report::ToolExcel,      report::ToolSeparator, report::ToolClose};

class TPrintViewForm : public QDialog {
    Q_OBJECT
  public:
    // The custom buttons' messages carry the session's title.
    explicit TPrintViewForm(const Session& session, QWidget* owner = nullptr);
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
    std::string m_asTitle;
};

} // namespace vx::preview
