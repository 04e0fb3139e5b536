#pragma once
// The program's in-memory dataset: field definitions, then rows appended, edited and read through
// a cursor, as the print job and the template list keep their data.
//
//   DataSet ds;
//   ds.addFieldDef("billid", FieldType::Integer);
//   ds.addFieldDef("goodsname", FieldType::String, 100);
//   ds.createDataSet();                       // open and empty
//   ds.append();
//   ds.fieldByName("BILLID").setValue(1001);  // names are found without regard to case
//   ds.post();
//   for (ds.first(); !ds.eof(); ds.next()) ... ds.field(0).value() ...
//
// Rows are kept column by column: a fixed 8-byte cell and a null flag per value, texts in one
// character pool per column. A text field's size is recorded (it travels with the structure) but
// does not cut longer texts.
#include "platform/variant.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::platform {

class DataSetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A row or text that would take a dataset past its StorageBudget.
class StorageLimitError : public DataSetError {
  public:
    using DataSetError::DataSetError;
};

// What a group of datasets may hold together: value cells (one per field of each row) and text
// bytes. Shared by the datasets it is given to, on any thread; a row or a text that would pass it
// throws StorageLimitError, and a dataset gives back what it holds when it is closed or destroyed.
// The sources, when given, say in the messages where each limit is set.
class StorageBudget {
  public:
    StorageBudget(std::uint64_t maxCells, std::uint64_t maxTextBytes, std::string cellsSource = {},
                  std::string textSource = {})
        : maxCells_(maxCells), maxText_(maxTextBytes), cellsSource_(std::move(cellsSource)),
          textSource_(std::move(textSource)) {}
    StorageBudget(const StorageBudget&) = delete;
    StorageBudget& operator=(const StorageBudget&) = delete;

    std::uint64_t maxCells() const { return maxCells_; }
    std::uint64_t maxTextBytes() const { return maxText_; }
    std::uint64_t cellsTaken() const { return cells_.load(); }
    std::uint64_t textTaken() const { return text_.load(); }

  private:
    friend class DataSet;
    // Takes `want` (at least `need`) of one kind; false when not even `need` is left.
    static std::uint64_t take(std::atomic<std::uint64_t>& used, std::uint64_t max, std::uint64_t need,
                              std::uint64_t want);
    void giveBack(std::uint64_t cells, std::uint64_t text);
    [[noreturn]] void fail(bool cells) const;

    std::uint64_t maxCells_;
    std::uint64_t maxText_;
    std::string cellsSource_;
    std::string textSource_;
    std::atomic<std::uint64_t> cells_{0};
    std::atomic<std::uint64_t> text_{0};
};

enum class FieldType { String, Integer, Float, Boolean, Date, DateTime };

// Only text fields carry a size.
inline bool isSizedType(FieldType type) {
    return type == FieldType::String;
}
const char* fieldTypeName(FieldType type);

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;
};

class DataSet;

class Field {
  public:
    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }
    int index() const { return index_; }
    DataSet& dataSet() const { return *owner_; }

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool canModify() const;

    // Value of the current row (of the row being appended or edited).
    bool isNull() const;
    Variant value() const;
    std::string asString() const; // display text (Variant::toString); "" for null
    double asFloat() const;       // numbers and booleans; 0 for null

    // Assignments convert to the field's type (texts as convert.h reads them) and throw
    // DataSetError when they cannot, or when the dataset is not being appended to or edited.
    // Each assignment fires onChange.
    void setValue(const Variant& value);
    void setText(std::string_view text);
    // The value of `source`'s current row (a field of another dataset, usually of the same type).
    void assign(const Field& source);
    void clear();

    // Fired after each assignment to this field.
    std::function<void(Field&)> onChange;

    // Fields are made by their dataset only.
    class Token {
        friend class DataSet;
        Token() = default;
    };
    Field(Token, DataSet* owner, const FieldDef& def, int index)
        : owner_(owner), name_(def.name), type_(def.type), size_(def.size), index_(index) {}
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

  private:
    void changed();

    DataSet* owner_;
    std::string name_;
    FieldType type_;
    int size_;
    int index_;
    bool readOnly_ = false;
};

// What attached views (grids) are told. Layout: structure or all rows changed (also once after
// enableControls when anything happened meanwhile); RowAppended/RowChanged: one posted row;
// Scrolled: the cursor moved; Destroyed: the dataset is going away and must not be touched.
enum class DataSetChange { Layout, RowAppended, RowChanged, Scrolled, Destroyed };
using DataSetObserver = std::function<void(DataSetChange change, int row)>;

class DataSet {
  public:
    enum class State { Inactive, Browse, Edit, Insert };

    DataSet() = default;
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Field definitions; names are unique without regard to case (a repeat throws DataSetError).
    // They can only change while the dataset is closed.
    const std::vector<FieldDef>& fieldDefs() const { return defs_; }
    void addFieldDef(std::string name, FieldType type, int size = 0);
    void clearFieldDefs();
    bool hasFieldDef(std::string_view name) const;

    // Builds the fields from the definitions; the dataset is then open and empty.
    void createDataSet();
    // Open again from the definitions (empty); close drops the fields and the rows.
    void open();
    void close();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) { return *fields_.at(index); }
    const Field& field(int index) const { return *fields_.at(index); }
    // Without regard to case; nullptr / DataSetError "Field 'NAME' not found" when absent.
    Field* findField(std::string_view name) const;
    Field& fieldByName(std::string_view name) const;

    // Posted rows; the row being appended is not counted until posted.
    int recordCount() const { return recordCount_; }
    bool isEmpty() const { return recordCount_ == 0; }
    // 0-based current row; -1 when there is none.
    int recNo() const { return current_; }
    bool eof() const { return eof_; }
    void first();
    void next();
    // Moves to a posted row (0-based); throws DataSetError when out of range.
    void moveTo(int row);

    // Counts this dataset's cells and texts against a budget shared with other datasets (null: no
    // bound). Only while it is closed.
    void setBudget(std::shared_ptr<StorageBudget> budget);
    const std::shared_ptr<StorageBudget>& budget() const { return budget_; }

    // Room for `rows` rows in all, so that a long run of appends does not reallocate.
    void reserve(int rows);
    // append/edit post a pending row first; so do first/next/moveTo/locate.
    void append();
    void edit();
    void post();
    void cancel();

    // Moves to the first row whose field equals `value` (converted to the field's type; a null
    // value finds a null field; texts compare exactly). False, cursor unchanged, when none does.
    bool locate(std::string_view fieldName, const Variant& value);

    // Bulk copies between datasets, column by column, for fields paired as (source field, own
    // field) of the same type (DataSetError otherwise, before anything changes). No change events.
    using FieldPairs = std::vector<std::pair<int, int>>;
    // Appends one row per posted source row; unpaired fields are null.
    void appendRows(const DataSet& source, const FieldPairs& pairs);
    // The same, moving the paired columns instead of copying them when this dataset has no rows
    // yet, so that the rows are never held twice; the source is left open without rows either way.
    void takeRows(DataSet& source, const FieldPairs& pairs);
    // Posted row `row` takes the paired values of the source's posted row `sourceRow`.
    void copyRow(int row, const DataSet& source, int sourceRow, const FieldPairs& pairs);
    // Each of the posted `rows` takes the paired values of the source's posted row `sourceRow`;
    // a text is stored once for all of them.
    void copyRowToRows(const std::vector<int>& rows, const DataSet& source, int sourceRow,
                       const FieldPairs& pairs);

    // Value of any posted row without moving the cursor.
    Variant valueAt(int row, int fieldIndex) const;
    bool isNullAt(int row, int fieldIndex) const;

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }
    int addObserver(DataSetObserver observer);
    void removeObserver(int id);

    // One step of a typed value conversion, shared with the index below; nullopt when `value`
    // cannot take the type.
    static std::optional<Variant> convert(const Variant& value, FieldType type);

  private:
    friend class Field;
    friend class DataSetIndex;

    union Cell {
        std::int32_t integer;
        double number;
        std::int64_t seconds;
        struct {
            std::uint32_t offset;
            std::uint32_t length;
        } text;
        std::uint64_t bits;
    };
    struct Column {
        std::vector<Cell> cells;
        std::vector<std::uint8_t> nulls; // 1: null
        std::string pool;                // characters of the text cells
        Cell lastText{};                 // the last text stored, reused when the next one is equal
        bool hasLastText = false;
    };

    void requireActive() const;
    void checkPairs(const DataSet& source, const FieldPairs& pairs) const;
    void requireWritable() const;
    void checkBrowseMode();
    int writeRow() const { return current_; }
    std::string_view textOf(const Column& column, Cell cell) const;
    Variant cellValue(int row, int fieldIndex) const;
    void storeValue(int fieldIndex, const Variant& value);
    void storeText(int fieldIndex, std::string_view text);
    void storeNull(int fieldIndex);
    void storeCopy(int fieldIndex, const DataSet& source, int sourceField, int sourceRow);
    int readRow() const;
    Cell makeTextCell(Column& column, std::string_view text);
    void notify(DataSetChange change, int row);
    void buildFields();
    void dropRows();
    // Counts what a change adds before it is made; throws StorageLimitError past the budget.
    void holdCells(std::uint64_t cells) {
        if ((heldCells_ += cells) > allowedCells_) drawBudget(true, cells);
    }
    void holdText(std::uint64_t bytes) {
        if ((heldText_ += bytes) > allowedText_) drawBudget(false, bytes);
    }
    void drawBudget(bool cells, std::uint64_t added);
    void releaseBudget();

    std::vector<FieldDef> defs_;
    std::vector<std::unique_ptr<Field>> fields_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameMap = std::unordered_map<std::string, int, NameHash, NameEqual>;
    NameMap defIndexByName_;
    NameMap fieldIndexByName_;
    std::vector<Column> columns_;
    State state_ = State::Inactive;
    int recordCount_ = 0;
    int current_ = -1;
    bool eof_ = true;
    int savedCurrent_ = -1;        // cursor before append
    std::vector<Cell> editBackup_; // row before edit, for cancel
    std::vector<std::uint8_t> editNullBackup_;

    // Taken from the budget in chunks, so that rows need no shared counter each.
    std::shared_ptr<StorageBudget> budget_;
    std::uint64_t heldCells_ = 0, heldText_ = 0;
    std::uint64_t allowedCells_ = UINT64_MAX, allowedText_ = UINT64_MAX;

    int disabled_ = 0;
    bool changedWhileDisabled_ = false;
    int nextObserverId_ = 1;
    std::vector<std::pair<int, DataSetObserver>> observers_;
};

// First row of each value of one field, for lookups that repeat (merging by key). Valid until the
// dataset's rows change.
class DataSetIndex {
  public:
    DataSetIndex(const DataSet& dataSet, int fieldIndex);
    // First posted row whose field equals `value` under the rules of DataSet::locate; -1 when none.
    int find(const Variant& value) const;

  private:
    std::string keyOf(const Variant& converted) const;

    FieldType type_;
    std::unordered_map<std::string, int> firstRow_;
};

} // namespace vx::platform
