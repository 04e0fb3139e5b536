/*
 * Stores rows of typed fields column by column: each column keeps one Cell per row, a parallel
 * byte vector of null flags, and, for text, a character pool that text cells address by offset and
 * length. A Field reads and writes the cursor row through its owning DataSet. Writes need Edit or
 * Insert state (from edit or append); post commits that state and cancel restores the backed-up
 * cells or pops the appended row. Incoming values are converted to the field's type by convert,
 * using the text forms of convert.h, and new cells and text are counted against an optional shared
 * StorageBudget. Observers hear of scrolls, row changes and layout changes unless controls are
 * disabled, and DataSetIndex maps a field's values to their first row.
 */
#include "platform/dataset.h"

#include "platform/bytes.h"
#include "platform/control_escape.h"
#include "platform/convert.h"
#include "platform/locale_formats.h"
#include "platform/translation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace vx::platform {

namespace {

// Folds only ASCII A to Z, so name matching ignores case for ASCII letters alone; bytes of other
// letters, including UTF-8 sequences, must match exactly.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Translated kind names for error messages; String, and any value outside the listed cases, read
// as text.
std::string typeKind(FieldType type) {
    switch (type) {
    case FieldType::Integer:
        return translate("vx::platform::DataSet", "integer");
    case FieldType::Float:
        return translate("vx::platform::DataSet", "floating point");
    case FieldType::Boolean:
        return translate("vx::platform::DataSet", "boolean");
    case FieldType::Date:
        return translate("vx::platform::DataSet", "date");
    case FieldType::DateTime:
        return translate("vx::platform::DataSet", "date and time");
    case FieldType::String:
        break;
    }
    return translate("vx::platform::DataSet", "text");
}

// Names a Variant's kind by the type it holds; a null or any other non-listed content reads as
// text.
std::string valueKind(const Variant& v) {
    if (v.is<std::int32_t>()) return typeKind(FieldType::Integer);
    if (v.is<double>()) return typeKind(FieldType::Float);
    if (v.is<bool>()) return typeKind(FieldType::Boolean);
    if (v.is<Date>()) return typeKind(FieldType::Date);
    if (v.is<DateTime>()) return typeKind(FieldType::DateTime);
    return typeKind(FieldType::String);
}

// A string value gets the message that quotes the text and names the target kind, e.g. abc stored
// into an Integer field is reported as not a valid integer value; any other value names both
// kinds, e.g. a date into a Boolean field cannot convert a date to boolean.
[[noreturn]] void throwConversion(const Variant& value, FieldType type) {
    if (value.is<std::string>())
        throw DataSetError(withArgs(translate("vx::platform::DataSet", "%1 is not a valid %2 value"),
                                    {quotedForMessage(value.get<std::string>()), typeKind(type)}));
    throw DataSetError(withArgs(translate("vx::platform::DataSet", "Cannot convert a value of type %1 to %2"),
                                {valueKind(value), typeKind(type)}));
}

// Rounds toward negative infinity, not toward zero, so earlier times fall on the previous day: -1
// second gives -1 / 86400 = 0 with remainder -1, hence day -1, while 86399 gives day 0.
std::int32_t floorDays(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    if (seconds % 86400 < 0) --days;
    return static_cast<std::int32_t>(days);
}

} // namespace

// Fixed English names, not translated; an out-of-range enum value falls back to "String".
const char* fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::String:
        return "String";
    case FieldType::Integer:
        return "Integer";
    case FieldType::Float:
        return "Float";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::Date:
        return "Date";
    case FieldType::DateTime:
        return "DateTime";
    }
    return "String";
}

// --- Field ---------------------------------------------------------------------------------------

bool Field::canModify() const {
    // Checks only the read-only flag and that the dataset is open; the Edit or Insert state is
    // enforced separately by requireWritable in each setter.
    return !readOnly_ && owner_->active();
}

bool Field::isNull() const {
    // A closed dataset or no current row gives -1, and the field then reads as null.
    int row = owner_->readRow();
    return row < 0 || owner_->columns_[index_].nulls[row] != 0;
}

Variant Field::value() const {
    int row = owner_->readRow();
    // With no row an empty Variant comes back; otherwise cellValue rebuilds the value for the
    // field's type.
    return row < 0 ? Variant{} : owner_->cellValue(row, index_);
}

std::string Field::asString() const {
    return value().toString();
}

double Field::asFloat() const {
    int row = owner_->readRow();
    if (row < 0 || owner_->columns_[index_].nulls[row]) return 0.0;
    const auto cell = owner_->columns_[index_].cells[row];
    switch (type_) {
    case FieldType::Integer:
        return cell.integer;
    case FieldType::Float:
        return cell.number;
    case FieldType::Boolean:
        return cell.integer ? 1.0 : 0.0;
    default:
        return value().toDouble();
    }
}

// A failed conversion in storeValue throws before the cell is touched, so onChange runs only after
// a successful store.
void Field::setValue(const Variant& value) {
    owner_->requireWritable();
    owner_->storeValue(index_, value);
    changed();
}

// storeText parses String, Integer and Float texts without a Variant; other types take the same
// path as setValue.
void Field::setText(std::string_view text) {
    owner_->requireWritable();
    owner_->storeText(index_, text);
    changed();
}

// Copies the source field's cursor-row cell: a null or missing source row stores null, an equal
// type copies the raw cell, and a different type goes through conversion, which can throw.
void Field::assign(const Field& source) {
    owner_->requireWritable();
    const int row = source.owner_->readRow();
    if (row < 0 || source.owner_->columns_[source.index_].nulls[row]) {
        owner_->storeNull(index_);
    } else if (source.type_ == type_) {
        owner_->storeCopy(index_, *source.owner_, source.index_, row);
    } else {
        owner_->storeValue(index_, source.owner_->cellValue(row, source.index_));
    }
    changed();
}

void Field::clear() {
    owner_->requireWritable();
    // Only the null flag is set; the old cell bits and any pool text stay where they are.
    owner_->storeNull(index_);
    changed();
}

void Field::changed() {
    // Runs after every successful write and receives this field.
    if (onChange) onChange(*this);
}

// --- DataSet: definitions and state ---------------------------------------------------------------

size_t DataSet::NameHash::operator()(std::string_view name) const {
    // FNV-1a over ASCII-lowercased bytes, so names that NameEqual treats as equal, such as "Name"
    // and "NAME", also hash alike.
    size_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ull;
    return h;
}

bool DataSet::NameEqual::operator()(std::string_view a, std::string_view b) const {
    // Equal length and equal bytes after ASCII folding; different lengths never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// --- Storage budget -------------------------------------------------------------------------------

namespace {
// A dataset takes up to this much of a budget at a time (about 1 MB of cells, or of text), and
// never more than a small part of it, so that datasets sharing a budget can each reach it.
constexpr std::uint64_t kCellChunk = 1u << 17;
constexpr std::uint64_t kTextChunk = 1u << 20;
// A chunk is also capped at 1/256 of the budget's maximum: with a cap of 1,000,000 values a cell
// chunk is min(131072, 3906) = 3906.
constexpr std::uint64_t kChunksPerBudget = 256;

// Groups digits by three from the right with commas whatever the locale: 1234567 gives "1,234,567"
// and 999 stays "999".
std::string withThousands(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
} // namespace

// Claims from the shared counter without a lock: returns 0 unless the whole need fits under max,
// otherwise takes want trimmed to what is left, so the grant is never less than need. A failed
// compare_exchange_weak reloads now and the loop retries with the other datasets' claims included.
// Example: max 1000, used 900, need 50, want 200 grants 100 and leaves used at 1000.
std::uint64_t StorageBudget::take(std::atomic<std::uint64_t>& used, std::uint64_t max, std::uint64_t need,
                                  std::uint64_t want) {
    std::uint64_t now = used.load();
    for (;;) {
        // Testing now > max first keeps max - now from wrapping below zero.
        if (now > max || need > max - now) return 0;
        const std::uint64_t amount = std::min(want, max - now);
        if (used.compare_exchange_weak(now, now + amount)) return amount;
    }
}

// Returns a dataset's whole allowances to both counters at once.
void StorageBudget::giveBack(std::uint64_t cells, std::uint64_t text) {
    cells_.fetch_sub(cells);
    text_.fetch_sub(text);
}

// Always throws StorageLimitError naming the cap with thousands separators, followed by the
// configured source in parentheses when one is set.
void StorageBudget::fail(bool cells) const {
    const std::string& source = cells ? cellsSource_ : textSource_;
    // The source names the setting that sets the cap; it stays as it is written.
    const std::string where = source.empty() ? "" : " (" + source + ")";
    if (cells)
        throw StorageLimitError(
            withArgs(translate("vx::platform::DataSet", "The data would hold more than %1 values"),
                     {withThousands(maxCells_)}) +
            where);
    throw StorageLimitError(
        withArgs(translate("vx::platform::DataSet", "The data would hold more than %1 bytes of text"),
                 {withThousands(maxText_)}) +
        where);
}

// Allowed only while closed; the grants from the old budget go back first. With a budget the
// allowances start at zero so the first rows must draw from it; without one they are UINT64_MAX.
void DataSet::setBudget(std::shared_ptr<StorageBudget> budget) {
    if (active()) throw DataSetError("Cannot change the budget of an open dataset");
    releaseBudget();
    budget_ = std::move(budget);
    allowedCells_ = budget_ ? 0 : UINT64_MAX;
    allowedText_ = budget_ ? 0 : UINT64_MAX;
}

// need is how far held has run past allowed; the request is at least need and at least one chunk,
// so the allowance runs ahead of held. If nothing is granted, added is taken back out of held
// before fail throws, leaving the counts as they were before the change. Example: allowed 0, held
// 10 cells, chunk 3906: the request is 3906, and allowed becomes 3906.
void DataSet::drawBudget(bool cells, std::uint64_t added) {
    std::uint64_t& held = cells ? heldCells_ : heldText_;
    std::uint64_t& allowed = cells ? allowedCells_ : allowedText_;
    const std::uint64_t need = held - allowed;
    const std::uint64_t max = cells ? budget_->maxCells_ : budget_->maxText_;
    // Below 256 the cap gives a chunk of 0, and the request is just need.
    const std::uint64_t chunk = std::min(cells ? kCellChunk : kTextChunk, max / kChunksPerBudget);
    const std::uint64_t got =
        StorageBudget::take(cells ? budget_->cells_ : budget_->text_, max, need, std::max(need, chunk));
    if (got == 0) {
        held -= added; // the change is not made
        budget_->fail(cells);
    }
    allowed += got;
}

// Gives back the whole allowance rather than only what is held, then resets the counts to the
// starting state that setBudget sets.
void DataSet::releaseBudget() {
    if (budget_) budget_->giveBack(allowedCells_, allowedText_);
    heldCells_ = heldText_ = 0;
    allowedCells_ = allowedText_ = budget_ ? 0 : UINT64_MAX;
}

// Observers are moved out before they are called, so one that removes observers during Destroyed
// does not change the list being walked; each gets row -1.
DataSet::~DataSet() {
    releaseBudget();
    auto observers = std::move(observers_);
    for (auto& [id, observer] : observers)
        observer(DataSetChange::Destroyed, -1);
}

// Allowed only while closed; an empty name, a negative size or a name already defined (ASCII case
// ignored) throws and leaves the definitions unchanged. Definitions take effect at the next
// createDataSet or open.
void DataSet::addFieldDef(std::string name, FieldType type, int size) {
    if (active()) throw DataSetError("Cannot change the field definitions of an open dataset");
    if (name.empty()) throw DataSetError(translate("vx::platform::DataSet", "Field name missing"));
    if (size < 0)
        throw DataSetError(withArgs(translate("vx::platform::DataSet", "Invalid field size %1 for field %2"),
                                    {std::to_string(size), quotedForMessage(name)}));
    if (defIndexByName_.contains(name))
        throw DataSetError(withArgs(translate("vx::platform::DataSet", "Duplicate field name %1"),
                                    {quotedForMessage(name)}));
    defIndexByName_.emplace(name, static_cast<int>(defs_.size()));
    defs_.push_back(FieldDef{std::move(name), type, size});
}

void DataSet::clearFieldDefs() {
    if (active()) throw DataSetError("Cannot change the field definitions of an open dataset");
    defs_.clear();
    defIndexByName_.clear();
}

bool DataSet::hasFieldDef(std::string_view name) const {
    return defIndexByName_.find(name) != defIndexByName_.end();
}

// Always closes first, so on an open dataset any pending insert or edit is cancelled and all rows
// are dropped before fields and empty columns are rebuilt from the current definitions.
void DataSet::createDataSet() {
    close();
    buildFields();
    state_ = State::Browse;
    notify(DataSetChange::Layout, -1);
}

void DataSet::open() {
    // Unlike createDataSet, an open dataset keeps its rows.
    if (active()) return;
    createDataSet();
}

void DataSet::close() {
    if (!active()) return;
    // A pending insert or edit is cancelled, not posted.
    if (state_ == State::Insert || state_ == State::Edit) cancel();
    // The Field objects are destroyed here, so pointers and references from findField or
    // fieldByName do not outlive close.
    fields_.clear();
    fieldIndexByName_.clear();
    columns_.clear();
    dropRows();
    state_ = State::Inactive;
    notify(DataSetChange::Layout, -1);
}

// Field i is bound to definition i and column i, so a field's index doubles as its column index.
void DataSet::buildFields() {
    fields_.clear();
    fieldIndexByName_.clear();
    for (size_t i = 0; i < defs_.size(); ++i) {
        fields_.push_back(std::make_unique<Field>(Field::Token{}, this, defs_[i], static_cast<int>(i)));
        fieldIndexByName_.emplace(defs_[i].name, static_cast<int>(i));
    }
    columns_.assign(defs_.size(), Column{});
    dropRows();
}

// Resets the budget and the cursor to no row with eof set; the column vectors themselves are
// cleared by the callers.
void DataSet::dropRows() {
    releaseBudget();
    recordCount_ = 0;
    current_ = -1;
    savedCurrent_ = -1;
    eof_ = true;
}

Field* DataSet::findField(std::string_view name) const {
    auto it = fieldIndexByName_.find(name);
    return it == fieldIndexByName_.end() ? nullptr : fields_[it->second].get();
}

Field& DataSet::fieldByName(std::string_view name) const {
    if (Field* f = findField(name)) return *f;
    throw DataSetError(
        withArgs(translate("vx::platform::DataSet", "Field %1 not found"), {quotedForMessage(name)}));
}

void DataSet::requireActive() const {
    if (!active()) throw DataSetError("Cannot perform this operation on a closed dataset");
}

void DataSet::requireWritable() const {
    requireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        throw DataSetError("Dataset not in edit or insert mode");
}

// Any cursor move or bulk operation first posts a pending insert or edit, so moving away commits
// it rather than dropping it.
void DataSet::checkBrowseMode() {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) post();
}

int DataSet::readRow() const {
    // During Insert this is the appended row, which recordCount_ does not include yet.
    return state_ == State::Inactive ? -1 : current_;
}

// --- Cursor and rows ------------------------------------------------------------------------------

void DataSet::first() {
    checkBrowseMode();
    // With no rows the cursor becomes -1, eof is set and observers hear of row -1.
    current_ = recordCount_ > 0 ? 0 : -1;
    eof_ = recordCount_ == 0;
    notify(DataSetChange::Scrolled, current_);
}

void DataSet::next() {
    checkBrowseMode();
    // At the last row the cursor stays put and only eof is set, with no notification; on an empty
    // dataset current_ stays -1.
    if (current_ + 1 < recordCount_) {
        ++current_;
        notify(DataSetChange::Scrolled, current_);
    } else {
        eof_ = true;
    }
}

void DataSet::moveTo(int row) {
    checkBrowseMode();
    // An out-of-range row throws with the cursor unchanged.
    if (row < 0 || row >= recordCount_) throw DataSetError("Row " + std::to_string(row) + " out of range");
    current_ = row;
    eof_ = false;
    notify(DataSetChange::Scrolled, current_);
}

void DataSet::reserve(int rows) {
    if (rows <= 0) return;
    for (auto& column : columns_) {
        // The extra slot leaves room for a row being inserted; this only reserves capacity and
        // counts nothing against the budget.
        column.cells.reserve(static_cast<size_t>(rows) + 1);
        column.nulls.reserve(static_cast<size_t>(rows) + 1);
    }
}

// Adds a null row past recordCount_ and makes it current without counting it; recordCount_ grows
// only at post, and cancel pops the row. holdCells runs before the push, so if it throws the
// columns are unchanged. The previous cursor is saved for cancel.
void DataSet::append() {
    checkBrowseMode();
    if (recordCount_ == std::numeric_limits<int>::max()) throw DataSetError("Too many rows");
    holdCells(columns_.size());
    for (auto& column : columns_) {
        column.cells.push_back(Cell{});
        column.nulls.push_back(1);
    }
    savedCurrent_ = current_;
    current_ = recordCount_;
    eof_ = false;
    state_ = State::Insert;
}

void DataSet::edit() {
    checkBrowseMode();
    // With no current row, edit becomes append.
    if (current_ < 0) {
        append();
        return;
    }
    // Backs up the current row's cells and null flags for cancel; text cells back up only their
    // offsets, and text added to the pool during the edit stays there.
    editBackup_.resize(columns_.size());
    editNullBackup_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        editBackup_[i] = columns_[i].cells[current_];
        editNullBackup_[i] = columns_[i].nulls[current_];
    }
    state_ = State::Edit;
}

void DataSet::post() {
    requireActive();
    // Insert counts the row and reports it appended; Edit reports the row changed; in Browse
    // nothing happens.
    if (state_ == State::Insert) {
        ++recordCount_;
        state_ = State::Browse;
        notify(DataSetChange::RowAppended, current_);
    } else if (state_ == State::Edit) {
        state_ = State::Browse;
        notify(DataSetChange::RowChanged, current_);
    }
}

void DataSet::cancel() {
    // Removes the uncounted last row and restores the saved cursor; eof follows whether a row was
    // restored.
    if (state_ == State::Insert) {
        for (auto& column : columns_) {
            column.cells.pop_back();
            column.nulls.pop_back();
            column.hasLastText = false; // the pool may end with the cancelled row's text
        }
        current_ = savedCurrent_;
        eof_ = current_ < 0;
    } else if (state_ == State::Edit) {
        for (size_t i = 0; i < columns_.size(); ++i) {
            columns_[i].cells[current_] = editBackup_[i];
            columns_[i].nulls[current_] = editNullBackup_[i];
        }
    } else {
        return;
    }
    state_ = State::Browse;
}

bool DataSet::locate(std::string_view fieldName, const Variant& value) {
    // The search value is converted once to the field's type; a value that cannot convert finds
    // nothing instead of throwing. The scan starts at row 0, the first match wins, and a miss
    // leaves the cursor where it was.
    checkBrowseMode();
    const Field& field = fieldByName(fieldName);
    auto wanted = convert(value, field.type());
    if (!wanted) return false;
    for (int row = 0; row < recordCount_; ++row) {
        if (cellValue(row, field.index()) == *wanted) {
            current_ = row;
            eof_ = false;
            notify(DataSetChange::Scrolled, row);
            return true;
        }
    }
    return false;
}

Variant DataSet::valueAt(int row, int fieldIndex) const {
    // Independent of the cursor, and only counted rows are reachable, not a pending insert.
    if (row < 0 || row >= recordCount_ || fieldIndex < 0 || fieldIndex >= fieldCount())
        throw DataSetError("Row or field out of range");
    return cellValue(row, fieldIndex);
}

bool DataSet::isNullAt(int row, int fieldIndex) const {
    if (row < 0 || row >= recordCount_ || fieldIndex < 0 || fieldIndex >= fieldCount())
        throw DataSetError("Row or field out of range");
    return columns_[fieldIndex].nulls[row] != 0;
}

// --- Cells ----------------------------------------------------------------------------------------

std::string_view DataSet::textOf(const Column& column, Cell cell) const {
    return std::string_view(column.pool).substr(cell.text.offset, cell.text.length);
}

// Rebuilds a Variant from the raw cell by the field's type: Boolean is kept as an integer 0 or 1,
// Date as a day count in integer, DateTime as seconds, and text is copied out of the pool. Rows
// are not range-checked here; callers check them.
Variant DataSet::cellValue(int row, int fieldIndex) const {
    const Column& column = columns_[fieldIndex];
    if (column.nulls[row]) return {};
    const Cell cell = column.cells[row];
    switch (fields_[fieldIndex]->type()) {
    case FieldType::Integer:
        return cell.integer;
    case FieldType::Float:
        return cell.number;
    case FieldType::Boolean:
        return cell.integer != 0;
    case FieldType::Date:
        return Date{cell.integer};
    case FieldType::DateTime:
        return DateTime{cell.seconds};
    case FieldType::String:
        break;
    }
    return std::string(textOf(column, cell));
}

// Only the column's most recently stored text is compared, so equal texts share pool bytes only in
// consecutive runs: storing "A", "A", "B", "A" adds "A", "B", "A" to the pool. Offsets are 32-bit,
// so a pool never passes UINT32_MAX bytes, and holdText counts the text before it is appended.
DataSet::Cell DataSet::makeTextCell(Column& column, std::string_view text) {
    // Merged rows repeat their header's texts on every row: store each run of equal texts once.
    if (column.hasLastText && column.lastText.text.length == text.size() &&
        sameBytes(column.pool.data() + column.lastText.text.offset, text.data(), text.size()))
        return column.lastText;
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - column.pool.size())
        throw DataSetError("Text too large for the dataset");
    holdText(text.size());
    Cell cell{};
    cell.text.offset = static_cast<std::uint32_t>(column.pool.size());
    cell.text.length = static_cast<std::uint32_t>(text.size());
    column.pool.append(text);
    column.lastText = cell;
    column.hasLastText = true;
    return cell;
}

// Returns nullopt when the value cannot become the type and an empty Variant for a null input, so
// callers can tell no value from a bad value. For example, 2.0 to Integer gives 2 and 2.5 fails,
// "12.0" reads as 12 through parseIntegerText, true to Float gives 1.0, and a Date to Boolean or
// Integer fails.
std::optional<Variant> DataSet::convert(const Variant& value, FieldType type) {
    if (value.isNull()) return Variant{};
    const auto& v = value.storage();
    switch (type) {
    case FieldType::String:
        if (value.is<std::string>()) return value;
        return Variant(value.toString());
    case FieldType::Integer:
        if (value.is<std::int32_t>()) return value;
        if (auto* d = std::get_if<double>(&v)) {
            // NaN fails the comparison with its own trunc, and infinities fail the range test;
            // 2147483647.0 passes and 2147483648.0 does not.
            if (*d != std::trunc(*d) || *d < std::numeric_limits<std::int32_t>::min() ||
                *d > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return Variant(static_cast<std::int32_t>(*d));
        }
        if (auto* b = std::get_if<bool>(&v)) return Variant(static_cast<std::int32_t>(*b ? 1 : 0));
        if (auto* s = std::get_if<std::string>(&v)) {
            if (auto i = parseIntegerText(*s)) return Variant(*i);
        }
        return std::nullopt;
    case FieldType::Float:
        if (value.is<double>()) return value;
        if (auto* i = std::get_if<std::int32_t>(&v)) return Variant(static_cast<double>(*i));
        if (auto* b = std::get_if<bool>(&v)) return Variant(*b ? 1.0 : 0.0);
        if (auto* s = std::get_if<std::string>(&v)) {
            if (auto d = parseFloatText(*s)) return Variant(*d);
        }
        return std::nullopt;
    case FieldType::Boolean:
        if (value.is<bool>()) return value;
        if (auto* i = std::get_if<std::int32_t>(&v)) return Variant(*i != 0);
        if (auto* d = std::get_if<double>(&v)) return Variant(*d != 0.0);
        if (auto* s = std::get_if<std::string>(&v)) {
            if (auto b = parseBooleanText(*s)) return Variant(*b);
        }
        return std::nullopt;
    case FieldType::Date:
        if (value.is<Date>()) return value;
        // A date-time keeps only its day, floored, so times before day 0 fall on the previous day.
        if (auto* dt = std::get_if<DateTime>(&v)) return Variant(Date{floorDays(dt->seconds)});
        if (auto* s = std::get_if<std::string>(&v)) {
            // Date texts follow the current locale's short date and time formats.
            if (auto dt = parseDateTimeText(*s, localeFormats()))
                return Variant(Date{floorDays(dt->seconds)});
        }
        return std::nullopt;
    case FieldType::DateTime:
        if (value.is<DateTime>()) return value;
        if (auto* d = std::get_if<Date>(&v)) return Variant(toDateTime(*d));
        if (auto* s = std::get_if<std::string>(&v)) {
            if (auto dt = parseDateTimeText(*s, localeFormats())) return Variant(*dt);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void DataSet::storeNull(int fieldIndex) {
    columns_[fieldIndex].nulls[writeRow()] = 1;
}

// Converts first and throws DataSetError with the cell untouched on failure; a null result only
// sets the flag. Text goes through makeTextCell, which can throw a size or storage-limit error.
void DataSet::storeValue(int fieldIndex, const Variant& value) {
    const FieldType type = fields_[fieldIndex]->type();
    auto converted = convert(value, type);
    if (!converted) throwConversion(value, type);
    if (converted->isNull()) {
        storeNull(fieldIndex);
        return;
    }
    Column& column = columns_[fieldIndex];
    Cell cell{};
    switch (type) {
    case FieldType::String:
        cell = makeTextCell(column, converted->get<std::string>());
        break;
    case FieldType::Integer:
        cell.integer = converted->get<std::int32_t>();
        break;
    case FieldType::Float:
        cell.number = converted->get<double>();
        break;
    case FieldType::Boolean:
        cell.integer = converted->get<bool>() ? 1 : 0;
        break;
    case FieldType::Date:
        cell.integer = converted->get<Date>().days;
        break;
    case FieldType::DateTime:
        cell.seconds = converted->get<DateTime>().seconds;
        break;
    }
    column.cells[writeRow()] = cell;
    column.nulls[writeRow()] = 0;
}

// An empty text is not read as null here: a String field stores it as empty text, and Integer and
// Float fields parse it. Boolean, Date and DateTime texts go through storeValue as strings, with
// the same parsing as setValue.
void DataSet::storeText(int fieldIndex, std::string_view text) {
    Column& column = columns_[fieldIndex];
    Cell cell{};
    // Texts are what the print data arrive as: the common types are converted without a Variant.
    switch (fields_[fieldIndex]->type()) {
    case FieldType::String:
        cell = makeTextCell(column, text);
        break;
    case FieldType::Integer: {
        auto i = parseIntegerText(text);
        if (!i) throwConversion(Variant(std::string(text)), FieldType::Integer);
        cell.integer = *i;
        break;
    }
    case FieldType::Float: {
        auto d = parseFloatText(text);
        if (!d) throwConversion(Variant(std::string(text)), FieldType::Float);
        cell.number = *d;
        break;
    }
    default:
        storeValue(fieldIndex, Variant(std::string(text)));
        return;
    }
    column.cells[writeRow()] = cell;
    column.nulls[writeRow()] = 0;
}

// Callers pass a non-null source cell of the same type. Non-text cells copy raw; text from another
// column is added to this pool, while the same column shares its bytes.
void DataSet::storeCopy(int fieldIndex, const DataSet& source, int sourceField, int sourceRow) {
    Column& column = columns_[fieldIndex];
    const Column& from = source.columns_[sourceField];
    Cell cell = from.cells[sourceRow];
    if (fields_[fieldIndex]->type() == FieldType::String) {
        if (&from == &column) {
            // Same column: the text is already in this pool.
        } else {
            cell = makeTextCell(column, source.textOf(from, cell));
        }
    }
    column.cells[writeRow()] = cell;
    column.nulls[writeRow()] = 0;
}

// --- Bulk copies ----------------------------------------------------------------------------------

void DataSet::checkPairs(const DataSet& source, const FieldPairs& pairs) const {
    // Each pair maps a source field index to a target field index; every pair must be in range and
    // of identical type, else the call throws before anything changes.
    for (auto [from, to] : pairs) {
        if (from < 0 || from >= source.fieldCount() || to < 0 || to >= fieldCount())
            throw DataSetError("Field pair out of range");
        if (source.field(from).type() != field(to).type())
            throw DataSetError(
                withArgs(translate("vx::platform::DataSet", "Fields %1 and %2 differ in type"),
                         {quotedForMessage(source.field(from).name()), quotedForMessage(field(to).name())}));
    }
}

// All checks, for the row count, the 32-bit pool offsets and the budget, come before any column
// changes, so a failure leaves the dataset as it was. Target fields in no pair get null in the new
// rows. The cursor ends on the last row, and one layout notification stands for all added rows.
void DataSet::appendRows(const DataSet& source, const FieldPairs& pairs) {
    checkBrowseMode();
    source.requireActive();
    checkPairs(source, pairs);
    const int count = source.recordCount_;
    if (count > std::numeric_limits<int>::max() - recordCount_) throw DataSetError("Too many rows");
    for (auto [from, to] : pairs)
        if (source.columns_[from].pool.size() >
            std::numeric_limits<std::uint32_t>::max() - columns_[to].pool.size())
            throw DataSetError("Text too large for the dataset");
    if (count == 0) return;
    std::uint64_t text = 0;
    for (auto [from, to] : pairs)
        if (fields_[to]->type() == FieldType::String) text += source.columns_[from].pool.size();
    holdCells(static_cast<std::uint64_t>(count) * columns_.size());
    holdText(text);

    const size_t end = static_cast<size_t>(recordCount_) + static_cast<size_t>(count);
    for (auto& column : columns_) {
        column.cells.resize(end, Cell{});
        column.nulls.resize(end, 1);
    }
    for (auto [from, to] : pairs) {
        const Column& in = source.columns_[from];
        Column& out = columns_[to];
        std::copy_n(in.cells.begin(), count, out.cells.begin() + recordCount_);
        std::copy_n(in.nulls.begin(), count, out.nulls.begin() + recordCount_);
        if (fields_[to]->type() == FieldType::String) {
            // The source's characters move over as one block; the cells shift by its position.
            const auto base = static_cast<std::uint32_t>(out.pool.size());
            out.pool.append(in.pool);
            // Example: with a 10-byte target pool, a source cell at offset 3 moves to offset 13.
            for (size_t row = recordCount_; row < end; ++row)
                out.cells[row].text.offset += base;
            // The run of equal texts that makeTextCell compares against ends with the appended
            // block.
            out.hasLastText = false;
        }
    }
    recordCount_ = static_cast<int>(end);
    current_ = recordCount_ - 1;
    eof_ = false;
    notify(DataSetChange::Layout, -1);
}

// Moves whole columns out of the source when this dataset has no rows and no source field is taken
// twice; otherwise it copies through appendRows, whose failure throws before the source is
// cleared. Either way the source ends open with no rows and loses the data of its unlisted fields
// as well. Target fields in no pair get null rows.
void DataSet::takeRows(DataSet& source, const FieldPairs& pairs) {
    if (&source == this) throw DataSetError("A dataset cannot take its own rows");
    checkBrowseMode();
    source.checkBrowseMode();
    checkPairs(source, pairs);
    std::vector<bool> taken(source.columns_.size());
    bool movable = recordCount_ == 0 && &source != this;
    for (auto [from, to] : pairs) {
        movable = movable && !taken[static_cast<size_t>(from)];
        taken[static_cast<size_t>(from)] = true;
    }
    if (!movable) {
        appendRows(source, pairs);
    } else if (const int count = source.recordCount_; count > 0) {
        std::uint64_t text = 0;
        for (auto [from, to] : pairs)
            if (fields_[to]->type() == FieldType::String) text += source.columns_[from].pool.size();
        // Counted before anything moves, as appendRows counts, so that the same rows fit or fail.
        holdCells(static_cast<std::uint64_t>(count) * columns_.size());
        holdText(text);
        std::vector<bool> filled(columns_.size());
        for (auto [from, to] : pairs) {
            // The column carries its pool, cells and last-text state together, so the offsets stay
            // valid; the source column is left empty.
            columns_[to] = std::exchange(source.columns_[from], Column{});
            filled[static_cast<size_t>(to)] = true;
        }
        for (size_t i = 0; i < columns_.size(); ++i)
            if (!filled[i]) {
                columns_[i].cells.assign(static_cast<size_t>(count), Cell{});
                columns_[i].nulls.assign(static_cast<size_t>(count), 1);
            }
        recordCount_ = count;
        current_ = recordCount_ - 1;
        eof_ = false;
        notify(DataSetChange::Layout, -1);
    }
    // Columns are reset in place rather than removed, so the source keeps one column per field and
    // stays open with zero rows.
    for (auto& column : source.columns_)
        column = Column{};
    source.dropRows();
    source.notify(DataSetChange::Layout, -1);
}

// Overwrites one existing row in place, including its null flags; text is added to the target pool
// again each time and the old bytes stay. No edit backup is made, and one RowChanged is sent.
void DataSet::copyRow(int row, const DataSet& source, int sourceRow, const FieldPairs& pairs) {
    checkBrowseMode();
    source.requireActive();
    checkPairs(source, pairs);
    if (row < 0 || row >= recordCount_ || sourceRow < 0 || sourceRow >= source.recordCount_)
        throw DataSetError("Row out of range");
    for (auto [from, to] : pairs) {
        const Column& in = source.columns_[from];
        Column& out = columns_[to];
        Cell cell = in.cells[sourceRow];
        if (!in.nulls[sourceRow] && fields_[to]->type() == FieldType::String)
            cell = makeTextCell(out, source.textOf(in, cell));
        out.cells[row] = cell;
        out.nulls[row] = in.nulls[sourceRow];
    }
    notify(DataSetChange::RowChanged, row);
}

// Every row is checked before any write. A source text is added once and all target rows share
// that cell; each listed row is notified, a repeated row once per listing.
void DataSet::copyRowToRows(const std::vector<int>& rows, const DataSet& source, int sourceRow,
                            const FieldPairs& pairs) {
    checkBrowseMode();
    source.requireActive();
    checkPairs(source, pairs);
    if (sourceRow < 0 || sourceRow >= source.recordCount_) throw DataSetError("Row out of range");
    for (int row : rows)
        if (row < 0 || row >= recordCount_) throw DataSetError("Row out of range");
    for (auto [from, to] : pairs) {
        const Column& in = source.columns_[from];
        Column& out = columns_[to];
        Cell cell = in.cells[sourceRow];
        const std::uint8_t null = in.nulls[sourceRow];
        if (!null && fields_[to]->type() == FieldType::String)
            cell = makeTextCell(out, source.textOf(in, cell));
        for (int row : rows) {
            out.cells[row] = cell;
            out.nulls[row] = null;
        }
    }
    for (int row : rows)
        notify(DataSetChange::RowChanged, row);
}

// --- Views ----------------------------------------------------------------------------------------

void DataSet::disableControls() {
    // Nested calls count up; each needs a matching enableControls.
    ++disabled_;
}

// An unmatched enable is ignored; when the last level lifts, the notifications suppressed
// meanwhile collapse into a single Layout with row -1.
void DataSet::enableControls() {
    if (disabled_ == 0) return;
    if (--disabled_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        notify(DataSetChange::Layout, -1);
    }
}

// Ids rise from nextObserverId_ and are not reused by this dataset.
int DataSet::addObserver(DataSetObserver observer) {
    observers_.emplace_back(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void DataSet::removeObserver(int id) {
    // An unknown id changes nothing.
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void DataSet::notify(DataSetChange change, int row) {
    // With no observers nothing is recorded, so a later enableControls sends nothing either.
    if (observers_.empty()) return;
    if (disabled_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    for (auto& [id, observer] : observers_)
        observer(change, row);
}

// --- Index ----------------------------------------------------------------------------------------

DataSetIndex::DataSetIndex(const DataSet& dataSet, int fieldIndex) : type_(dataSet.field(fieldIndex).type()) {
    // A snapshot of the field's rows when built; try_emplace keeps the first row for each key, so
    // find returns the lowest matching row, and null cells are keyed too.
    firstRow_.reserve(static_cast<size_t>(dataSet.recordCount()));
    for (int row = 0; row < dataSet.recordCount(); ++row)
        firstRow_.try_emplace(keyOf(dataSet.cellValue(row, fieldIndex)), row);
}

int DataSetIndex::find(const Variant& value) const {
    // The query is converted to the field's type first, so 12 and "12" find the same Integer row;
    // a value that cannot convert gives -1, and a null query finds the first null row.
    auto converted = DataSet::convert(value, type_);
    if (!converted) return -1;
    auto it = firstRow_.find(keyOf(*converted));
    return it == firstRow_.end() ? -1 : it->second;
}

// A byte string that is equal for equal values of the index's type: a kind byte and the value.
std::string DataSetIndex::keyOf(const Variant& v) const {
    std::string key;
    // Appends the value's bytes in the machine's own order after the kind byte.
    auto raw = [&](auto x) { key.append(reinterpret_cast<const char*>(&x), sizeof x); };
    if (v.isNull()) {
        key = "N";
    } else if (v.is<std::string>()) {
        key = "S" + v.get<std::string>();
    } else if (v.is<std::int32_t>()) {
        key = "I";
        raw(v.get<std::int32_t>());
    } else if (v.is<double>()) {
        key = "F";
        double d = v.get<double>();
        raw(d == 0.0 ? 0.0 : d); // 0.0 and -0.0 are equal
    } else if (v.is<bool>()) {
        key = v.get<bool>() ? "B1" : "B0";
    } else if (v.is<Date>()) {
        key = "D";
        raw(v.get<Date>().days);
    } else {
        key = "T";
        raw(v.get<DateTime>().seconds);
    }
    return key;
}

} // namespace vx::platform
