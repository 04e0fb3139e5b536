#pragma once
// A read-only Qt table model over a DataSet, for the grids: one row per posted row, one column per
// field, field names as column titles. It follows the dataset's changes (a reset after a batch of
// changes made with controls disabled) and forgets a dataset that is destroyed before it.
#include "platform/dataset.h"

#include <QAbstractTableModel>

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
};

} // namespace vx::platform
