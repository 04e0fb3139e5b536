#pragma once
// A read-only Qt table model over a DataSet, for the grids: one row per posted row, one column per
// field, field names as column titles unless a title is set. It follows the dataset's changes (a
// reset after a batch of changes made with controls disabled) and forgets a dataset that is
// destroyed before it. LinkCursor makes a view's current row and the dataset's cursor one.
#include "platform/dataset.h"

#include <QAbstractTableModel>
#include <QHash>

class QAbstractItemView;

namespace vx::platform {

class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DataSetTableModel(DataSet* dataSet, QObject* parent = nullptr);
    ~DataSetTableModel() override;

    DataSet* dataSet() const { return dataSet_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The title shown over a field's column instead of its name.
    void setColumnTitle(int section, const QString& title);

  signals:
    // The dataset's cursor moved to `row` (-1: no row).
    void currentRowChanged(int row);

  private:
    void onChange(DataSetChange change, int row);
    void reset();

    DataSet* dataSet_;
    int observer_ = 0;
    int rows_ = 0; // as last announced to the views
    int columns_ = 0;
    QHash<int, QString> titles_;
};

// The view shows `model` and keeps its current row and the dataset's cursor together: a row chosen
// in the view becomes the dataset's current row, and a cursor moved in code (or a reload, which
// leaves the cursor on the last row appended) selects its row in the view, at `column` (a column
// the view shows).
void LinkCursor(QAbstractItemView& view, DataSetTableModel& model, int column = 0);

} // namespace vx::platform
