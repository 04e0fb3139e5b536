#pragma once
// The design a designer edits, apart from any widget: the definition, its undo history, the saved
// state and the selection. Every change goes through edit(), one undoable command each, so the
// history is the single record of what changed and dirty() is "not at the saved state".
//
// The canvas, the panels and the workspace are views: they read the document, change it through
// edit() and setSelection(), and repaint when it signals; none of them calls another to stay in step.
#include "report/designer/design_edits.h"
#include "report/designer/field_palette.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QUndoStack;

namespace vx::report {

class DesignDocument : public QObject {
    Q_OBJECT
  public:
    explicit DesignDocument(QObject* parent = nullptr);
    ~DesignDocument() override;

    const ReportDefinition& definition() const { return definition_; }
    // Starts again from `definition`: the history is dropped and this is the saved state.
    void reset(ReportDefinition definition);

    // One undoable change. Consecutive edits with the same mergeKey (>= 0), such as the steps of one
    // drag, become one command. A change that leaves the design as it was is not recorded.
    void edit(const QString& description, const std::function<void(ReportDefinition&)>& change,
              int mergeKey = -1);
    void undo();
    void redo();
    QUndoStack& undoStack() const { return *undo_; }

    // The design has changes that were not saved.
    bool dirty() const;
    // false: the current design becomes the saved state; true: marked changed until the next save.
    void setDirty(bool dirty);

    // What is selected, in the order it was selected (the first is the anchor of alignment and
    // drags). Items that an edit, undo or redo takes away leave the selection with it; undo and redo
    // select the controls and columns they changed (or none, when they changed none).
    const std::vector<DesignItem>& selection() const { return selection_; }
    void setSelection(std::vector<DesignItem> items);
    // The selected controls, in selection order.
    std::vector<ControlRef> selectedControls() const;

    // The fields the designer knows of beyond the recordset (catalogue, sample document). Every edit
    // and reset declares the fields the design names and lacks (declareReferencedFields), as
    // part of the same change.
    const std::vector<KnownField>& knownFields() const { return known_; }
    void setKnownFields(std::vector<KnownField> known);
    // Names declared as Text because no known field answered them, while the design still
    // names them: what the designer warns of.
    const std::vector<std::string>& unresolvedFields() const { return unresolved_; }

  signals:
    // The definition changed (an edit, undo, redo or reset).
    void changed();
    void selectionChanged();
    void dirtyChanged(bool dirty);
    void unresolvedFieldsChanged();

  private:
    friend class DesignCommand;
    void setDefinition(const ReportDefinition& definition, bool selectChanged);
    void definitionChanged();
    void noteUnresolved(const std::vector<std::string>& declared);
    void dropResolved();

    ReportDefinition definition_;
    std::vector<DesignItem> selection_;
    std::vector<KnownField> known_;
    std::vector<std::string> unresolved_;
    std::unique_ptr<QUndoStack> undo_;
};

} // namespace vx::report
