#pragma once
// Public API of the report kit.
// The print viewer: pages of a report with zoom, page list, navigation, print, page setup and
// export, under a toolbar built from tool-control numbers (docs/toolbar-controls.md). Start()
// generates the report and lays it out in slices between window events, so the first pages show
// while the rest is still being laid out.
#include "report/layout/layout.h"
#include "report/model/template_model.h"
#include "report/output/print_options.h"

#include <QImage>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QScrollArea;
class QSpinBox;
class QComboBox;
class QToolBar;
class QTimer;

namespace vx::report {

class Report;
class PageView;
class PageOutput;

// Tool-control numbers of AddToolbarControl.
enum ToolControl : int {
    ToolSeparator = 1,
    ToolFirstPage = 2,
    ToolLastPage = 3,
    ToolZoomIn = 4,
    ToolZoomOut = 5,
    ToolRefresh = 6,
    ToolPriorPage = 8,
    ToolPageNumber = 9,
    ToolNextPage = 10,
    ToolFitWidth = 11,
    ToolFitPage = 12,
    ToolZoomBox = 13,
    ToolPageSetup = 14,
    ToolExport = 15,
    ToolPrint = 16,
    ToolQuickPrint = 17,
    ToolPageList = 18,
    ToolClose = 19,
    ToolContinuous = 60,
    ToolExcel = 61,
    ToolFirstCustom = 100,
};
// Custom-button ids the viewer reports for exports it leaves to its owner.
constexpr int kExcelFromExportMenu = 50;
constexpr int kExcelButton = 61;

class PrintViewer : public QWidget {
    Q_OBJECT
  public:
    explicit PrintViewer(QWidget* parent = nullptr);
    ~PrintViewer() override;

    // The report shown; owned by the caller, who keeps it alive while the viewer runs.
    void SetReport(report::Report* report);
    report::Report* Report() const { return report_; }
    // Generates the report (its events fire) and starts laying it out.
    void Start();
    // The designer's preview: the empty cells of a label sheet outlined too (from the next Start).
    void SetOutlineLabelCells(bool on) { outlineLabelCells_ = on; }
    // Stops laying out; the pages so far stay.
    void Stop();
    // Between Start and Stop.
    bool Running() const { return running_; }
    // While true the toolbar is disabled (the owner runs a long task such as an export).
    bool Busy() const { return busy_; }
    void SetBusy(bool busy);

    void ResetToolbarContent();
    void AddToolbarControl(int type);
    void UpdateToolbar();

    // Navigation and zoom, as the toolbar does them.
    int pageCount() const;
    int currentPage() const { return current_; } // from 0
    void setCurrentPage(int index);
    double zoom() const { return zoom_; } // 1 = 100 %
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    void setContinuous(bool on);
    bool layoutDone() const;
    // The generated document (null before Start); the failure text when generation failed.
    std::shared_ptr<const Document> document() const { return document_; }
    const QString& errorText() const { return error_; }
    // Page setup override applied at each generation (the viewer's page setup command).
    void setPageSetup(std::optional<PageSetup> page);
    // Of a report with copies, only the first (the designer's preview of its sample rows).
    void setFirstCopyOnly(bool on) { firstCopyOnly_ = on; }

    // Commands of the toolbar, callable directly. Printing and the PDF export send the pages one
    // at a time under a small progress window whose Cancel stops them between pages; failures are
    // shown in a message box.
    void printWithDialog();
    void quickPrint(); // the default printer
    void print(const PrintOptions& options);
    void pageSetup();
    void exportPdf();
    void exportPng();
    void triggerTool(int type); // runs what the tool control of that number does

  signals:
    void closeButtonClicked();
    void customButtonClicked(int id);
    void generationFailed(const QString& message);
    void pagesChanged();
    void layoutFinished();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Fit width and fit page follow the window's size.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void layoutSlice();
    // The pages laid out so far; on the last, the end of the layout.
    void showLayoutProgress();
    void refit();
    void fail(const QString& message);
    // Lays out the rest of the report; false (the failure shown) when that fails.
    bool finishLayout();
    // Sends `pages` of the document into the output `open` makes for it, as print() describes.
    void sendWithProgress(const QString& label,
                          const std::function<std::unique_ptr<PageOutput>(const Document&)>& open,
                          const std::vector<int>& pages);
    void refreshChrome();
    void addTool(int type);
    struct ToolDef {
        int id;
        const char* caption; // source text, translated where shown
        QStyle::StandardPixmap icon;
        void (*action)(PrintViewer&);
    };
    static const ToolDef* toolDef(int type);

    report::Report* report_ = nullptr;
    std::unique_ptr<LayoutJob> job_;
    std::shared_ptr<const Document> document_;
    std::optional<PageSetup> pageOverride_;
    bool firstCopyOnly_ = false;
    bool outlineLabelCells_ = false;
    bool running_ = false;
    bool busy_ = false;
    bool continuous_ = true;
    int current_ = 0;
    double zoom_ = 1.0;
    enum class ZoomMode { Fixed, FitWidth, FitPage } zoomMode_ = ZoomMode::FitWidth;
    QString error_;
    std::vector<int> tools_;

    QToolBar* toolbar_;
    QScrollArea* scroll_;
    PageView* view_;
    QListWidget* pageList_;
    QProgressBar* progress_;
    QLabel* status_;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QTimer* timer_;
    friend class PageView;
};

} // namespace vx::report
