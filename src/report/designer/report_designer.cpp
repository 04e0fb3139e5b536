#include "report/designer/report_designer.h"

#include "platform/interaction.h"
#include "report/designer/design_workspace.h"
#include "report/model/template_file_kind.h"
#include "report/report.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <exception>

namespace vx::report {

// Keeps the design before and after one change: undo and redo are exact, whatever the change was.
class DesignCommand : public QUndoCommand {
  public:
    DesignCommand(ReportDesigner& designer, const QString& text, ReportDefinition before,
                  ReportDefinition after, int mergeKey)
        : QUndoCommand(text), designer_(designer), before_(std::move(before)), after_(std::move(after)),
          mergeKey_(mergeKey) {}

    void undo() override { designer_.setDesign(before_); }
    void redo() override { designer_.setDesign(after_); }
    int id() const override { return mergeKey_; }
    bool mergeWith(const QUndoCommand* other) override {
        after_ = static_cast<const DesignCommand*>(other)->after_;
        // A drag that ends where it began leaves nothing to undo.
        setObsolete(after_ == before_);
        return true;
    }

  private:
    ReportDesigner& designer_;
    ReportDefinition before_, after_;
    int mergeKey_;
};

namespace {

const std::vector<platform::FileFilter> kTemplateFilters{kTemplateFileFilter, {"所有文件", "*"}};

void showError(const std::string& message) {
    platform::interaction().messageBox(message, platform::kErrorTitle,
                                       platform::MbOk | platform::MbIconError);
}

// The commands run from toolbar buttons and shortcuts: a failure there has no caller to reach.
template <typename Run> void reportFailures(Run&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

} // namespace

ReportDesigner::ReportDesigner(QWidget* parent) : QWidget(parent), undo_(std::make_unique<QUndoStack>()) {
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
    auto add = [&](Command command, const QString& text, const QIcon& icon, QKeySequence key) {
        auto* act = toolBar_->addAction(icon, text);
        act->setShortcut(key);
        act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        actions_[static_cast<int>(command)] = act;
        return act;
    };
    connect(add(Command::Open, QStringLiteral("打开"), st->standardIcon(QStyle::SP_DialogOpenButton),
                QKeySequence::Open),
            &QAction::triggered, this, &ReportDesigner::RunOpenCommand);
    connect(add(Command::Save, QStringLiteral("保存"), st->standardIcon(QStyle::SP_DialogSaveButton),
                QKeySequence::Save),
            &QAction::triggered, this, &ReportDesigner::RunSaveCommand);
    toolBar_->addSeparator();
    auto* undo =
        add(Command::Undo, QStringLiteral("撤销"),
            QIcon::fromTheme("edit-undo", st->standardIcon(QStyle::SP_ArrowBack)), QKeySequence::Undo);
    auto* redo = add(Command::Redo, QStringLiteral("重做"),
                     QIcon::fromTheme("edit-redo", st->standardIcon(QStyle::SP_ArrowForward)),
                     QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    connect(undo, &QAction::triggered, undo_.get(), &QUndoStack::undo);
    connect(redo, &QAction::triggered, undo_.get(), &QUndoStack::redo);
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(undo_.get(), &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(undo_.get(), &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(undo_.get(), &QUndoStack::cleanChanged, this, [this](bool clean) { emit dirtyChanged(!clean); });
    for (QAction* act : actions_)
        addAction(act);
    workspace_ = new DesignWorkspace(*this, this);
    content_->addWidget(workspace_);
}

void ReportDesigner::SetPreviewReport(Report* report) {
    workspace_->setPreviewReport(report);
}

ReportDesigner::~ReportDesigner() {
    // The commands refer back to this widget; they go first.
    undo_.reset();
}

void ReportDesigner::SetReport(Report* report) {
    report_ = report;
    Reload();
}

bool ReportDesigner::Dirty() const {
    return !undo_->isClean();
}

void ReportDesigner::SetDirty(bool dirty) {
    if (dirty)
        undo_->resetClean(); // no state of the history is the saved one any more
    else
        undo_->setClean();
}

void ReportDesigner::Post() {
    if (report_) report_->SetDefinition(design_);
}

void ReportDesigner::Reload() {
    undo_->clear(); // also back at the saved state
    setDesign(report_ ? report_->Definition() : ReportDefinition{});
}

void ReportDesigner::Edit(const QString& description, const std::function<void(ReportDefinition&)>& change,
                          int mergeKey) {
    ReportDefinition after = design_;
    change(after);
    if (after == design_) return;
    undo_->push(new DesignCommand(*this, description, design_, std::move(after), mergeKey));
}

void ReportDesigner::setDesign(const ReportDefinition& design) {
    design_ = design;
    emit designChanged();
}

QAction* ReportDesigner::action(Command command) const {
    return actions_[static_cast<int>(command)];
}

void ReportDesigner::RunOpenCommand() {
    reportFailures([&] {
        defaultAction_ = true;
        emit OpenReport();
        if (defaultAction_) ownOpen();
    });
}

void ReportDesigner::RunSaveCommand() {
    reportFailures([&] {
        defaultAction_ = true;
        emit SaveReport();
        if (defaultAction_ && !ownSave()) return;
        SetDirty(false);
    });
}

void ReportDesigner::ownOpen() {
    if (!report_) return;
    if (Dirty() &&
        platform::interaction().messageBox("放弃当前未保存的修改并打开其它模板吗？", "打印设计",
                                           platform::MbYesNo | platform::MbIconQuestion) != platform::IdYes)
        return;
    auto path = platform::interaction().openFileName("打开打印模板", kTemplateFilters, fileName_);
    if (!path) return;
    if (!report_->LoadFromFile(*path)) throw ReportError(report_->LastError());
    fileName_ = *path;
    Reload();
}

bool ReportDesigner::ownSave() {
    if (!report_) return false;
    auto path = platform::interaction().saveFileName("保存打印模板", kTemplateFilters, fileName_);
    if (!path) return false;
    Post();
    if (!report_->SaveToFile(*path)) throw ReportError(report_->LastError());
    fileName_ = *path;
    return true;
}

} // namespace vx::report
