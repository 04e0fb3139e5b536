#pragma once
#include "report/viewer/print_viewer.h"

#include <QDialog>

namespace vx::report {

// The kit's own preview window: a viewer with the full toolbar; Excel exports itself.
class PreviewDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PreviewDialog(report::Report& report, QWidget* parent = nullptr);
    PrintViewer* viewer() const { return viewer_; }

  private:
    void exportExcel();
    report::Report& report_;
    PrintViewer* viewer_;
};

} // namespace vx::report
