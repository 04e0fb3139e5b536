/*
 * Three designer panels work over one DesignDocument. PropertyEditor shows the properties shared
 * by the selection and writes them back. ObjectTree lists the sections, controls, grid and columns
 * in page order and mirrors the selection in both directions. FieldsPanel lists the document
 * type's known fields, the recordset fields and the parameters, and turns drags, double-clicks and
 * in-place edits into model changes. Every change goes through document_.edit under a caption, so
 * one user action is one undo step. Each panel rebuilds its widgets from the definition on the
 * document's signals instead of patching them, which is why rebuilds that an editor's own signal
 * sets off are deferred.
 */
#include "report/designer/design_panels.h"

#include "platform/interaction.h"
#include "report/designer/copies_dialog.h"
#include "report/designer/design_canvas.h" // the field drag's mime type
#include "report/designer/design_document.h"
#include "report/designer/expression_editor.h"
#include "report/model/display_format.h"
#include "report/model/picture.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace vx::report {

namespace {
// fromStdString reads the bytes as UTF-8, so model names in any script reach the widgets intact.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Rebuilds once after the events in flight: an editor must not be deleted inside its own signal.
void later(QObject* owner, std::function<void()> run) {
    // With a zero delay and `owner` as context, `run` executes on the next pass of the event loop,
    // and Qt drops it if `owner` is destroyed first.
    QTimer::singleShot(0, owner, std::move(run));
}

// Sample values for the format editor's live preview.
platform::Variant sampleFor(const QString& format) {
    // The sample's kind is chosen by the letters y, d or H. "yyyy-MM-dd" and "HH:mm" get a date,
    // while "#,##0.00" and "0%" get the number, so the preview always feeds the format the kind of
    // value it is written for.
    if (format.contains('y') || format.contains('d') || format.contains('H'))
        return platform::toDateTime(platform::Date{platform::daysFromCivil(2026, 3, 18)});
    return platform::Variant(12345.678);
}

// These are the entries offered in the editable Format combo; the user can still type any other
// pattern.
const QStringList kCommonFormats{"",   "0",          "0.00",         "#,##0.00",        "#,##0.00;-#,##0.00",
                                 "0%", "yyyy-MM-dd", "yyyy年M月d日", "yyyy-MM-dd HH:mm"};
} // namespace

// ------------------------------------------------------------------------------------------------

PropertyEditor::PropertyEditor(DesignDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // What the rows are of: one item's name, or how many items a change sets at once.
    title_ = new QLabel(this);
    title_->setObjectName("propertyTitle");
    title_->setStyleSheet("QLabel { font-weight: bold; padding: 2px 4px; }");
    layout->addWidget(title_);
    table_ = new QTableWidget(0, 2, this);
    table_->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setDefaultSectionSize(26);
    layout->addWidget(table_);
    // Both signals lead to rebuildLater, so an edit that changes the definition and the selection
    // at once produces a single rebuild.
    connect(&document_, &DesignDocument::selectionChanged, this, &PropertyEditor::rebuildLater);
    connect(&document_, &DesignDocument::changed, this, &PropertyEditor::rebuildLater);
    // The first build runs at once, so the table has rows before any signal arrives.
    rebuild();
}

// An edit that also changes the selection rebuilds the rows once.
void PropertyEditor::rebuildLater() {
    // The flag coalesces requests into one pending rebuild. It is cleared before rebuild runs, so
    // a signal raised during that rebuild schedules a fresh one instead of being lost.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    later(this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

std::vector<DesignItem> PropertyEditor::items() const {
    // With nothing selected, the report's own properties are shown. Because items() is never
    // empty, rebuild and setValue can always use targets.front().
    auto items = document_.selection();
    if (items.empty()) items.push_back(DesignItem{DesignItem::Kind::Report});
    return items;
}

void PropertyEditor::setValue(const QString& key, const QVariant& value) {
    // The targets are taken before the edit, and every one is changed inside one edit, so a change
    // to three selected controls is one undo step. Its caption is the property's display caption,
    // or the raw key if no common property matches.
    const auto targets = items();
    QString caption = key;
    for (const auto& d : commonProperties(document_.definition(), targets))
        if (d.key == key) caption = d.caption;
    document_.edit(caption, [&](ReportDefinition& def) {
        for (const DesignItem& item : targets)
            setPropertyValue(def, item, key, value);
    });
}

void PropertyEditor::rebuild() {
    const auto targets = items();
    const ReportDefinition& def = document_.definition();
    const auto properties = commonProperties(def, targets);
    // %n makes the translation pick the plural form for the count, e.g. "3 objects".
    title_->setText(targets.size() > 1 ? tr("%n objects", "", static_cast<int>(targets.size()))
                                       : itemLabel(def, targets.front()));
    // Clearing the rows deletes their cell widgets. This is why a rebuild must not run inside one
    // of those widgets' signals.
    table_->setRowCount(0); // the old rows' editors go with them
    table_->setRowCount(static_cast<int>(properties.size()));
    for (int row = 0; row < static_cast<int>(properties.size()); ++row) {
        const PropertyDesc& desc = properties[static_cast<std::size_t>(row)];
        // The value and the inherited value come from the first target. A row is mixed when any
        // other target's value differs; e.g. font sizes 10 and 12 give a blank spin box. An
        // inherited value survives only when all targets inherit the same one.
        QVariant value = propertyValue(def, targets.front(), desc.key);
        std::optional<QVariant> inherited = inheritedValue(def, targets.front(), desc.key);
        bool mixed = false;
        for (std::size_t i = 1; i < targets.size(); ++i) {
            mixed = mixed || propertyValue(def, targets[i], desc.key) != value;
            if (inherited && inheritedValue(def, targets[i], desc.key) != inherited) inherited.reset();
        }
        auto* name = new QTableWidgetItem(desc.caption);
        name->setData(Qt::UserRole, desc.key);
        name->setFlags(Qt::ItemIsEnabled);
        table_->setItem(row, 0, name);
        // The inherited form is used only when all targets agree and inherit the same value.
        // inheritedEditorFor returns null for kinds it has no inherited form of, and then the
        // ordinary editor is built.
        QWidget* editor = inherited && !mixed ? inheritedEditorFor(desc, *inherited) : nullptr;
        table_->setCellWidget(row, 1, editor ? editor : editorFor(desc, value, mixed));
    }
    // A control's or a column's conditional formats: a row that opens their table.
    if (targets.size() == 1)
        if (const auto* rules = rulesOf(const_cast<ReportDefinition&>(def), targets.front())) {
            const int row = table_->rowCount();
            table_->insertRow(row);
            auto* name = new QTableWidgetItem(tr("Conditional formats"));
            name->setData(Qt::UserRole, QStringLiteral("rules"));
            name->setFlags(Qt::ItemIsEnabled);
            table_->setItem(row, 0, name);
            auto* button =
                new QPushButton(rules->empty() ? tr("None — add…") : tr("Rules: %1…").arg(rules->size()));
            const DesignItem item = targets.front();
            // The item is captured by value and its rules are looked up again on each click,
            // because the definition may have changed since this row was built. If the item no
            // longer has rules, nothing happens.
            connect(button, &QPushButton::clicked, this, [this, item] {
                auto* current = rulesOf(const_cast<ReportDefinition&>(document_.definition()), item);
                if (!current) return;
                RulesDialog dialog(document_.definition(), *current, this);
                if (dialog.exec() != QDialog::Accepted) return;
                const auto rules = dialog.rules();
                // The dialog works on a copy. Only an accepted result is written, with the target
                // looked up once more on the definition being edited.
                document_.edit(tr("Conditional formats"), [&](ReportDefinition& def) {
                    if (auto* target = rulesOf(def, item)) *target = rules;
                });
            });
            table_->setCellWidget(row, 1, button);
        }
    // A single Report target includes the case of an empty selection, since items() substitutes
    // the report.
    if (targets.size() == 1 && targets.front().kind == DesignItem::Kind::Report) addCopiesRow();
}

// The report's copies (联次): a row that opens their list.
void PropertyEditor::addCopiesRow() {
    // The row is built like the rules row. The button text says "One" for an empty list, so no
    // entry means one copy.
    const auto& copies = document_.definition().copies;
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem(tr("Copies"));
    name->setData(Qt::UserRole, QStringLiteral("copies"));
    name->setFlags(Qt::ItemIsEnabled);
    table_->setItem(row, 0, name);
    auto* button = new QPushButton(copies.empty() ? tr("One — add…") : tr("Copies: %1…").arg(copies.size()));
    connect(button, &QPushButton::clicked, this, [this] {
        CopiesDialog dialog(document_.definition().copies, this);
        if (dialog.exec() != QDialog::Accepted) return;
        const auto copies = dialog.copies();
        // An accepted dialog that changed nothing records no edit, so no empty undo step appears.
        if (copies == document_.definition().copies) return;
        document_.edit(tr("Copies"), [&](ReportDefinition& def) { def.copies = copies; });
    });
    table_->setCellWidget(row, 1, button);
}

namespace {
// Shows a value as inherited: grey, "(inherited)" after it.
void markInherited(QWidget* editor) {
    // The disabled text colours are copied into the normal palette, so the widget looks grey but
    // stays enabled and accepts a value of its own.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    editor->setPalette(palette);
    editor->setToolTip(PropertyEditor::tr("Inherited: a value set here applies to this item only."));
}
} // namespace

// Number and Text reuse editorFor and restyle its widget, while Bool builds its own check box.
// Every other kind returns null, so the caller falls back to the ordinary editor.
QWidget* PropertyEditor::inheritedEditorFor(const PropertyDesc& desc, const QVariant& value) {
    const QString key = desc.key;
    const QString suffix = tr("(inherited)");
    switch (desc.editor) {
    case EditorKind::Number: {
        // editorFor always makes a QDoubleSpinBox for Number. Changing it commits through the
        // connection made there, so the value becomes the item's own.
        auto* box = qobject_cast<QDoubleSpinBox*>(editorFor(desc, value, false));
        box->setSuffix(" " + suffix);
        markInherited(box);
        return box;
    }
    case EditorKind::Bool: {
        // This is a plain two-state box, without the tristate or the Inherit menu of the ordinary
        // Bool editor. It shows the inherited flag as its check state.
        auto* box = new QCheckBox(suffix);
        box->setChecked(value.toBool());
        markInherited(box);
        // A click sets the flag here, to what the box then shows.
        connect(box, &QCheckBox::clicked, this, [this, key](bool on) { setValue(key, on); });
        return box;
    }
    case EditorKind::Text: {
        // The editor is built with an empty text, so the inherited value appears only as the grey
        // placeholder, e.g. "Arial (inherited)". Typing sets a value of the item's own.
        auto* edit = qobject_cast<QLineEdit*>(editorFor(desc, QString(), false));
        if (!edit) return nullptr;
        edit->setPlaceholderText(QStringLiteral("%1 %2").arg(
            value.toString().isEmpty() ? tr("default") : value.toString(), suffix));
        edit->setToolTip(PropertyEditor::tr("Inherited: a value set here applies to this item only."));
        return edit;
    }
    default:
        return nullptr;
    }
}

// One widget is built per EditorKind, and each commits through setValue under the row's key. The
// widgets are made without a parent because setCellWidget gives the table ownership. The
// connections are made after the initial value is set, so building an editor commits nothing.
QWidget* PropertyEditor::editorFor(const PropertyDesc& desc, const QVariant& value, bool mixed) {
    const QString key = desc.key;
    auto commit = [this, key](const QVariant& v) { setValue(key, v); };
    const ReportDefinition& def = document_.definition();
    switch (desc.editor) {
    case EditorKind::Number: {
        auto* box = new QDoubleSpinBox;
        box->setRange(desc.minimum, desc.maximum);
        box->setDecimals(desc.decimals);
        // Without keyboard tracking, valueChanged fires only on Enter, focus loss or the arrows.
        // Typing "12" commits once instead of committing 1 and then 12.
        box->setKeyboardTracking(false);
        box->setFrame(false);
        // When mixed, the box is set to its minimum, where the special text " " shows, so it looks
        // empty until the user picks a value. For a font member whose minimum is 0, that 0 reads
        // "Inherit".
        if (mixed)
            box->setSpecialValueText(" ");
        else if (isFontMember(key) && desc.minimum == 0)
            box->setSpecialValueText(tr("Inherit")); // 0 gives it back to what it inherits
        box->setValue(mixed ? desc.minimum : value.toDouble());
        connect(box, &QDoubleSpinBox::valueChanged, this, [commit](double v) { commit(v); });
        return box;
    }
    case EditorKind::Bool: {
        auto* box = new QCheckBox;
        // A mixed flag shows as partially checked. clicked delivers the plain checked state, so
        // any click commits a definite true or false to all targets.
        box->setTristate(mixed);
        box->setCheckState(mixed ? Qt::PartiallyChecked : value.toBool() ? Qt::Checked : Qt::Unchecked);
        connect(box, &QCheckBox::clicked, this, [commit](bool on) { commit(on); });
        if (isFontMember(key)) {
            // A flag set here goes back to inheriting from the context menu.
            auto* inherit = new QAction(tr("Inherit"), box);
            connect(inherit, &QAction::triggered, this, [commit] { commit(QVariant()); });
            box->addAction(inherit);
            box->setContextMenuPolicy(Qt::ActionsContextMenu);
        }
        return box;
    }
    case EditorKind::Choice: {
        auto* box = new QComboBox;
        box->setFrame(false);
        // Captions run parallel to choices, and a missing caption falls back to the raw choice.
        // The stored value sits in the item data, so findData matches the model's value. An index
        // of -1, from a mixed row or an unknown value, leaves the combo empty. activated fires
        // only on a user pick.
        for (int i = 0; i < desc.choices.size(); ++i)
            box->addItem(i < desc.choiceCaptions.size() ? desc.choiceCaptions[i] : desc.choices[i],
                         desc.choices[i]);
        box->setCurrentIndex(mixed ? -1 : box->findData(value.toString()));
        connect(box, &QComboBox::activated, this, [box, commit](int i) { commit(box->itemData(i)); });
        return box;
    }
    case EditorKind::Field:
    case EditorKind::Parameter:
    case EditorKind::Format: {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->setFrame(false);
        QStringList names;
        // Field offers the recordset's field names, Parameter the report's parameters, and Format
        // the common patterns. Since the combo is editable, any other text can still be typed.
        if (desc.editor == EditorKind::Field && def.detailGrid)
            for (const auto& f : def.detailGrid->recordset.fields)
                names << q(f.name);
        else if (desc.editor == EditorKind::Parameter)
            for (const auto& p : def.parameters)
                names << q(p.name);
        else
            names = kCommonFormats;
        box->addItems(names);
        box->setCurrentText(mixed ? QString() : value.toString());
        if (desc.editor == EditorKind::Format) {
            // A live sample of what the format makes of a number or a date.
            auto sample = [box] {
                const QString format = box->currentText();
                box->setToolTip(
                    tr("Example: %1").arg(q(formatValue(sampleFor(format), format.toStdString()))));
            };
            sample();
            connect(box, &QComboBox::currentTextChanged, box, sample);
        }
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [box, commit] { commit(box->currentText()); });
        connect(box, &QComboBox::activated, this, [box, commit](int) { commit(box->currentText()); });
        return box;
    }
    case EditorKind::Color:
    case EditorKind::OptColor: {
        // The line edit takes a colour as text. The tool button opens a colour dialog that starts
        // from the current text, and a chosen colour commits as upper-case "#RRGGBB", e.g.
        // "#FF8000". The swatch is transparent when the value is empty or not a colour.
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(mixed ? QString() : value.toString());
        edit->setFrame(false);
        edit->setPlaceholderText(desc.editor == EditorKind::OptColor ? tr("None") : QString());
        auto* pick = new QToolButton;
        pick->setText(QStringLiteral("…"));
        QPixmap swatch(12, 12);
        swatch.fill(QColor(value.toString()).isValid() ? QColor(value.toString()) : QColor(Qt::transparent));
        pick->setIcon(QIcon(swatch));
        row->addWidget(edit, 1);
        row->addWidget(pick);
        connect(edit, &QLineEdit::editingFinished, this, [edit, commit] { commit(edit->text()); });
        connect(pick, &QToolButton::clicked, this, [edit, commit] {
            QColor chosen = QColorDialog::getColor(QColor(edit->text()), edit, tr("Choose a color"));
            if (chosen.isValid()) commit(chosen.name().toUpper());
        });
        return holder;
    }
    case EditorKind::Image: {
        // The button's text shows whether the property already holds image bytes. A click picks a
        // file, commits its bytes, and lets the rebuild show the new state.
        auto* button =
            new QPushButton(value.toByteArray().isEmpty() ? tr("Load image…") : tr("Replace image…"));
        connect(button, &QPushButton::clicked, this, [commit] {
            auto path = platform::interaction().openFileName(
                tr("Load image").toStdString(), {{tr("Images").toStdString(), "*.png *.jpg *.jpeg"}}, "");
            if (!path) return;
            QImage image(q(*path));
            // QImage is used as the test of whether Qt can decode the file at all. An unreadable
            // file is reported and commits nothing.
            if (image.isNull()) {
                platform::interaction().messageBox(
                    tr("Cannot read the image file %1").arg(QString::fromStdString(*path)).toStdString(),
                    platform::kErrorTitle, platform::MbOk | platform::MbIconError);
                return;
            }
            // A PNG or JPEG goes in as it is (a photo keeps its own compression); anything else
            // Qt reads is converted to PNG once here.
            QFile file(q(*path));
            QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            // Bytes whose format pictureFormat does not recognise, or that exceed
            // kMaxPictureBytes, are replaced by a PNG encoding of the decoded image. For example,
            // a BMP or an oversized PNG is re-encoded.
            if (!pictureFormat(std::string_view(bytes.constData(), std::size_t(bytes.size()))) ||
                std::size_t(bytes.size()) > kMaxPictureBytes) {
                bytes.clear();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
            commit(bytes);
        });
        return button;
    }
    case EditorKind::Expression: {
        // The expression editor decides itself when its text is final, and signals that through
        // committed.
        auto* edit = new ExpressionEdit(def, mixed ? QString() : value.toString());
        connect(edit, &ExpressionEdit::committed, this, [commit](const QString& text) { commit(text); });
        return edit;
    }
    case EditorKind::None:
    case EditorKind::Group:
    case EditorKind::Text:
    case EditorKind::LongText:
        break;
    }
    // Text, LongText, Group and None all end up here. editingFinished also fires when focus merely
    // leaves, so the isModified check keeps an untouched field, including a mixed blank one, from
    // overwriting every target.
    auto* edit = new QLineEdit(mixed ? QString() : value.toString());
    edit->setFrame(false);
    connect(edit, &QLineEdit::editingFinished, this, [edit, commit] {
        if (edit->isModified()) commit(edit->text());
    });
    return edit;
}

// ------------------------------------------------------------------------------------------------

ObjectTree::ObjectTree(DesignDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(tree_);
    connect(&document_, &DesignDocument::changed, this, &ObjectTree::rebuild);
    connect(&document_, &DesignDocument::selectionChanged, this, &ObjectTree::followSelection);
    // Each tree item's UserRole data holds [kind, section, index], which is decoded back into a
    // DesignItem. syncing_ covers both directions. It drops the item-selection changes that
    // rebuild and followSelection cause themselves, and it stops the selectionChanged that
    // setSelection emits from redrawing the tree's selection under the user.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        std::vector<DesignItem> items;
        for (QTreeWidgetItem* it : tree_->selectedItems()) {
            const QList<QVariant> v = it->data(0, Qt::UserRole).toList();
            items.push_back(DesignItem{static_cast<DesignItem::Kind>(v[0].toInt()),
                                       static_cast<SectionKind>(v[1].toInt()), v[2].toInt()});
        }
        syncing_ = true;
        document_.setSelection(std::move(items));
        syncing_ = false;
    });
    rebuild();
}

void ObjectTree::rebuild() {
    // syncing_ stays set while clear() and the adds run, so the emptied tree does not push an
    // empty selection into the document. followSelection then restores the document's selection
    // once the flag is down.
    syncing_ = true;
    tree_->clear();
    const ReportDefinition& def = document_.definition();
    auto add = [&](QTreeWidgetItem* parent, const DesignItem& item, QStyle::StandardPixmap icon) {
        auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        it->setText(0, itemLabel(def, item));
        // One icon object per kind: loading it afresh for each of hundreds of items on every edit
        // decoded the same PNG over and over.
        auto [at, added] = icons_.try_emplace(icon);
        if (added) at->second = style()->standardIcon(icon);
        it->setIcon(0, at->second);
        // This is the same three-integer layout the selection handler and followSelection decode.
        it->setData(0, Qt::UserRole,
                    QList<QVariant>{static_cast<int>(item.kind), static_cast<int>(item.section), item.index});
        return it;
    };
    QTreeWidgetItem* root = add(nullptr, DesignItem{DesignItem::Kind::Report}, QStyle::SP_FileIcon);
    // An absent section gets no node. A present section gets one child per control, indexed as the
    // canvas addresses them.
    auto addSection = [&](SectionKind kind) {
        const auto& s = sectionSlot(def, kind);
        if (!s) return;
        QTreeWidgetItem* section = add(root, DesignItem::sectionOf(kind), QStyle::SP_DirIcon);
        for (int i = 0; i < static_cast<int>(s->controls.size()); ++i)
            add(section, DesignItem::control({kind, i}), QStyle::SP_FileDialogDetailedView);
    };
    // A label sheet prints its label only: the tree shows what the canvas does.
    addSection(SectionKind::Label);
    if (!def.labels) {
        addSection(SectionKind::ReportHeader);
        addSection(SectionKind::PageHeader);
    }
    // Group sections come from sectionKindsOf filtered to those with a group level. They follow
    // the grid's columns with headers outermost first and footers innermost first, and are shown
    // only while there is a grid and no label sheet.
    if (def.detailGrid && !def.labels) {
        QTreeWidgetItem* grid = add(root, DesignItem{DesignItem::Kind::Grid}, QStyle::SP_FileDialogListView);
        for (int i = 0; i < static_cast<int>(def.detailGrid->columns.size()); ++i)
            add(grid, DesignItem::column(i), QStyle::SP_FileDialogDetailedView);
        for (SectionKind kind : sectionKindsOf(def))
            if (groupLevelOf(kind)) addSection(kind);
    }
    if (!def.labels) {
        addSection(SectionKind::PageFooter);
        addSection(SectionKind::ReportFooter);
    }
    // Depth 0 expands the root only, so sections and the grid are visible while their controls and
    // columns stay folded.
    tree_->expandToDepth(0);
    syncing_ = false;
    followSelection();
}

// Every item is decoded and compared whole (kind, section and index) against the selection. Each
// match is selected and scrolled to, so with several matches the last one in the tree ends up in
// view.
void ObjectTree::followSelection() {
    if (syncing_) return;
    syncing_ = true;
    tree_->clearSelection();
    const auto& selection = document_.selection();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const QList<QVariant> v = (*it)->data(0, Qt::UserRole).toList();
        const DesignItem item{static_cast<DesignItem::Kind>(v[0].toInt()),
                              static_cast<SectionKind>(v[1].toInt()), v[2].toInt()};
        if (std::find(selection.begin(), selection.end(), item) != selection.end()) {
            (*it)->setSelected(true);
            tree_->scrollToItem(*it);
        }
    }
    syncing_ = false;
}

// ------------------------------------------------------------------------------------------------

namespace {
// Dragging field rows carries their names for the canvas, one a line, in the panel's order: a
// recordset field's name, a known field's name.
class FieldTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    // Only recordset fields (0) and known fields (2) are carried; category rows (-1) and
    // parameters (1) are dropped. With none left, null is returned and no drag starts. The sort is
    // by position in the tree, not click order. The payload is the field's name from column 2's
    // data, not its displayed title.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        QList<QTreeWidgetItem*> fields;
        for (QTreeWidgetItem* it : items)
            if (it->data(0, Qt::UserRole).toInt() == 0 || it->data(0, Qt::UserRole).toInt() == 2)
                fields << it;
        if (fields.isEmpty()) return nullptr;
        std::sort(fields.begin(), fields.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return indexFromItem(a) < indexFromItem(b);
        });
        QStringList names;
        for (QTreeWidgetItem* it : fields)
            names << it->data(2, Qt::UserRole).toString();
        auto* data = new QMimeData;
        // The same newline-joined names go under the field mime type for the canvas and as plain
        // text for any other drop target.
        data->setData(kFieldMimeType, names.join('\n').toUtf8());
        data->setText(names.join('\n'));
        return data;
    }
};

} // namespace

FieldsPanel::FieldsPanel(DesignDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // Each button is an auto-raised tool button with its icon and text, wired straight to the
    // given slot.
    auto button = [&](const QString& text, QStyle::StandardPixmap icon, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(tr("Field"), QStyle::SP_FileDialogNewFolder, [this] { addField(); });
    button(tr("Parameter"), QStyle::SP_FileDialogNewFolder, [this] { addParameter(); });
    button(tr("Delete"), QStyle::SP_TrashIcon, [this] { removeCurrent(); });
    buttons->addStretch();
    layout->addLayout(buttons);
    tree_ = new FieldTree(this);
    tree_->setHeaderLabels({tr("Name"), tr("Database field"), tr("Type"), tr("Format")});
    tree_->setDragEnabled(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setRootIsDecorated(true);
    tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(tree_);
    connect(&document_, &DesignDocument::changed, this, &FieldsPanel::rebuild);
    // itemChanged also fires while rebuild fills the tree, and itemEdited ignores those through
    // rebuilding_.
    connect(tree_, &QTreeWidget::itemChanged, this, &FieldsPanel::itemEdited);
    // A recordset field chosen here is the selection: the property editor shows it.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        // Only recordset fields become a selection, as DesignItem::field with the index into the
        // recordset's fields.
        if (it->data(0, Qt::UserRole).toInt() == 0)
            document_.setSelection({DesignItem::field(it->data(1, Qt::UserRole).toInt())});
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) {
        // For an editable recordset field, a double-click starts in-place editing. Known fields
        // are not editable, so for them a double-click places the field.
        if (it->data(0, Qt::UserRole).toInt() == 2) placeKnownField(it->data(1, Qt::UserRole).toInt());
    });
    rebuild();
}

void FieldsPanel::rebuild() {
    // The tree's data conventions are as follows. Column 0's UserRole holds the kind: -1 for a
    // category, 0 for a recordset field, 1 for a parameter, 2 for a known field. Column 1 holds
    // the index in its list, and column 2 holds the name a drag carries.
    rebuilding_ = true;
    tree_->clear();
    const ReportDefinition& def = document_.definition();
    // The document type's fields: the palette a design is made from (drag, or double-click).
    const std::vector<KnownField>& known = document_.knownFields();
    if (!known.empty()) {
        auto* palette = new QTreeWidgetItem(tree_, {tr("Document fields")});
        palette->setData(0, Qt::UserRole, -1);
        palette->setToolTip(0, tr("Drag onto the grid for a column, onto a band for a label and its "
                                  "field; double-click to add to the selected band or the grid."));
        for (int i = 0; i < static_cast<int>(known.size()); ++i) {
            const KnownField& k = known[static_cast<std::size_t>(i)];
            // A known field shows its title and database field when they are set, and its name
            // otherwise.
            auto* it = new QTreeWidgetItem(palette, {q(k.title.empty() ? k.name : k.title),
                                                     q(k.dbField.empty() ? k.name : k.dbField),
                                                     q(std::string(nameOf(k.type))), q(k.format)});
            it->setData(0, Qt::UserRole, 2);
            it->setData(1, Qt::UserRole, i);
            it->setData(2, Qt::UserRole, q(k.name));
            // Known fields come from the document type and are not part of the design, so they can
            // be dragged but not renamed here.
            it->setFlags((it->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsEditable);
        }
    }
    auto* fields = new QTreeWidgetItem(tree_, {tr("Recordset fields")});
    fields->setData(0, Qt::UserRole, -1);
    if (def.detailGrid)
        for (int i = 0; i < static_cast<int>(def.detailGrid->recordset.fields.size()); ++i) {
            const FieldDef& f = def.detailGrid->recordset.fields[static_cast<std::size_t>(i)];
            auto* it = new QTreeWidgetItem(
                fields, {q(f.name), q(f.dbField), q(std::string(nameOf(f.type))), q(f.format)});
            it->setData(0, Qt::UserRole, 0);
            it->setData(1, Qt::UserRole, i);
            it->setData(2, Qt::UserRole, q(f.name));
            it->setFlags(it->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        }
    auto* parameters = new QTreeWidgetItem(tree_, {tr("Report parameters")});
    parameters->setData(0, Qt::UserRole, -1);
    for (int i = 0; i < static_cast<int>(def.parameters.size()); ++i) {
        const ParameterDef& p = def.parameters[static_cast<std::size_t>(i)];
        auto* it = new QTreeWidgetItem(
            parameters, {q(p.name), QString(), q(std::string(nameOf(p.type))), q(formatValue(p.value, {}))});
        it->setData(0, Qt::UserRole, 1);
        it->setData(1, Qt::UserRole, i);
        it->setFlags((it->flags() | Qt::ItemIsEditable) & ~Qt::ItemIsDragEnabled);
    }
    tree_->expandAll();
    for (int c = 0; c < 4; ++c)
        tree_->resizeColumnToContents(c);
    rebuilding_ = false;
}

void FieldsPanel::placeKnownField(int index) {
    const std::vector<KnownField>& known = document_.knownFields();
    // An index outside the known list does nothing.
    if (index < 0 || index >= static_cast<int>(known.size())) return;
    const KnownField field = known[static_cast<std::size_t>(index)];
    // Where it goes: the selected band, after the selected column; without a selection a header
    // field goes to the report header, a row's field to the grid.
    std::optional<SectionKind> band;
    int column = -1;
    // The band is that of the last selected section or control. The column is the highest selected
    // column index, so with columns 1 and 3 selected the field goes in at 4. A selected grid sets
    // the column to INT_MAX - 1, so column + 1 is INT_MAX without overflowing.
    for (const DesignItem& item : document_.selection()) {
        if (item.kind == DesignItem::Kind::Section || item.kind == DesignItem::Kind::Control)
            band = item.section;
        if (item.kind == DesignItem::Kind::Column) column = std::max(column, item.index);
        if (item.kind == DesignItem::Kind::Grid) column = std::numeric_limits<int>::max() - 1;
    }
    // If both a band and a column are chosen, the band wins. With nothing chosen, a non-header
    // field keeps column -1 and goes in at index 0.
    if (!band && column < 0 && field.header) band = SectionKind::ReportHeader;
    if (document_.definition().labels) band = SectionKind::Label; // a label sheet prints nothing else
    std::vector<DesignItem> added;
    if (band) {
        document_.edit(tr("Add field"), [&](ReportDefinition& d) {
            // nextFreePlace is asked for room for a label plus its field side by side, and
            // dropFieldPair places both there.
            const PointMm at = nextFreePlace(d, *band, kPairLabelWidthMm + kPairFieldWidthMm);
            for (const ControlRef& ref : dropFieldPair(d, field, *band, at.x, at.y))
                added.push_back(DesignItem::control(ref));
        });
    } else {
        document_.edit(tr("Add column"), [&](ReportDefinition& d) {
            added.push_back(DesignItem::column(dropKnownFieldsOnGrid(d, {field}, column + 1)));
        });
    }
    // The new controls, selected, keep their band the target of the next double-click.
    document_.setSelection(std::move(added));
}

void FieldsPanel::addField() {
    // ensureGrid creates the grid and its recordset when the design has none, so the first field
    // can be added to an empty design.
    document_.edit(tr("Add field"), [](ReportDefinition& d) {
        auto& fields = ensureGrid(d).recordset.fields;
        FieldDef f;
        for (int n = 1;; ++n)
            if (f.name = "field" + std::to_string(n); !findField(d.detailGrid->recordset, f.name)) break;
        fields.push_back(f);
    });
}

void FieldsPanel::addParameter() {
    document_.edit(tr("Add parameter"), [](ReportDefinition& d) {
        ParameterDef p;
        for (int n = 1;; ++n) {
            p.name = "param" + std::to_string(n);
            // Names are compared ignoring case, so an existing "Param1" also rules out "param1".
            if (std::none_of(d.parameters.begin(), d.parameters.end(),
                             [&](const ParameterDef& e) { return equalsIgnoreCase(e.name, p.name); }))
                break;
        }
        d.parameters.push_back(p);
    });
}

void FieldsPanel::removeCurrent() {
    QTreeWidgetItem* it = tree_->currentItem();
    if (!it) return;
    const int kind = it->data(0, Qt::UserRole).toInt(), index = it->data(1, Qt::UserRole).toInt();
    // The current item is used, not the whole selection. Only recordset fields and parameters are
    // removed; for other rows the edit changes nothing. The index is checked against the
    // definition as it is at the time of the edit.
    document_.edit(tr("Delete"), [&](ReportDefinition& d) {
        if (kind == 0 && d.detailGrid && index < static_cast<int>(d.detailGrid->recordset.fields.size()))
            d.detailGrid->recordset.fields.erase(d.detailGrid->recordset.fields.begin() + index);
        else if (kind == 1 && index < static_cast<int>(d.parameters.size()))
            d.parameters.erase(d.parameters.begin() + index);
    });
}

void FieldsPanel::itemEdited(QTreeWidgetItem* it, int column) {
    if (rebuilding_) return;
    const int kind = it->data(0, Qt::UserRole).toInt(), index = it->data(1, Qt::UserRole).toInt();
    // The kind, index and text are copied now, because the deferred edit rebuilds the tree and
    // deletes this item. That is also why the edit cannot run inside itemChanged itself.
    const std::string text = it->text(column).trimmed().toStdString();
    later(this, [this, kind, index, column, text] {
        document_.edit(tr("Change field"), [&](ReportDefinition& d) {
            if (kind == 0 && d.detailGrid &&
                index < static_cast<int>(d.detailGrid->recordset.fields.size())) {
                FieldDef& f = d.detailGrid->recordset.fields[static_cast<std::size_t>(index)];
                // An empty name is ignored and an unparsable type name leaves the type as it was.
                // Database field and format are stored as typed, even when empty.
                if (column == 0 && !text.empty()) f.name = text;
                if (column == 1) f.dbField = text;
                if (column == 2)
                    if (auto t = parseName<DataType>(text)) f.type = *t;
                if (column == 3) f.format = text;
            } else if (kind == 1 && index < static_cast<int>(d.parameters.size())) {
                ParameterDef& p = d.parameters[static_cast<std::size_t>(index)];
                if (column == 0 && !text.empty()) p.name = text;
                if (column == 2)
                    if (auto t = parseName<DataType>(text)) p.type = *t;
                // An empty value clears the parameter to an empty Variant. Any other text is
                // stored as a string Variant.
                if (column == 3) p.value = text.empty() ? platform::Variant() : platform::Variant(text);
            }
        });
        rebuild(); // an edit that changed nothing still shows the model's text again
    });
}

} // namespace vx::report
