// The Qt table model over a dataset, as a grid shows it.
#include "platform/dataset.h"
#include "platform/dataset_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <memory>

using namespace vx::platform;

namespace {

// One application for the program, gone before the process exits (a QApplication destroyed among
// the exit handlers outlives Qt's own globals).
class QtApplication : public ::testing::Environment {
  public:
    // QApplication keeps the argc and argv it is given for its whole life, so they are members
    // rather than locals.
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    // A writable buffer, since argv holds char* and a string literal is const.
    char name_[20] = "dataset_model_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// gtest owns its environments.
[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(std::make_unique<QtApplication>().release());

void defineOrderLines(DataSet& ds) {
    ds.addFieldDef("itemno", FieldType::Integer);
    ds.addFieldDef("goodsname", FieldType::String, 100);
    ds.addFieldDef("quantity", FieldType::Float);
    ds.addFieldDef("deliverydate", FieldType::Date);
    ds.createDataSet();
}

void appendLine(DataSet& ds, int item, const std::string& name, double qty) {
    ds.append();
    ds.field(0).setValue(item);
    ds.field(1).setValue(name);
    ds.field(2).setValue(qty);
    // item doubles as the day of April 2026, so callers keep it between 1 and 30. The batch below
    // uses i % 28 + 1 for that.
    ds.field(3).setValue(Date{daysFromCivil(2026, 4, item)});
    ds.post();
}

// Counts the model's change signals.
struct Signals {
    explicit Signals(DataSetTableModel& model) {
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int) {
                             ++inserted;
                             lastInserted = first;
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex&) { changedRow = from.row(); });
        QObject::connect(&model, &DataSetTableModel::currentRowChanged,
                         [this](int row) { currentRow = row; });
    }
    // -2 is no row number, so any reported row, -1 included, changes it.
    int resets = 0, inserted = 0, lastInserted = -1, changedRow = -1, currentRow = -2;
};

} // namespace

TEST(DataSetTableModel, ShowsRowsFieldsAndFollowsChanges) {
    DataSet ds;
    defineOrderLines(ds);
    appendLine(ds, 1, "深沟球轴承", 10);
    DataSetTableModel model(&ds);
    Signals seen(model);

    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "goodsname");
    // Vertical headers number rows from 1.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString::fromUtf8("深沟球轴承"));
    // Float 10 shows without a decimal part. The date shows as year-month-day with unpadded month
    // and day.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "10");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "2026-4-1");
    // Numbers are right-aligned.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);

    appendLine(ds, 2, "骨架油封", 50);
    // Posting an append emits a single rowsInserted for the new row 1 rather than a reset.
    EXPECT_EQ(seen.inserted, 1);
    EXPECT_EQ(seen.lastInserted, 1);
    EXPECT_EQ(model.rowCount(), 2);

    ds.first();
    // Moving the cursor emits currentRowChanged with the 0-based row.
    EXPECT_EQ(seen.currentRow, 0);
    ds.edit();
    ds.field(2).setValue(12.5);
    ds.post();
    // Posting an edit emits dataChanged starting at the edited row.
    EXPECT_EQ(seen.changedRow, 0);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "12.5");

    // A batch with controls disabled: one reset at the end, none in between.
    ds.disableControls();
    for (int i = 3; i <= 100; ++i)
        appendLine(ds, i % 28 + 1, "普通V带", i);
    // While controls are disabled the model neither resets nor grows, so rowCount stays at the two
    // rows it knew.
    EXPECT_EQ(seen.resets, 0);
    EXPECT_EQ(model.rowCount(), 2);
    ds.enableControls();
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(model.rowCount(), 100);

    // Closing drops rows and fields, so both counts read zero.
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(DataSetTableModel, OutlivesItsDataSet) {
    auto ds = std::make_unique<DataSet>();
    defineOrderLines(*ds);
    appendLine(*ds, 1, "a", 1);
    DataSetTableModel model(ds.get());
    // Destroying the DataSet clears the model's pointer. From then on the model reports no rows
    // and returns an invalid QVariant for data.
    ds.reset();
    EXPECT_EQ(model.dataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

// Renders a grid over the model to a PNG for a person to look at.
TEST(DataSetTableModel, GridPicture) {
    DataSet ds;
    defineOrderLines(ds);
    const char* names[] = {"深沟球轴承", "骨架油封", "梅花弹性联轴器", "普通V带"};
    for (int i = 1; i <= 12; ++i)
        appendLine(ds, i, names[(i - 1) % 4], i * 2.5);
    DataSetTableModel model(&ds);
    QTableView view;
    view.setModel(&model);
    view.resize(520, 360);
    view.horizontalHeader()->setStretchLastSection(true);
    view.show();
    // Processing events lets the view lay itself out and paint before grab.
    QApplication::processEvents();
    // VX_BINARY_DIR is supplied by the build. The picture is written under its tests/platform
    // directory.
    const QString path = QString(VX_BINARY_DIR) + "/tests/platform/dataset_grid.png";
    ASSERT_TRUE(view.grab().save(path));
}
