#pragma once
// Public API of the report kit.
// The report designer widget: edits the definition of a bound report object. The design, its undo
// history and the selection are a widget-free document (design_document.h) that the canvas and the
// panels observe; this widget owns it and them, and adds the toolbar and the file commands. Every
// change goes through Edit(), one undoable command each, so the undo stack is the single record of
// what changed and Dirty() is "not at the saved state". The bound report sees the edits only when
// Post() commits them; Reload() throws the edits away and starts again from the report's definition.
//
// Open and save commands (toolbar, Ctrl+O / Ctrl+S) are raised as OpenReport / SaveReport with the
// default-action flag set; a handler that does the work itself clears it (SetDefaultAction(false)),
// otherwise the designer runs its own file dialog.
#include "report/designer/field_palette.h"
#include "report/model/template_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QToolBar;
class QUndoStack;
class QVBoxLayout;

namespace vx::report {

class DesignDocument;
class DesignWorkspace;
class Report;

class ReportDesigner : public QWidget {
    Q_OBJECT
  public:
    explicit ReportDesigner(QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // Binds the report whose definition is edited (nullptr unbinds) and reloads from it. The report
    // must outlive the binding.
    void SetReport(Report* report);
    Report* BoundReport() const { return report_; }

    // The design has changes that were not saved.
    bool Dirty() const;
    // false: the current design becomes the saved state; true: marked changed until the next save.
    void SetDirty(bool dirty);
    // Commits the design into the bound report's definition.
    void Post();
    // Rebuilds the design from the bound report's definition; edits and undo history are dropped.
    void Reload();

    // The design as edited (what Post commits).
    const ReportDefinition& Design() const;
    // One undoable change of the design. Consecutive edits with the same mergeKey (>= 0), such as
    // the steps of one drag, become one command. A change that leaves the design as it was is not
    // recorded.
    void Edit(const QString& description, const std::function<void(ReportDefinition&)>& change,
              int mergeKey = -1);
    QUndoStack* undoStack() const;
    // The design with its history and selection, as the canvas and panels see it.
    DesignDocument& document() const { return *document_; }

    // The fields known beyond the design's recordset (DesignDocument::setKnownFields): the fields
    // panel's palette, and what a field the design names is declared as.
    void SetKnownFields(std::vector<KnownField> known);

    // The flag that the open and save events hand to their handlers.
    bool DefaultAction() const { return defaultAction_; }
    void SetDefaultAction(bool on) { defaultAction_ = on; }

    // The commands as the toolbar and the shortcuts run them. Failures are shown in an error box.
    void RunOpenCommand();
    void RunSaveCommand();
    // The file the designer's own open or save last used (empty until then).
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string path) { fileName_ = std::move(path); }

    // New: a blank template on the paper and with the title a dialog asks for (one undoable edit).
    void RunNewCommand();
    enum class Command { Open, Save, Undo, Redo, New };
    QAction* action(Command command) const;
    QToolBar* toolBar() const { return toolBar_; }
    // The area under the toolbar where the canvas and panels live.
    QVBoxLayout* contentLayout() const { return content_; }
    // The canvas, panels and preview in the content area.
    DesignWorkspace& workspace() const { return *workspace_; }
    // The report the live preview lays out (owned by the caller; its events fill it), or nullptr
    // for sample rows made from the fields' types.
    void SetPreviewReport(Report* report);
    // Lays the design out in the preview tab, and shows the tab.
    void ShowPreview();
    // Puts `widget` on the preview tab's bar, after its own controls (the designer's owner adds
    // what feeds its preview report).
    void AddPreviewWidget(QWidget* widget);

  signals:
    void OpenReport();
    void SaveReport();
    // The design changed (an edit, undo, redo or reload).
    void designChanged();
    void dirtyChanged(bool dirty);

  private:
    void ownOpen();
    bool ownSave(); // false: cancelled

    Report* report_ = nullptr;
    std::unique_ptr<DesignDocument> document_;
    bool defaultAction_ = true;
    std::string fileName_;
    QToolBar* toolBar_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QAction* actions_[5] = {};
    // Declared after the document: the views that refer to it go first.
    std::unique_ptr<DesignWorkspace> workspace_;
};

} // namespace vx::report
