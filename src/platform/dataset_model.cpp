#include "platform/dataset_model.h"

namespace vx::platform {

DataSetTableModel::DataSetTableModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    if (!dataSet_) return;
    rows_ = dataSet_->recordCount();
    columns_ = dataSet_->fieldCount();
    observer_ = dataSet_->addObserver([this](DataSetChange change, int row) { onChange(change, row); });
}

DataSetTableModel::~DataSetTableModel() {
    if (dataSet_) dataSet_->removeObserver(observer_);
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    if (!dataSet_ || !index.isValid() || index.row() >= dataSet_->recordCount() ||
        index.column() >= dataSet_->fieldCount())
        return {};
    const FieldType type = dataSet_->field(index.column()).type();
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(dataSet_->valueAt(index.row(), index.column()).toString());
    }
    if (role == Qt::TextAlignmentRole) {
        const bool number = type == FieldType::Integer || type == FieldType::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (!dataSet_ || section < 0 || section >= dataSet_->fieldCount()) return {};
    return QString::fromStdString(dataSet_->field(section).name());
}

void DataSetTableModel::reset() {
    beginResetModel();
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    columns_ = dataSet_ ? dataSet_->fieldCount() : 0;
    endResetModel();
}

void DataSetTableModel::onChange(DataSetChange change, int row) {
    switch (change) {
    case DataSetChange::Destroyed:
        dataSet_ = nullptr;
        reset();
        break;
    case DataSetChange::Layout:
        reset();
        break;
    case DataSetChange::RowAppended:
        if (row == rows_ && columns_ == dataSet_->fieldCount()) {
            beginInsertRows({}, rows_, rows_);
            ++rows_;
            endInsertRows();
        } else {
            reset();
        }
        break;
    case DataSetChange::RowChanged:
        if (row >= 0 && row < rows_ && columns_ > 0)
            emit dataChanged(index(row, 0), index(row, columns_ - 1));
        break;
    case DataSetChange::Scrolled:
        emit currentRowChanged(row);
        break;
    }
}

} // namespace vx::platform
