#pragma once
// The template list window's content (plnList): the title panel, the one-column template grid
// over the list, and the seven command buttons. It only shows and forwards: the window connects
// the buttons to its handlers.
#include "platform/dataset.h"

#include <QFrame>

class QPushButton;
class QTableView;

namespace vx::platform {
class DataSetTableModel;
}

namespace vx::templates {

class TitlePanel;

class TemplateListPanel : public QFrame {
    Q_OBJECT
  public:
    // The window's design client size.
    static constexpr int kWidth = 580;
    static constexpr int kHeight = 400;

    // A panel filling `parent` over `list` (the list's fields must exist before rows arrive; the
    // grid follows the list's changes and moves its cursor).
    TemplateListPanel(QWidget* parent, platform::DataSet& list);

    TitlePanel* titlePanel() const { return pnlTop_; }
    QTableView* grid() const { return grid_; }
    QPushButton* addBtn = nullptr;
    QPushButton* editBtn = nullptr;
    QPushButton* delBtn = nullptr;
    QPushButton* recBtn = nullptr;
    QPushButton* impBtn = nullptr;
    QPushButton* expBtn = nullptr;
    QPushButton* clsBtn = nullptr;

  private:
    void buildGrid(platform::DataSet& list);
    void showOnlyTheName();

    TitlePanel* pnlTop_ = nullptr;
    QFrame* plnTpl_ = nullptr;
    QTableView* grid_ = nullptr;
    platform::DataSetTableModel* model_ = nullptr;
};

} // namespace vx::templates
