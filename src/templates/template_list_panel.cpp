/*
 * Builds the list window's panel: a title panel, a sunken white frame holding the template grid,
 * and seven buttons created from the kButtons table. Each table entry's pointer to member stores
 * its button in the matching public field, so the window can connect the buttons after
 * construction. buildGrid wraps the list in a DataSetTableModel and links the grid's cursor to it.
 * showOnlyTheName hides every column but printname, once at build time and again after every model
 * reset, so refilling the list keeps the single-column look.
 */
#include "templates/template_list_panel.h"

#include "templates/template_rows.h"
#include "templates/title_panel.h"

#include "platform/dataset_model.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace vx::templates {

namespace {

// One row of the button table: member names the field the button is stored in, and top is its y;
// the x, width and height are the same for every button.
struct CommandButton {
    QPushButton* TemplateListPanel::*member;
    const char* name;
    const char* caption; // translated when the button is made
    const char* themeIcon;
    QStyle::StandardPixmap fallbackIcon;
    int top;
};

// Icons from the desktop's theme where it has them, else Qt's own.
const CommandButton kButtons[] = {
    {&TemplateListPanel::addBtn, "addBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "New"),
     "document-new", QStyle::SP_FileIcon, 78},
    {&TemplateListPanel::editBtn, "editBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "Edit"),
     "document-edit", QStyle::SP_FileDialogContentsView, 120},
    {&TemplateListPanel::delBtn, "delBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "Delete"),
     "edit-delete", QStyle::SP_TrashIcon, 163},
    {&TemplateListPanel::recBtn, "recBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "Restore"),
     "edit-undo", QStyle::SP_BrowserReload, 206},
    {&TemplateListPanel::impBtn, "impBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "Import"),
     "document-import", QStyle::SP_ArrowDown, 248},
    {&TemplateListPanel::expBtn, "expBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "Export"),
     "document-export", QStyle::SP_ArrowUp, 291},
    {&TemplateListPanel::clsBtn, "clsBtn", QT_TRANSLATE_NOOP("vx::templates::TemplateListPanel", "Close"),
     "window-close", QStyle::SP_DialogCloseButton, 334},
};

const QColor kAlternateRow(233, 249, 250);
const QColor kTitleBackground(246, 246, 246);

// Autofill is needed for the Window color to be painted behind the children instead of the style's
// default.
void whiteBackground(QWidget* widget) {
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
}

} // namespace

TemplateListPanel::TemplateListPanel(QWidget* parent, platform::DataSet& list) : QFrame(parent) {
    setObjectName(QStringLiteral("plnList"));
    setGeometry(0, 0, kWidth, kHeight);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    whiteBackground(this);

    pnlTop_ = new TitlePanel(this, QStringLiteral("样式设计"), 15, QRect(23, 15, 350, 20), 517);
    pnlTop_->setGeometry(2, 2, kWidth - 4, TitlePanel::kHeight);

    plnTpl_ = new QFrame(this);
    plnTpl_->setObjectName(QStringLiteral("plnTpl"));
    plnTpl_->setGeometry(31, 71, 402, 302);
    plnTpl_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    whiteBackground(plnTpl_);
    buildGrid(list);

    for (const CommandButton& b : kButtons) {
        auto* button = new QPushButton(
            QIcon::fromTheme(QString::fromLatin1(b.themeIcon), style()->standardIcon(b.fallbackIcon)),
            tr(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(460, b.top, 80, 28);
        button->setFont(ChineseFont(13, false));
        button->setIconSize(QSize(16, 16));
        // NoFocus keeps a click from taking the focus away from the grid, whose current row the
        // commands act on.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        // Stores the button through the table's member pointer; for example, the first entry fills
        // addBtn.
        this->*b.member = button;
    }
    addBtn->setToolTip(tr("New (Insert)"));
    clsBtn->setToolTip(tr("Close (Esc)"));
}

void TemplateListPanel::buildGrid(platform::DataSet& list) {
    grid_ = new QTableView(plnTpl_);
    grid_->setObjectName(QStringLiteral("grdDesign"));
    auto* layout = new QVBoxLayout(plnTpl_);
    // The one-pixel margin keeps the sunken frame visible around the grid.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(grid_);

    // The model is a child of the grid, so it is deleted with the grid; the panel keeps model_ to
    // reach the dataset and to set column titles.
    model_ = new platform::DataSetTableModel(&list, grid_);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setTabKeyNavigation(false); // Tab moves the focus on
    grid_->setAlternatingRowColors(true);
    grid_->setShowGrid(true);
    grid_->setGridStyle(Qt::SolidLine);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    // Rows keep a fixed height of 30 pixels and cannot be resized.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(30);
    grid_->setFont(ChineseFont(13, false));

    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, kAlternateRow);
    grid_->setPalette(pal);

    QHeaderView* header = grid_->horizontalHeader();
    header->setFixedHeight(35);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    // With non-clickable sections, a click on the header does nothing.
    header->setSectionsClickable(false);
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(246,246,246); "
                                         "color: rgb(137,137,137); border: none; "
                                         "border-right: 1px solid rgb(222,222,222); "
                                         "border-bottom: 1px solid rgb(222,222,222); padding: 0 4px; }"));
    header->setFont(ChineseFont(15, true));

    platform::LinkCursor(*grid_, *model_, kPrintNameField);
    // After each reset, when the list is emptied and refilled, the hiding and the title are
    // applied again to whatever columns the list then has.
    connect(model_, &QAbstractItemModel::modelReset, this, &TemplateListPanel::showOnlyTheName);
    // This call also runs now; on a list that is not yet active it returns early, and the first
    // reset does the work.
    showOnlyTheName();
}

// One column, printname, titled as the list window always was.
void TemplateListPanel::showOnlyTheName() {
    const platform::DataSet* list = model_->dataSet();
    if (!list || !list->active()) return;
    const platform::Field* name = list->findField("printname");
    if (!name) return;
    for (int column = 0; column < list->fieldCount(); ++column)
        grid_->setColumnHidden(column, column != name->index());
    model_->setColumnTitle(name->index(), QStringLiteral("样  式  名  称"));
    // 380 is the column's starting width; as the only visible section, it is also the last one, so
    // stretching lets it fill the rest of the grid.
    grid_->setColumnWidth(name->index(), 380);
    grid_->horizontalHeader()->setStretchLastSection(true);
}

} // namespace vx::templates
