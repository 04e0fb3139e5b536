/*
 * A designer widget wraps a DesignDocument with a toolbar and a DesignWorkspace, and wires the
 * Undo and Redo actions to the document's undo stack. It forwards the document's changed and dirty
 * signals. Open and Save first emit OpenReport or SaveReport with defaultAction_ set to true. The
 * built-in file dialogs run only when no handler cleared that flag. Errors thrown inside these
 * commands end in an error box. The bound Report receives edits only through Post(), and Reload()
 * replaces the design with the report's definition.
 */
#include "report/designer/report_designer.h"

#include "platform/interaction.h"
#include "report/designer/design_document.h"
#include "report/designer/design_workspace.h"
#include "report/designer/new_template_dialog.h"
#include "report/model/template_file_kind.h"
#include "report/report.h"

#include <QAction>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <exception>

namespace vx::report {

namespace {

// Made when shown, so that the loaded translation applies.
std::vector<platform::FileFilter> templateFilters() {
    // The template filter is offered first, followed by a catch-all filter whose pattern is "*".
    return {kTemplateFileFilter, {ReportDesigner::tr("All files").toStdString(), "*"}};
}

void showError(const std::string& message) {
    platform::interaction().messageBox(message, platform::kErrorTitle,
                                       platform::MbOk | platform::MbIconError);
}

// The commands run from toolbar buttons and shortcuts: a failure there has no caller to reach.
template <typename Run> void reportFailures(Run&& run) {
    // Only exceptions derived from std::exception are turned into a message box. Anything else
    // propagates to the caller.
    try {
        run();
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

} // namespace

// The document is created in the initializer list, so it exists before the workspace and the
// action connections that refer to it.
ReportDesigner::ReportDesigner(QWidget* parent)
    : QWidget(parent), document_(std::make_unique<DesignDocument>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolBar_);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_, 1);

    QStyle* st = style();
    // Each action is stored in actions_ at its Command's integer value. The five Command values
    // fill the five slots. WidgetWithChildrenShortcut makes a key work only while focus is inside
    // this designer.
    auto add = [&](Command command, const QString& text, const QIcon& icon, QKeySequence key) {
        auto* act = toolBar_->addAction(icon, text);
        act->setShortcut(key);
        act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        actions_[static_cast<int>(command)] = act;
        return act;
    };
    connect(add(Command::New, tr("New"), st->standardIcon(QStyle::SP_FileIcon), QKeySequence::New),
            &QAction::triggered, this, &ReportDesigner::RunNewCommand);
    connect(add(Command::Open, tr("Open"), st->standardIcon(QStyle::SP_DialogOpenButton), QKeySequence::Open),
            &QAction::triggered, this, &ReportDesigner::RunOpenCommand);
    connect(add(Command::Save, tr("Save"), st->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save),
            &QAction::triggered, this, &ReportDesigner::RunSaveCommand);
    toolBar_->addSeparator();
    auto* undo =
        add(Command::Undo, tr("Undo"), QIcon::fromTheme("edit-undo", st->standardIcon(QStyle::SP_ArrowBack)),
            QKeySequence::Undo);
    auto* redo = add(Command::Redo, tr("Redo"),
                     QIcon::fromTheme("edit-redo", st->standardIcon(QStyle::SP_ArrowForward)),
                     QKeySequence(Qt::CTRL | Qt::Key_Y));
    // setShortcuts replaces the single key given to add. Ctrl+Y stays the primary key, and the
    // platform's standard Redo key is added as a second one.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    connect(undo, &QAction::triggered, document_.get(), &DesignDocument::undo);
    connect(redo, &QAction::triggered, document_.get(), &DesignDocument::redo);
    // The undo stack's canUndoChanged and canRedoChanged signals report changes only. Both actions
    // therefore start disabled to match the empty stack.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(&document_->undoStack(), &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&document_->undoStack(), &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    // The workspace is built after the toolbar actions and is handed the toolbar. The loop below
    // then walks every action on the toolbar at that point, which includes any the workspace put
    // there.
    workspace_ = std::make_unique<DesignWorkspace>(*document_, *toolBar_, this);
    content_->addWidget(workspace_.get());
    // Every toolbar command with a key works wherever the focus is inside the designer.
    for (QAction* act : toolBar_->actions())
        if (!act->shortcuts().isEmpty()) addAction(act);
    // After the views: whoever listens here sees them already in step with the design.
    connect(document_.get(), &DesignDocument::changed, this, &ReportDesigner::designChanged);
    connect(document_.get(), &DesignDocument::dirtyChanged, this, &ReportDesigner::dirtyChanged);
}

void ReportDesigner::SetKnownFields(std::vector<KnownField> known) {
    document_->setKnownFields(std::move(known));
}

void ReportDesigner::RunNewCommand() {
    NewTemplateDialog dialog(this);
    // Cancelling leaves the design and its history untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    // One undoable edit: what was there comes back with Undo, so nothing needs asking first.
    document_->edit(tr("New template"),
                    [&](ReportDefinition& d) { d = blankTemplate(d, dialog.paper(), dialog.title()); });
    // The selection is emptied after the design is replaced, so nothing from the replaced design
    // stays selected.
    document_->setSelection({});
}

void ReportDesigner::SetPreviewReport(Report* report) {
    workspace_->setPreviewReport(report);
}

void ReportDesigner::ShowPreview() {
    workspace_->showPreview();
}

void ReportDesigner::AddPreviewWidget(QWidget* widget) {
    // The preview is taken to be tab 1 of the workspace. When that tab is missing or holds no
    // QToolBar, the widget is not added anywhere.
    QWidget* previewTab = workspace_->tabs().widget(1);
    if (auto* bar = previewTab ? previewTab->findChild<QToolBar*>() : nullptr) {
        bar->addSeparator();
        bar->addWidget(widget);
    }
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::SetReport(Report* report) {
    report_ = report;
    // Rebinding always reloads, which drops the current edits and undo history.
    Reload();
}

bool ReportDesigner::Dirty() const {
    return document_->dirty();
}

void ReportDesigner::SetDirty(bool dirty) {
    document_->setDirty(dirty);
}

void ReportDesigner::Post() {
    // With no bound report this does nothing.
    if (report_) report_->SetDefinition(document_->definition());
}

void ReportDesigner::Reload() {
    // Without a bound report the design resets to a default-constructed ReportDefinition.
    document_->reset(report_ ? report_->Definition() : ReportDefinition{});
}

const ReportDefinition& ReportDesigner::Design() const {
    return document_->definition();
}

void ReportDesigner::Edit(const QString& description, const std::function<void(ReportDefinition&)>& change,
                          int mergeKey) {
    document_->edit(description, change, mergeKey);
}

QUndoStack* ReportDesigner::undoStack() const {
    return &document_->undoStack();
}

QAction* ReportDesigner::action(Command command) const {
    return actions_[static_cast<int>(command)];
}

void ReportDesigner::RunOpenCommand() {
    reportFailures([&] {
        // The flag is set again before each emit, so a handler that cleared it on an earlier
        // command does not suppress the built-in open this time.
        defaultAction_ = true;
        emit OpenReport();
        if (defaultAction_) ownOpen();
    });
}

void ReportDesigner::RunSaveCommand() {
    reportFailures([&] {
        defaultAction_ = true;
        emit SaveReport();
        // When a handler cleared the flag, the design is marked saved on the assumption that the
        // handler saved it. When the built-in save is cancelled or has no report, the dirty state
        // stays as it was.
        if (defaultAction_ && !ownSave()) return;
        SetDirty(false);
    });
}

void ReportDesigner::ownOpen() {
    if (!report_) return;
    // With unsaved changes, any answer other than Yes abandons the open before a file is asked
    // for.
    if (Dirty() && platform::interaction().messageBox(
                       tr("Discard the unsaved changes and open another template?").toStdString(), "打印设计",
                       platform::MbYesNo | platform::MbIconQuestion) != platform::IdYes)
        return;
    auto path = platform::interaction().openFileName(tr("Open print template").toStdString(),
                                                     templateFilters(), fileName_);
    if (!path) return;
    // A failed load is thrown as ReportError carrying the report's LastError, and reportFailures
    // shows it. In that case fileName_ and the design stay as they were.
    if (!report_->LoadFromFile(*path)) throw ReportError(report_->LastError());
    fileName_ = *path;
    // The loaded definition replaces the design and its undo history.
    Reload();
}

bool ReportDesigner::ownSave() {
    if (!report_) return false;
    auto path = platform::interaction().saveFileName(tr("Save print template").toStdString(),
                                                     templateFilters(), fileName_);
    if (!path) return false;
    // The edits are committed before writing so the file holds the current design. The report
    // keeps them even if the write then fails.
    Post();
    if (!report_->SaveToFile(*path)) throw ReportError(report_->LastError());
    // The file name is remembered only after a successful write.
    fileName_ = *path;
    return true;
}

} // namespace vx::report
