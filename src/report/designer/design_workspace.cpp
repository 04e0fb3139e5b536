/*
 * Builds the report designer's main widget. The Design tab holds a toolbox, the canvas under a
 * findings bar, and side panels for the object tree, fields and property editor. The Preview tab
 * runs the current definition in a print viewer. All changes go through the shared DesignDocument:
 * toolbar commands wrap their change in a named document_.edit and then reset the selection, while
 * the canvas and the document signal problems that rebuild the findings bar. The preview uses a
 * supplied report or an owned sample report filled with a chosen number of rows, and showPreview
 * stops the viewer before rebinding it.
 */
#include "report/designer/design_workspace.h"

#include "report/designer/band_pictures.h"
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_panels.h"
#include "report/designer/field_palette.h"
#include "report/report.h"
#include "report/viewer/print_viewer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace vx::report {

namespace {
// Uses the desktop theme's icon of that name, and the widget style's standard pixmap when the
// theme has none, so a button still gets an icon on platforms without an icon theme.
QIcon themed(const char* name, QStyle::StandardPixmap fallback, const QWidget* widget) {
    return QIcon::fromTheme(name, widget->style()->standardIcon(fallback));
}
// A toolbar button that opens `menu`, its text beside its icon.
// Lets a toolbox button be dragged onto the canvas as well as clicked: a press that moves further
// than a click starts a drag carrying the control type.
class ToolDragStarter : public QObject {
  public:
    // Parented to the button, so it is destroyed with it; it filters the button's own mouse
    // events.
    ToolDragStarter(QToolButton* button, ControlType type) : QObject(button), button_(button), type_(type) {
        button->installEventFilter(this);
    }

  protected:
    // Tracks one left press. A move with the left button no longer held, or a release, forgets it;
    // a move of at least the platform's drag distance (manhattan length) starts a drag. The filter
    // returns false except when a drag starts, so ordinary clicks still reach the button and
    // trigger its action.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // Only the left button arms a drag; a press of another button leaves pressedAt_ as it
            // was.
            if (press->button() == Qt::LeftButton) pressedAt_ = press->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && pressedAt_) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The left button was released where this filter did not see it, so the pending press
            // is dropped.
            if (!(move->buttons() & Qt::LeftButton)) {
                pressedAt_.reset();
            } else if ((move->position().toPoint() - *pressedAt_).manhattanLength() >=
                       QApplication::startDragDistance()) {
                pressedAt_.reset();
                // The drag is parented to the button; CopyAction is used because the toolbox keeps
                // its tool after the drop.
                auto* drag = new QDrag(button_);
                // release passes the mime data's pointer to QDrag, which takes ownership of it.
                drag->setMimeData(toolMimeData(type_).release());
                drag->setPixmap(button_->icon().pixmap(24));
                button_->setDown(false); // the press became a drag, not a click
                drag->exec(Qt::CopyAction);
                // Consumes this move so the button does not also finish it as a click.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressedAt_.reset();
        }
        return false;
    }

  private:
    QToolButton* button_;
    ControlType type_;
    // Holds a point only between a left press and its release or the start of a drag; while empty,
    // no drag can start.
    std::optional<QPoint> pressedAt_;
};

// Created without a parent; adding it to a toolbar with addWidget reparents it. InstantPopup opens
// the menu on any press of the button.
QToolButton* menuButton(QMenu* menu, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setText(menu->title());
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}
} // namespace

// Builds both tabs and only then passes the command bar to addCommands, because its lambdas use
// canvas_, viewer_, rows_ and tabs_, which must already exist.
DesignWorkspace::DesignWorkspace(DesignDocument& document, QToolBar& commandBar, QWidget* parent)
    : QWidget(parent), document_(document), sampleReport_(std::make_unique<Report>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->setTabPosition(QTabWidget::South);
    layout->addWidget(tabs_);

    // --- design tab: toolbox | canvas | tree, properties, fields ---
    auto* split = new QSplitter(Qt::Horizontal);
    auto* toolbox = new QToolBar(tr("Toolbox"));
    toolbox->setOrientation(Qt::Vertical);
    toolbox->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbox->setObjectName("toolbox");
    canvas_ = new DesignCanvas(document_);
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    // widgetResizable lets the canvas fill the viewport, while its minimum size still brings
    // scroll bars when zoomed in; fitPage reads that minimum height.
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Mid);
    // Each tool's control type paired with a standard style icon; this order is the toolbox's
    // order from top to bottom.
    static const std::pair<ControlType, QStyle::StandardPixmap> kTools[] = {
        {ControlType::Text, QStyle::SP_FileDialogDetailedView},
        {ControlType::Field, QStyle::SP_FileDialogContentsView},
        {ControlType::Parameter, QStyle::SP_FileDialogInfoView},
        {ControlType::PageNumber, QStyle::SP_ArrowRight},
        {ControlType::PageCount, QStyle::SP_ArrowForward},
        {ControlType::PrintDate, QStyle::SP_FileDialogStart},
        {ControlType::Line, QStyle::SP_TitleBarShadeButton},
        {ControlType::Rect, QStyle::SP_TitleBarNormalButton},
        {ControlType::Image, QStyle::SP_DesktopIcon},
        {ControlType::Barcode, QStyle::SP_FileDialogListView},
        {ControlType::SubReport, QStyle::SP_FileDialogNewFolder},
    };
    for (const auto& [type, icon] : kTools) {
        // The action's data keeps the type as an int. A click arms the canvas to insert that type
        // at the next click in a band, and the drag starter lets the same button be dragged onto
        // the canvas instead.
        QAction* act = toolbox->addAction(style()->standardIcon(icon), captionOf(type));
        act->setToolTip(tr("Insert %1: then click the band to place it in").arg(captionOf(type)));
        act->setData(static_cast<int>(type));
        connect(act, &QAction::triggered, this, [this, type] { canvas_->beginInsert(type); });
        // widgetForAction gives the button the toolbar made for this action; if it is not a
        // QToolButton, the tool can only be clicked.
        if (auto* button = qobject_cast<QToolButton*>(toolbox->widgetForAction(act)))
            new ToolDragStarter(button, type);
    }
    // A tool outside kTools: it inserts the preset control from pageOfPagesControl rather than a
    // bare type, and it gets no drag starter.
    QAction* pages = toolbox->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Page N of M"));
    pages->setObjectName("pageOfPages");
    pages->setToolTip(tr("Insert \"第1页 共3页\": then click the band to place it in"));
    connect(pages, &QAction::triggered, this, [this] { canvas_->beginInsert(pageOfPagesControl()); });
    split->addWidget(toolbox);
    // The canvas under a bar that names what prints cut off or moved by the flow, shown only then.
    auto* canvasColumn = new QWidget;
    auto* canvasLayout = new QVBoxLayout(canvasColumn);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->setSpacing(0);
    // Plain text, so names taken from the template are not read as rich text; it stays hidden
    // until showFindings has a line for it.
    findingsBar_ = new QLabel;
    findingsBar_->setObjectName("layoutFindings");
    findingsBar_->setWordWrap(true);
    findingsBar_->setTextFormat(Qt::PlainText);
    findingsBar_->setStyleSheet("QLabel { background: #fff4ce; color: #5c3b00; border-bottom: 1px solid "
                                "#e0b252; padding: 4px 8px; }");
    findingsBar_->hide();
    canvasLayout->addWidget(findingsBar_);
    canvasLayout->addWidget(scroll_, 1);
    split->addWidget(canvasColumn);
    // The canvas's layout findings and the document's unresolved field names feed the same bar, so
    // either signal rebuilds all of it. The direct call fills it for the template that is open
    // now.
    connect(canvas_, &DesignCanvas::findingsChanged, this, &DesignWorkspace::showFindings);
    connect(&document_, &DesignDocument::unresolvedFieldsChanged, this, &DesignWorkspace::showFindings);
    showFindings();
    auto* side = new QSplitter(Qt::Vertical);
    // The tree, property editor and fields panel all work on the same document_, so each sees the
    // others' edits and the selection.
    tree_ = new ObjectTree(document_);
    properties_ = new PropertyEditor(document_);
    fields_ = new FieldsPanel(document_);
    auto* sideTabs = new QTabWidget;
    sideTabs->setDocumentMode(true);
    sideTabs->addTab(tree_, tr("Objects"));
    sideTabs->addTab(fields_, tr("Fields and parameters"));
    side->addWidget(sideTabs);
    side->addWidget(properties_);
    // When the side column grows, the tabs take two parts and the property editor three.
    side->setStretchFactor(0, 2);
    side->setStretchFactor(1, 3);
    split->addWidget(side);
    // Only the canvas column stretches with the window; the initial sizes (110, 760 and 330 px)
    // are scaled by the splitter to its real width.
    split->setStretchFactor(1, 1);
    split->setSizes({110, 760, 330});
    tabs_->addTab(split, themed("document-edit", QStyle::SP_FileDialogDetailedView, this), tr("Design"));

    // --- preview tab ---
    auto* preview = new QWidget;
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto* previewBar = new QToolBar;
    previewBar->addWidget(new QLabel(tr(" Sample rows ")));
    // Row count for the owned sample report, from 0 to 100000 and 30 by default. With keyboard
    // tracking off, typing 150 emits a single valueChanged when editing ends, rather than one each
    // for 1, 15 and 150, each of which would rebuild the preview.
    rows_ = new QSpinBox;
    rows_->setRange(0, 100000);
    rows_->setValue(30);
    rows_->setKeyboardTracking(false);
    previewBar->addWidget(rows_);
    previewBar->addAction(themed("view-refresh", QStyle::SP_BrowserReload, this), tr("Refresh"), this,
                          &DesignWorkspace::showPreview);
    previewLayout->addWidget(previewBar);
    viewer_ = new PrintViewer;
    viewer_->setFirstCopyOnly(true); // the sample rows as the first copy prints them
    viewer_->SetOutlineLabelCells(true);
    previewLayout->addWidget(viewer_, 1);
    tabs_->addTab(preview, themed("document-print-preview", QStyle::SP_FileDialogContentsView, this),
                  tr("Preview"));
    // A new row count rebuilds the preview only while it is on screen; otherwise the next switch
    // to the tab picks it up.
    connect(rows_, &QSpinBox::valueChanged, this, [this] {
        if (tabs_->currentIndex() == 1) showPreview();
    });
    // Index 1 is the Preview tab because it was added second. Switching to it always rebuilds from
    // the current definition, so edits made in Design appear.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) showPreview();
    });
    addCommands(commandBar);
}

// Stops the viewer before members such as sampleReport_ are destroyed, so it does not keep running
// over a report that is going away.
DesignWorkspace::~DesignWorkspace() {
    viewer_->Stop();
}

// The pointer is stored as given and never deleted here. Non-null, the next showPreview uses it
// instead of the sample report and disables the row count; null returns to the sample report.
void DesignWorkspace::setPreviewReport(Report* report) {
    previewReport_ = report;
}

int DesignWorkspace::sampleRows() const {
    return rows_->value();
}

void DesignWorkspace::setSampleRows(int rows) {
    rows_->setValue(rows);
}

// Stops any running render, loads the document's current definition into the chosen report and
// binds the viewer. From Design, switching tabs emits currentChanged, whose handler calls this
// again, and that second call reaches Start; so the viewer starts once, on the Preview tab.
void DesignWorkspace::showPreview() {
    viewer_->Stop();
    Report* report = previewReport_ ? previewReport_ : sampleReport_.get();
    report->SetDefinition(document_.definition());
    if (!previewReport_) {
        const int rows = rows_->value();
        Report* own = sampleReport_.get();
        // Only the owned report gets sample records. The count is captured by value, so a later
        // change of the spin box needs another showPreview, which the valueChanged handler makes.
        own->OnFetchRecord = [own, rows] { fillSampleRecords(*own, rows); };
    }
    // The row count means nothing for a supplied report, so it is greyed out while one is
    // previewed.
    rows_->setEnabled(!previewReport_);
    viewer_->SetReport(report);
    if (tabs_->currentIndex() != 1)
        tabs_->setCurrentIndex(1); // runs this again through the signal
    else
        viewer_->Start();
}

// Chooses the wording by the kind of finding: a grid too wide (with its own wording inside a
// sub-report), a cut-off with no control (an item inside a sub-report, named by cut.name), a
// control in the Label section that spills onto the next label, and any other control. The
// overflow is shown in millimetres to one decimal, e.g. 12.04 becomes "12.0".
QString cutOffMessage(const ReportDefinition& def, const DesignCutOff& cut) {
    const QString mm = QString::number(cut.overflowMm, 'f', 1);
    if (cut.kind == CutOff::Kind::GridTooWide)
        return cut.inSubReport
                   ? DesignWorkspace::tr("The detail grid of a sub-report reaches %1 mm past the printable "
                                         "width: it prints cut off.")
                         .arg(mm)
                   : DesignWorkspace::tr("The detail grid reaches %1 mm past the printable width: it prints "
                                         "cut off.")
                         .arg(mm);
    const QString name = QString::fromStdString(cut.name);
    if (!cut.control)
        return DesignWorkspace::tr("%1 in a sub-report lies %2 mm outside the paper: it prints cut off.")
            .arg(name, mm);
    if (cut.control->section == SectionKind::Label)
        return DesignWorkspace::tr(
                   "%1 (%2) reaches %3 mm past the label's edge: it prints onto the next label.")
            .arg(itemLabel(def, DesignItem::control(*cut.control)), captionOf(cut.control->section), mm);
    return DesignWorkspace::tr("%1 (%2) lies %3 mm outside the paper: it prints cut off.")
        .arg(itemLabel(def, DesignItem::control(*cut.control)), captionOf(cut.control->section), mm);
}

// Rebuilds the whole bar each time: a warning per cut-off, a note per sub-report the flow pushes
// down, and one warning listing every unresolved field, joined by newlines. With no lines the bar
// hides and the canvas takes its height back.
void DesignWorkspace::showFindings() {
    QStringList lines;
    const ReportDefinition& def = document_.definition();
    for (const DesignCutOff& cut : canvas_->cutOffs())
        lines << QStringLiteral("⚠ ") + cutOffMessage(def, cut);
    for (const DesignCanvas::FlowNote& note : canvas_->flowNotes())
        lines << QStringLiteral("ⓘ ") + tr("%1 (%2) prints %3 mm lower than placed, below the controls "
                                           "beside it: a section prints "
                                           "what lies beside a sub-report before it.")
                                            .arg(itemLabel(def, DesignItem::control(note.subReport)),
                                                 captionOf(note.subReport.section),
                                                 QString::number(note.pushMm, 'f', 1));
    if (const auto& unresolved = document_.unresolvedFields(); !unresolved.empty()) {
        QStringList names;
        for (const std::string& name : unresolved)
            names << QString::fromStdString(name);
        lines << QStringLiteral("⚠ ") + tr("Fields the document type does not have, declared as text: %1. "
                                           "Check the names; they print empty unless the data has them.")
                                            .arg(names.join(QStringLiteral(", ")));
    }
    findingsBar_->setText(lines.join('\n'));
    findingsBar_->setVisible(!lines.isEmpty());
}

// Paper width in mm times the canvas's logical dpi over 25.4 is its width in pixels at 100%; the
// zoom makes it fill the viewport less a 60 px margin. E.g. a 210 mm width at 96 dpi is about 794
// px, and a 900 px viewport leaves 840, so the zoom is about 1.06.
void DesignWorkspace::fitWidth() {
    const double paperW = paperSizeMm(document_.definition().page).first;
    const double available = scroll_->viewport()->width() - 60;
    canvas_->setZoom(available / (paperW * canvas_->logicalDpiX() / 25.4));
}

// Fits the width first, then shrinks further by available/h when the canvas's minimum height at
// that zoom exceeds the viewport. E.g. a 1500 px tall canvas in a 750 px viewport gets half the
// fit-width zoom. It never zooms past the fit-width value.
void DesignWorkspace::fitPage() {
    fitWidth();
    const double h = canvas_->minimumHeight(), available = scroll_->viewport()->height();
    if (h > available) canvas_->setZoom(canvas_->zoom() * available / h);
}

// Appends the designer's commands to the shared command bar. The command helper makes a themed
// action, gives it a shortcut when one is passed, and connects it to run.
void DesignWorkspace::addCommands(QToolBar& bar) {
    bar.addSeparator();
    auto command = [&](const char* icon, QStyle::StandardPixmap fallback, const QString& text,
                       QKeySequence key, auto run) {
        QAction* act = bar.addAction(themed(icon, fallback, this), text);
        // With WidgetWithChildrenShortcut, the key works only while focus is inside this
        // workspace.
        if (!key.isEmpty()) {
            act->setShortcut(key);
            act->setShortcutContext(Qt::WidgetWithChildrenShortcut); // the designer takes it on
        }
        connect(act, &QAction::triggered, this, run);
        return act;
    };
    // Clipboard keys are the canvas's own (a text field keeps its Ctrl+C); the buttons act on the canvas.
    command("edit-cut", QStyle::SP_DialogDiscardButton, tr("Cut"), {}, [this] { canvas_->cutSelection(); });
    command("edit-copy", QStyle::SP_FileDialogDetailedView, tr("Copy"), {},
            [this] { canvas_->copySelection(); });
    command("edit-paste", QStyle::SP_DialogApplyButton, tr("Paste"), {}, [this] { canvas_->paste(); });
    command("edit-delete", QStyle::SP_TrashIcon, tr("Delete"), {}, [this] { canvas_->deleteSelection(); });
    bar.addSeparator();

    // Arrange: one menu button, as the commands need a selection of two or more.
    auto* arrange = new QMenu(tr("Arrange"), this);
    // Makes a slot that applies change to the selected controls inside one named document edit and
    // then selects after. Bring to front and send to back store their returned references in
    // after; the other commands leave after equal to the selection they started with.
    auto edit = [this](const QString& text, auto change) {
        return [this, text, change] {
            auto controls = document_.selectedControls();
            std::vector<ControlRef> after = controls;
            document_.edit(text, [&](ReportDefinition& d) { change(d, controls, after); });
            std::vector<DesignItem> items;
            for (const ControlRef& ref : after)
                items.push_back(DesignItem::control(ref));
            document_.setSelection(items);
        };
    };
    // Adds one alignment entry; each entry passes the selected refs and its Alignment to
    // alignControls.
    auto alignment = [&](const QString& text, Alignment how) {
        arrange->addAction(text, this, edit(text, [how](ReportDefinition& d, const auto& refs, auto&) {
                               alignControls(d, refs, how);
                           }));
    };
    alignment(tr("Align left"), Alignment::Left);
    alignment(tr("Align right"), Alignment::Right);
    alignment(tr("Align top"), Alignment::Top);
    alignment(tr("Align bottom"), Alignment::Bottom);
    alignment(tr("Center horizontally"), Alignment::CenterHorizontal);
    alignment(tr("Center vertically"), Alignment::CenterVertical);
    arrange->addSeparator();
    arrange->addAction(
        tr("Same width"), this,
        edit(tr("Same width"), [](ReportDefinition& d, const auto& refs, auto&) { sameWidth(d, refs); }));
    arrange->addAction(
        tr("Same height"), this,
        edit(tr("Same height"), [](ReportDefinition& d, const auto& refs, auto&) { sameHeight(d, refs); }));
    arrange->addAction(tr("Distribute horizontally"), this,
                       edit(tr("Distribute horizontally"), [](ReportDefinition& d, const auto& refs, auto&) {
                           distributeHorizontally(d, refs);
                       }));
    arrange->addAction(tr("Distribute vertically"), this,
                       edit(tr("Distribute vertically"), [](ReportDefinition& d, const auto& refs, auto&) {
                           distributeVertically(d, refs);
                       }));
    arrange->addSeparator();
    arrange->addAction(themed("go-top", QStyle::SP_ArrowUp, this), tr("Bring to front"), this,
                       edit(tr("Bring to front"), [](ReportDefinition& d, const auto& refs, auto& after) {
                           after = bringToFront(d, refs);
                       }));
    arrange->addAction(themed("go-bottom", QStyle::SP_ArrowDown, this), tr("Send to back"), this,
                       edit(tr("Send to back"), [](ReportDefinition& d, const auto& refs, auto& after) {
                           after = sendToBack(d, refs);
                       }));
    bar.addWidget(menuButton(arrange, themed("format-justify-left", QStyle::SP_FileDialogListView, this)));

    // Grid columns.
    auto* columns = new QMenu(tr("Columns"), this);
    // Index of the first selected column, or -1 when no column is selected.
    auto selectedColumn = [this] {
        for (const DesignItem& item : document_.selection())
            if (item.kind == DesignItem::Kind::Column) return item.index;
        return -1;
    };
    // Inserts a column whose title is template text in one edit, then selects the column at the
    // index insertColumn returns.
    auto insertColumnAt = [this](int at) {
        int index = 0;
        document_.edit(tr("Insert column"), [&](ReportDefinition& d) {
            Column column;
            column.title.text = "新列"; // the template's content, not translated
            index = insertColumn(d, at, column);
        });
        document_.setSelection({DesignItem::column(index)});
    };
    columns->addAction(tr("Insert column left"), this,
                       [=] { insertColumnAt(std::max(0, selectedColumn())); });
    // Inserts after the selected column, or at the end when none is selected. E.g. with three
    // columns and none selected, the index is 3; with no detail grid the count is 0.
    columns->addAction(tr("Insert column right"), this, [=, this] {
        const int at = selectedColumn();
        const auto& grid = document_.definition().detailGrid;
        const int count = grid ? int(grid->columns.size()) : 0;
        insertColumnAt(at >= 0 ? at + 1 : count);
    });
    columns->addAction(tr("Delete column"), this, [this] { canvas_->deleteSelection(); });
    bar.addWidget(menuButton(columns, themed("insert-table", QStyle::SP_FileDialogDetailedView, this)));

    // Groups of the grid: the one of the selected group section or control, else the innermost.
    auto* groups = new QMenu(tr("Groups"), this);
    // The group level of the first selected section or control that lies in a group section;
    // otherwise the innermost, last group; -1 when there is no grid or it has no groups.
    auto currentGroup = [this] {
        for (const DesignItem& item : document_.selection())
            if (item.kind == DesignItem::Kind::Section || item.kind == DesignItem::Kind::Control)
                if (const auto level = groupLevelOf(item.section)) return *level;
        const auto& grid = document_.definition().detailGrid;
        return grid ? static_cast<int>(grid->groups.size()) - 1 : -1;
    };
    // The key field, picked from the recordset's fields (or typed); nullopt when cancelled.
    auto askField = [this](const QString& title, const QString& current) -> std::optional<std::string> {
        QStringList fields;
        if (const auto& grid = document_.definition().detailGrid)
            for (const FieldDef& f : grid->recordset.fields)
                fields << QString::fromStdString(f.name);
        // An editable combo of the recordset's fields that starts at current when it is listed and
        // at the first entry otherwise, and also accepts a typed name. Cancel or a blank entry
        // gives nullopt; the name is trimmed.
        bool ok = false;
        const QString field =
            QInputDialog::getItem(this, title, tr("Group by field:"), fields,
                                  std::max<int>(0, int(fields.indexOf(current))), true, &ok);
        if (!ok || field.trimmed().isEmpty()) return std::nullopt;
        return field.trimmed().toStdString();
    };
    // Adds a group keyed on the chosen field and selects the section that groupSection gives for
    // the level addGroup returns, passing false.
    groups->addAction(tr("Add group…"), this, [=, this] {
        const auto field = askField(tr("Add group"), {});
        if (!field) return;
        int level = 0;
        document_.edit(tr("Add group"), [&](ReportDefinition& d) { level = addGroup(d, *field); });
        document_.setSelection({DesignItem::sectionOf(groupSection(level, false))});
    });
    // Does nothing when there is no group. The dialog starts at the group's current field, and a
    // cancel leaves it unchanged.
    groups->addAction(tr("Group key field…"), this, [=, this] {
        const int level = currentGroup();
        if (level < 0) return;
        const auto& group = document_.definition().detailGrid->groups[static_cast<std::size_t>(level)];
        const auto field = askField(tr("Group key field"), QString::fromStdString(group.field));
        if (field)
            document_.edit(tr("Group key field"),
                           [&](ReportDefinition& d) { setGroupField(d, level, *field); });
    });
    // Moves the current group one level out (-1) or in (+1), then selects the group section at the
    // new level, clamped to the valid range. E.g. with three groups, moving level 2 in clamps to
    // 2, so the same level stays selected.
    auto moveBy = [=, this](int step) {
        const int level = currentGroup();
        if (level < 0) return;
        document_.edit(tr("Move group"), [&](ReportDefinition& d) { moveGroup(d, level, level + step); });
        const auto& grid = document_.definition().detailGrid;
        const int at = std::clamp(level + step, 0, static_cast<int>(grid->groups.size()) - 1);
        document_.setSelection({DesignItem::sectionOf(groupSection(at, false))});
    };
    groups->addAction(tr("Move group out"), this, [=] { moveBy(-1); });
    groups->addAction(tr("Move group in"), this, [=] { moveBy(1); });
    groups->addAction(tr("Remove group"), this, [=, this] {
        const int level = currentGroup();
        if (level < 0) return;
        // Cleared before the edit, so the selection does not name sections that the removal takes
        // away.
        document_.setSelection({});
        document_.edit(tr("Remove group"), [&](ReportDefinition& d) { removeGroup(d, level); });
    });
    bar.addWidget(menuButton(groups, themed("view-list-tree", QStyle::SP_FileDialogListView, this)));

    // A label sheet: on, the canvas shows the one label to design; off, the report as before.
    QAction* labels =
        bar.addAction(themed("view-grid", QStyle::SP_FileDialogContentsView, this), tr("Label sheet"));
    labels->setObjectName(QStringLiteral("labelSheet"));
    labels->setCheckable(true);
    labels->setToolTip(tr("Print the template as a sheet of labels: one label per record, or per document"));
    // Mirrors whether the definition has labels into the check state. The blocker keeps this from
    // emitting toggled, which would make or remove the sheet again. It runs now and after every
    // document change.
    auto syncLabels = [this, labels] {
        const QSignalBlocker block(labels);
        labels->setChecked(document_.definition().labels.has_value());
    };
    syncLabels();
    connect(&document_, &DesignDocument::changed, labels, syncLabels);
    // A toggle by the user clears the selection and makes or removes the sheet in one named edit.
    // After making one, it selects the Label section, ready to design the label.
    connect(labels, &QAction::toggled, this, [this](bool on) {
        document_.setSelection({});
        if (on)
            document_.edit(tr("Make a label sheet"), [](ReportDefinition& d) { makeLabelSheet(d); });
        else
            document_.edit(tr("Remove the label sheet"), [](ReportDefinition& d) { removeLabelSheet(d); });
        if (on) document_.setSelection({DesignItem::sectionOf(SectionKind::Label)});
    });
    bar.addSeparator();

    // Zoom and the snap grid.
    auto* zoom = new QComboBox;
    zoom->setEditable(false);
    zoom->addItem(tr("Fit width"), -1.0);
    zoom->addItem(tr("Fit page"), -2.0);
    for (int percent : {50, 75, 100, 125, 150, 200, 300, 400})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    zoom->setCurrentIndex(4);
    bar.addWidget(zoom);
    connect(zoom, &QComboBox::activated, this, [this, zoom](int i) {
        const double value = zoom->itemData(i).toDouble();
        if (value == -1)
            fitWidth();
        else if (value == -2)
            fitPage();
        else
            canvas_->setZoom(value);
    });
    // The command helper forwards triggered's checked flag, so snapping follows the action; its
    // initial check comes from the canvas.
    QAction* snap = command("view-grid", QStyle::SP_FileDialogListView, tr("Snap to grid"), {},
                            [this](bool on) { canvas_->setSnapToGrid(on); });
    snap->setCheckable(true);
    snap->setChecked(canvas_->snapToGrid());
    // F5 is scoped to the workspace by the helper and goes through showPreview, which also
    // switches to the Preview tab.
    command("document-print-preview", QStyle::SP_FileDialogContentsView, tr("Preview"),
            QKeySequence(Qt::Key_F5), [this] { showPreview(); });
}

} // namespace vx::report
