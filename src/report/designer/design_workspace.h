#pragma once
// What fills the designer under its toolbar: the toolbox, the canvas with rulers in a scroll area,
// the object tree, the property editor and the fields panel beside it, and the live preview tab, all
// views of one design document. Also adds the editing commands (cut, copy, paste, delete, align,
// size, order, zoom, snap) to the designer's toolbar.
#include "report/designer/band_pictures.h"
#include "report/model/template_model.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace vx::report {

class DesignCanvas;
class DesignDocument;
class FieldsPanel;
class ObjectTree;
class PrintViewer;
class PropertyEditor;
class Report;

// The warning bar's line for a finding: what it is, where, and by how many millimetres.
QString cutOffMessage(const ReportDefinition& def, const DesignCutOff& cut);

class DesignWorkspace : public QWidget {
    Q_OBJECT
  public:
    // The commands go on `commandBar` (the designer's toolbar).
    DesignWorkspace(DesignDocument& document, QToolBar& commandBar, QWidget* parent = nullptr);
    ~DesignWorkspace() override;

    DesignCanvas& canvas() const { return *canvas_; }
    PropertyEditor& propertyEditor() const { return *properties_; }
    ObjectTree& objectTree() const { return *tree_; }
    FieldsPanel& fieldsPanel() const { return *fields_; }
    QTabWidget& tabs() const { return *tabs_; }
    PrintViewer& previewViewer() const { return *viewer_; }

    // The preview shows `report` (owned by the caller) with the design as its definition, its own
    // events filling it; nullptr: the workspace's report with `sampleRows` rows made from the
    // fields' types.
    void setPreviewReport(Report* report);
    int sampleRows() const;
    void setSampleRows(int rows);
    // Lays the design out in the preview tab (and shows it).
    void showPreview();

  private:
    void addCommands(QToolBar& bar);
    void showFindings();
    void fitWidth();
    void fitPage();

    DesignDocument& document_;
    QTabWidget* tabs_;
    QScrollArea* scroll_;
    QLabel* findingsBar_;
    DesignCanvas* canvas_;
    PropertyEditor* properties_;
    ObjectTree* tree_;
    FieldsPanel* fields_;
    PrintViewer* viewer_;
    QSpinBox* rows_;
    std::unique_ptr<Report> sampleReport_;
    Report* previewReport_ = nullptr;
};

} // namespace vx::report
