#include "report/designer/design_document.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <optional>

namespace vx::report {

// Keeps the design before and after one change: undo and redo are exact, whatever the change was.
class DesignCommand : public QUndoCommand {
  public:
    DesignCommand(DesignDocument& document, const QString& text, ReportDefinition before,
                  ReportDefinition after, int mergeKey)
        : QUndoCommand(text), document_(document), before_(std::move(before)), after_(std::move(after)),
          mergeKey_(mergeKey) {}

    void undo() override { document_.setDefinition(before_, true); }
    // The first redo is the edit itself: its caller chooses what is selected after it.
    void redo() override {
        document_.setDefinition(after_, !first_);
        first_ = false;
    }
    int id() const override { return mergeKey_; }
    bool mergeWith(const QUndoCommand* other) override {
        after_ = static_cast<const DesignCommand*>(other)->after_;
        // A drag that ends where it began leaves nothing to undo.
        setObsolete(after_ == before_);
        return true;
    }

  private:
    DesignDocument& document_;
    ReportDefinition before_, after_;
    int mergeKey_;
    bool first_ = true;
};

DesignDocument::DesignDocument(QObject* parent) : QObject(parent), undo_(std::make_unique<QUndoStack>()) {
    connect(undo_.get(), &QUndoStack::cleanChanged, this, [this](bool clean) { emit dirtyChanged(!clean); });
}

DesignDocument::~DesignDocument() {
    // The commands refer back to this document; they go first.
    undo_.reset();
}

void DesignDocument::reset(ReportDefinition definition) {
    undo_->clear(); // also back at the saved state
    definition_ = std::move(definition);
    noteUnresolved(declareReferencedFields(definition_, known_));
    definitionChanged();
}

void DesignDocument::edit(const QString& description, const std::function<void(ReportDefinition&)>& change,
                          int mergeKey) {
    ReportDefinition after = definition_;
    change(after);
    noteUnresolved(declareReferencedFields(after, known_));
    if (after == definition_) return;
    undo_->push(new DesignCommand(*this, description, definition_, std::move(after), mergeKey));
}

void DesignDocument::setKnownFields(std::vector<KnownField> known) {
    known_ = std::move(known);
    emit changed(); // the fields panel lists them
}

void DesignDocument::noteUnresolved(const std::vector<std::string>& declared) {
    if (declared.empty()) return;
    for (const std::string& name : declared)
        if (std::none_of(unresolved_.begin(), unresolved_.end(),
                         [&](const std::string& n) { return equalsIgnoreCase(n, name); }))
            unresolved_.push_back(name);
    emit unresolvedFieldsChanged();
}

void DesignDocument::dropResolved() {
    const std::vector<std::string> named = referencedFieldNames(definition_);
    const auto gone = std::erase_if(unresolved_, [&](const std::string& name) {
        return std::none_of(named.begin(), named.end(),
                            [&](const std::string& n) { return equalsIgnoreCase(n, name); }) ||
               findKnownField(known_, name);
    });
    if (gone > 0) emit unresolvedFieldsChanged();
}

void DesignDocument::undo() {
    undo_->undo();
}

void DesignDocument::redo() {
    undo_->redo();
}

bool DesignDocument::dirty() const {
    return !undo_->isClean();
}

void DesignDocument::setDirty(bool dirty) {
    if (dirty)
        undo_->resetClean(); // no state of the history is the saved one any more
    else
        undo_->setClean();
}

void DesignDocument::setSelection(std::vector<DesignItem> items) {
    if (items == selection_) return;
    selection_ = std::move(items);
    emit selectionChanged();
}

std::vector<ControlRef> DesignDocument::selectedControls() const {
    std::vector<ControlRef> out;
    for (const DesignItem& item : selection_)
        if (item.kind == DesignItem::Kind::Control) out.push_back(item.controlRef());
    return out;
}

void DesignDocument::setDefinition(const ReportDefinition& definition, bool selectChanged) {
    // Undo and redo select what they changed, so the user sees what came back. When that is
    // nothing (a removal redone), the selection keeps only controls and columns whose index still
    // names the same one: after a removal an index may name the next.
    std::optional<std::vector<DesignItem>> select;
    if (selectChanged) {
        select = changedItems(definition_, definition);
        if (select->empty()) {
            select = selection_;
            std::erase_if(*select, [&](const DesignItem& item) {
                if (!exists(definition, item)) return true;
                if (item.kind == DesignItem::Kind::Control) {
                    const ControlDef* was = findControl(definition_, item.controlRef());
                    const ControlDef* is = findControl(definition, item.controlRef());
                    return !was || !is || !(*was == *is);
                }
                if (item.kind == DesignItem::Kind::Column)
                    return !exists(definition_, item) || !exists(definition, item) ||
                           !(definition_.detailGrid->columns[static_cast<std::size_t>(item.index)] ==
                             definition.detailGrid->columns[static_cast<std::size_t>(item.index)]);
                return false;
            });
        }
    }
    definition_ = definition; // assigned, so the strings and lists of a design of the same shape are reused
    definitionChanged();
    if (select) setSelection(std::move(*select));
}

void DesignDocument::definitionChanged() {
    // A view that reads the selection while it repaints must not meet an item that is gone.
    const auto gone =
        std::erase_if(selection_, [&](const DesignItem& item) { return !exists(definition_, item); });
    dropResolved();
    emit changed();
    if (gone > 0) emit selectionChanged();
}

} // namespace vx::report
