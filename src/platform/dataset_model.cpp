/*
 * Adapts a DataSet to Qt's table model. The constructor records the row and column counts and
 * registers an observer, and onChange turns each DataSetChange into a single-row insert, a row
 * repaint or a full reset, so that rows_ and columns_ match what the views were last told. data
 * reads any posted row through valueAt, which leaves the cursor where it is. LinkCursor ties a
 * view's selection model to the dataset's cursor in both directions, and each direction ignores
 * the row the other side is already on.
 */
#include "platform/dataset_model.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace vx::platform {

DataSetTableModel::DataSetTableModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    if (!dataSet_) return;
    rows_ = dataSet_->recordCount();
    columns_ = dataSet_->fieldCount();
    // The lambda captures this. The destructor removes the observer, and Destroyed clears dataSet_
    // so that the destructor does not touch a dataset that is gone.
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
    // The check runs against the live dataset, not rows_, so a row that the views list but the
    // dataset no longer holds yields an empty value.
    if (!dataSet_ || !index.isValid() || index.row() >= dataSet_->recordCount() ||
        index.column() >= dataSet_->fieldCount())
        return {};
    const FieldType type = dataSet_->field(index.column()).type();
    // Editable views (a combo box with a line edit) read the edit role.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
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
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical) return section + 1;
    if (!dataSet_ || section < 0 || section >= dataSet_->fieldCount()) return {};
    if (auto title = titles_.constFind(section); title != titles_.cend()) return *title;
    return QString::fromStdString(dataSet_->field(section).name());
}

void DataSetTableModel::setColumnTitle(int section, const QString& title) {
    titles_.insert(section, title);
    emit headerDataChanged(Qt::Horizontal, section, section);
}

void DataSetTableModel::reset() {
    beginResetModel();
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    columns_ = dataSet_ ? dataSet_->fieldCount() : 0;
    endResetModel();
    // The views lost their current row with the reset: tell them where the cursor is.
    if (dataSet_ && dataSet_->active()) emit currentRowChanged(dataSet_->recNo());
}

void DataSetTableModel::onChange(DataSetChange change, int row) {
    switch (change) {
    case DataSetChange::Destroyed:
        dataSet_ = nullptr;
        // dataSet_ is already null here, so the views go empty (0 rows, 0 columns) and reset emits
        // no currentRowChanged.
        reset();
        break;
    case DataSetChange::Layout:
        reset();
        break;
    case DataSetChange::RowAppended:
        // Only an append at the end with unchanged columns can be announced as one insert. For
        // example, with rows_ 5, row 5 inserts row 5, while row 7 (earlier appends not announced)
        // falls back to a reset.
        if (row == rows_ && columns_ == dataSet_->fieldCount()) {
            beginInsertRows({}, rows_, rows_);
            ++rows_;
            endInsertRows();
            emit currentRowChanged(row); // the cursor stays on the row just appended
        } else {
            reset();
        }
        break;
    case DataSetChange::RowChanged:
        // A row that the views have not been told of yet is skipped.
        if (row >= 0 && row < rows_ && columns_ > 0)
            emit dataChanged(index(row, 0), index(row, columns_ - 1));
        break;
    case DataSetChange::Scrolled:
        emit currentRowChanged(row);
        break;
    }
}

} // namespace vx::platform

namespace vx::platform {

void LinkCursor(QAbstractItemView& view, DataSetTableModel& model, int column) {
    view.setModel(&model);
    // The selection model belongs to the model just set, so it has to be read after setModel.
    QItemSelectionModel* selection = view.selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, &model,
                     [&model](const QModelIndex& current) {
                         DataSet* dataSet = model.dataSet();
                         // Skipping the row the cursor is already on stops an echo: moveTo fires
                         // Scrolled, and the model would then re-emit currentRowChanged to the
                         // view.
                         if (!dataSet || !current.isValid() || current.row() == dataSet->recNo()) return;
                         // moveTo posts a pending append or edit, so a click in the view during
                         // one must not move the cursor.
                         if (dataSet->state() != DataSet::State::Browse) return;
                         if (current.row() < dataSet->recordCount()) dataSet->moveTo(current.row());
                     });
    QObject::connect(&model, &DataSetTableModel::currentRowChanged, &view, [&view, &model, column](int row) {
        QItemSelectionModel* selection = view.selectionModel();
        // -1 (no row) or a row the views have not been told of clears the view's current row and
        // selection.
        if (row < 0 || row >= model.rowCount()) {
            selection->clearCurrentIndex();
            selection->clearSelection();
            return;
        }
        const QModelIndex index = model.index(row, column);
        // When the view is already on this row, returning keeps its selection and scroll position
        // instead of replacing them.
        if (selection->currentIndex().row() == row) return;
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view.scrollTo(index);
    });
    // The cursor's row is selected at once, because no change event arrives until the dataset next
    // changes.
    if (DataSet* dataSet = model.dataSet(); dataSet && dataSet->active())
        emit model.currentRowChanged(dataSet->recNo());
}

} // namespace vx::platform
