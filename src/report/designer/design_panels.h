#pragma once
// The designer's side panels: the property editor and the object tree, both driven by the property
// description (design_properties.h), and the fields and parameters panel whose fields drag onto the
// canvas. Views of the design document: they follow its selection and set it in turn.
#include "report/designer/design_properties.h"

#include <QIcon>
#include <QStyle>
#include <QWidget>

#include <map>

class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx::report {

class DesignDocument;

class PropertyEditor : public QWidget {
    Q_OBJECT
  public:
    explicit PropertyEditor(DesignDocument& document, QWidget* parent = nullptr);
    // Sets a property of every selected item, as the editor's widgets do: one undoable edit.
    void setValue(const QString& key, const QVariant& value);
    QTableWidget* table() const { return table_; }
    QLabel* title() const { return title_; }

  private:
    void rebuildLater();
    void rebuild();
    void addCopiesRow();
    QWidget* editorFor(const PropertyDesc& desc, const QVariant& value, bool mixed);
    // The editor of a value the items inherit (see inheritedValue): it shows greyed, "(inherited)"
    // after it, and a value entered sets it on the items; nullptr for an editor that has no such form.
    QWidget* inheritedEditorFor(const PropertyDesc& desc, const QVariant& value);
    std::vector<DesignItem> items() const;

    DesignDocument& document_;
    QLabel* title_;
    QTableWidget* table_;
    bool rebuildPending_ = false;
};

class ObjectTree : public QWidget {
    Q_OBJECT
  public:
    explicit ObjectTree(DesignDocument& document, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return tree_; }

  private:
    void rebuild();
    void followSelection();
    DesignDocument& document_;
    QTreeWidget* tree_;
    bool syncing_ = false;
    std::map<QStyle::StandardPixmap, QIcon> icons_;
};

class FieldsPanel : public QWidget {
    Q_OBJECT
  public:
    explicit FieldsPanel(DesignDocument& document, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return tree_; }
    // A known field (DesignDocument::knownFields) put where a double-click puts it: a label and
    // field pair at the next free place of the selected band, or a column after the selected one.
    void placeKnownField(int index);

  private:
    void rebuild();
    void addField();
    void addParameter();
    void removeCurrent();
    void itemEdited(QTreeWidgetItem* item, int column);
    DesignDocument& document_;
    QTreeWidget* tree_;
    bool rebuilding_ = false;
};

} // namespace vx::report
