#include "print/print_data.h"

#include "core/application.h"
#include "core/log.h"
#include "core/messages.h"
#include "platform/control_escape.h"
#include "platform/convert.h"
#include "platform/interaction.h"
#include "platform/translation.h"
#include "print/print_data_text.h"
#include "print/print_fields.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vx::print {

using platform::DataSet;
using platform::DataSetError;
using platform::Field;

namespace {

using platform::kErrorTitle;

// Stops a dataset's attached views from following each change; they catch up once at the end.
class ControlsDisabled {
  public:
    explicit ControlsDisabled(DataSet& dataSet) : dataSet_(dataSet) { dataSet_.disableControls(); }
    ~ControlsDisabled() { dataSet_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

  private:
    DataSet& dataSet_;
};

// Detaches the change handlers of a set of fields for the duration, so copies fire no events.
class HandlersDetached {
  public:
    explicit HandlersDetached(const std::vector<Field*>& fields) {
        for (Field* f : fields)
            if (f) saved_.emplace_back(f, std::exchange(f->onChange, nullptr));
    }
    ~HandlersDetached() {
        for (auto& [field, handler] : saved_)
            field->onChange = std::move(handler);
    }
    HandlersDetached(const HandlersDetached&) = delete;
    HandlersDetached& operator=(const HandlersDetached&) = delete;

  private:
    std::vector<std::pair<Field*, std::function<void(Field&)>>> saved_;
};

// Pulls a pending append or edit back out of a dataset after a failure, so that only the rows
// posted before it stay.
void dropPendingRow(DataSet& dataSet) {
    if (dataSet.state() == DataSet::State::Insert || dataSet.state() == DataSet::State::Edit)
        dataSet.cancel();
}

// The field of each column of a row list. Rows normally repeat the same columns in the same order,
// so the field found for a column position is reused while the name there stays the same. Each
// distinct name also gets a number, so that a name repeated within a row is recognised.
class ColumnFields {
  public:
    ColumnFields(DataSet& dataSet, bool master) : dataSet_(dataSet), master_(master) {}

    void startRow() { ++row_; }

    // The field of the column at `position` named `name`, or null. `raw` is the column's text as
    // read, in `scratch` perhaps, which the next column reuses; when an earlier column of this row
    // has the same name, `raw` becomes that column's text, which a repeated name takes.
    // The name of the column at `position` in the row before; empty when it had none.
    std::string_view nameBefore(size_t position) const {
        return position < slots_.size() ? slots_[position].name : std::string_view();
    }

    Field* lookup(size_t position, std::string_view name, std::string_view& raw, const std::string& scratch) {
        if (position >= slots_.size()) slots_.resize(position + 1);
        Slot& slot = slots_[position];
        if (!platform::sameName(slot.name, name)) {
            slot.name = name;
            slot.id = idOf(name);
        }
        Name& entry = names_[slot.id];
        if (entry.lastRow == row_) {
            raw = std::string_view(entry.firstData, entry.firstSize);
            return entry.field;
        }
        entry.lastRow = row_;
        // Copied field by field: the text was just stored that way, and reading it back as one
        // wider value stalls the processor on every cell.
        const char* data = raw.data();
        const size_t size = raw.size();
        if (size != 0 && data == scratch.data()) {
            entry.owned.assign(data, size);
            data = entry.owned.data();
            raw = entry.owned;
        }
        entry.firstData = data;
        entry.firstSize = size;
        return entry.field;
    }

  private:
    struct Slot {
        std::string_view name;
        size_t id = 0;
    };
    struct Name {
        Field* field;
        const char* firstData; // this row's first text of the name
        unsigned long lastRow;
        size_t firstSize;
        std::string owned; // its copy when it was decoded into a reused buffer
    };

    size_t idOf(std::string_view name) {
        auto [it, inserted] = ids_.try_emplace(std::string(name), names_.size());
        if (inserted) {
            Field* field = dataSet_.findField(master_ ? "m_" + std::string(name) : std::string(name));
            names_.push_back({field, nullptr, 0, 0, {}});
        }
        return it->second;
    }

    DataSet& dataSet_;
    bool master_;
    unsigned long row_ = 0;
    std::vector<Slot> slots_;
    std::vector<Name> names_;
    std::unordered_map<std::string, size_t> ids_;
};

// The bill ids of a comma-separated list, blanks around each removed, empty items left out.
std::vector<std::string> splitBillIds(const std::string& list) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        size_t b = start, e = end;
        while (b < e && (list[b] == ' ' || list[b] == '\t'))
            ++b;
        while (e > b && (list[e - 1] == ' ' || list[e - 1] == '\t'))
            --e;
        if (e > b) ids.push_back(list.substr(b, e - b));
        start = end + 1;
    }
    return ids;
}

} // namespace

double RoundHalfAway(double x) {
    return x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

DataSet& PrintData::dataSetFor(PrintList list) {
    switch (list) {
    case PrintList::Master:
        return MasterSet;
    case PrintList::Detail1:
        return Detail1Set;
    case PrintList::Detail2:
        return Detail2Set;
    case PrintList::Detail3:
        return Detail3Set;
    case PrintList::Approved:
        break;
    }
    return ApprovedSet;
}

void PrintData::Show(const StepReport& report) {
    if (report.setsCurField) m_asCurField = report.curField;
    if (!report.failed()) return;
    if (!report.logTitle.empty()) WriteLog(report.logLine, report.logTitle);
    MsgError(report.message, kErrorTitle);
    RequestTerminate();
}

void PrintData::Reset() {
    for (DataSet* dataSet :
         {&MasterSet, &Detail1Set, &Detail2Set, &Detail3Set, &ApprovedSet, &MergedSet, &MasterCopySet}) {
        dataSet->close();
        dataSet->clearFieldDefs();
    }
    m_asCurField.clear();
}

void PrintData::ReleaseMergedRows() {
    if (!MergedSet.active()) return;
    MergedSet.close();
    MergedSet.open();
}

void PrintData::SetLimits(const PrintDataLimits& limits) {
    Reset();
    auto budget = std::make_shared<platform::StorageBudget>(limits.cells, limits.textBytes,
                                                            "system.ini [VXPRINT] max_print_cells",
                                                            "system.ini [VXPRINT] max_print_text_mb");
    for (DataSet* dataSet :
         {&MasterSet, &Detail1Set, &Detail2Set, &Detail3Set, &ApprovedSet, &MergedSet, &MasterCopySet})
        dataSet->setBudget(budget);
}

void PrintData::CreatePrintFields(platform::XmlReader& fieldList, PrintList list) {
    Show(DefineFields(fieldList, list));
}

void PrintData::FillPrintData(platform::XmlReader& rowList, DataSet& dataSet, const std::string& label,
                              bool master) {
    Show(FillRows(rowList, dataSet, label, master));
}

StepReport PrintData::DefineFields(platform::XmlReader& fieldList, PrintList list) {
    DataSet& dataSet = dataSetFor(list);
    const bool master = list == PrintList::Master;
    const size_t listDepth = fieldList.depth();
    StepReport report;
    try {
        dataSet.close();
        dataSet.clearFieldDefs();
        // A field without "|" repeats the type and size of the field before it.
        std::string typeName = "0";
        int size = 0;
        // "type|size" comes from the first element of a name.
        std::unordered_map<std::string_view, std::string> typesAndSizes;
        std::string scratch;
        platform::XmlElement child;
        while (fieldList.nextChild(child)) {
            report.curField.assign(child.name);
            report.setsCurField = true;
            const std::string_view raw = fieldList.readText(scratch);
            auto [known, first] = typesAndSizes.try_emplace(child.name);
            if (first) DecodePayloadText(raw, known->second);
            const std::string& typeAndSize = known->second;
            if (size_t bar = typeAndSize.find('|'); bar != std::string::npos) {
                typeName = typeAndSize.substr(0, bar);
                size = platform::strToInt(std::string_view(typeAndSize).substr(bar + 1));
            }
            const platform::FieldType type = FieldTypeFromName(typeName);
            dataSet.addFieldDef(master ? "m_" + report.curField : report.curField, type,
                                platform::isSizedType(type) ? size : 0);
        }
        dataSet.createDataSet();
    } catch (const platform::XmlError&) {
        dataSet.close();
        throw;
    } catch (const std::exception& e) {
        dataSet.close();
        fieldList.leaveTo(listDepth - 1);
        std::string heading;
        switch (list) {
        case PrintList::Master:
            heading = "Failed to create master field. The error field is：";
            break;
        case PrintList::Detail1:
            heading = "Failed to create detail field. The error field is：";
            break;
        case PrintList::Detail2:
            heading = "Failed to create detail2 field. The error field is：";
            break;
        case PrintList::Detail3:
            heading = "Failed to create detail3 field. The error field is：";
            break;
        case PrintList::Approved:
            heading = "Error creating approval process field. The field is：";
            break;
        }
        report.message = heading +
                         platform::escapeControls(report.setsCurField ? report.curField : m_asCurField) +
                         "\r\n" + e.what();
    }
    return report;
}

namespace {

// What reading rows came to: the last column read and, when a value could not be stored, that
// column's text and the reason.
struct RowsRead {
    std::string_view lastColumn; // a view into the reply text
    bool failed = false;
    std::string failedRaw;
    std::string why;
};

// A list is considered for reading in two halves once this many rows are read: a header list of a
// row or two never costs a thread.
constexpr int kRowsBeforeSplit = 64;

// Where reading rows may stop early, and what it tells on the way.
struct RowHooks {
    size_t until = std::string::npos;        // stop when a row ends exactly here
    const std::atomic<bool>* stop = nullptr; // stop when set
    std::function<void()> afterSomeRows;     // after kRowsBeforeSplit rows; may set `until`
    std::function<void()> passedUntil;       // a row ended beyond `until`
};

// Reads rows into `dataSet` until the list ends or a hook stops it (`stoppedAtUntil`: a row ended
// at `until`). A value that cannot be stored ends the reading with its pending row dropped.
// Throws XmlError.
RowsRead readRows(platform::XmlReader& rows, DataSet& dataSet, bool master, RowHooks& hooks,
                  bool& stoppedAtUntil) {
    RowsRead result;
    stoppedAtUntil = false;
    std::string_view raw; // the current column's text as received
    // `raw` may point into `fields` or `scratch`: both outlive the catch that copies it.
    ColumnFields fields(dataSet, master);
    std::string text, scratch;
    try {
        platform::XmlElement row, cell;
        int count = 0;
        while (rows.nextChild(row)) {
            dataSet.append();
            fields.startRow();
            size_t position = 0;
            while (rows.nextChildText(cell, raw, scratch, fields.nameBefore(position))) {
                result.lastColumn = cell.name;
                Field* field = fields.lookup(position++, cell.name, raw, scratch);
                DecodePayloadText(raw, text);
                SetFieldFromText(field, text);
            }
            dataSet.post();
            if (++count == kRowsBeforeSplit && hooks.afterSomeRows) hooks.afterSomeRows();
            if (hooks.until != std::string::npos) {
                if (rows.offset() == hooks.until) {
                    stoppedAtUntil = true;
                    break;
                }
                if (rows.offset() > hooks.until) {
                    hooks.until = std::string::npos;
                    if (hooks.passedUntil) hooks.passedUntil();
                }
            }
            if (hooks.stop && hooks.stop->load(std::memory_order_relaxed)) break;
        }
    } catch (const platform::XmlError&) {
        dropPendingRow(dataSet);
        throw;
    } catch (const std::exception& e) {
        dropPendingRow(dataSet);
        result.failed = true;
        result.failedRaw.assign(raw);
        result.why = e.what();
    }
    return result;
}

// The second half of a long row list, read on another thread into a dataset of the same fields
// while this thread reads the first half. It starts at a guessed row boundary: what it read
// counts only when the first half's reading ends a row exactly there, which proves the guess.
class SecondHalf {
  public:
    SecondHalf(std::string_view text, std::string_view listName, size_t boundary, const DataSet& like,
               bool master)
        : boundary_(boundary) {
        rows_.setBudget(like.budget()); // its rows count with the list's own
        for (const platform::FieldDef& def : like.fieldDefs())
            rows_.addFieldDef(def.name, def.type, def.size);
        rows_.createDataSet();
        worker_ = std::thread([this, text, listName, master] {
            try {
                platform::XmlReader reader(text, platform::XmlElement{listName, boundary_, false});
                bool unused = false;
                RowHooks hooks;
                hooks.stop = &stop_;
                result_ = readRows(reader, rows_, master, hooks, unused);
                if (!stop_.load() && !result_.failed) endOffset_ = reader.offset();
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    }
    ~SecondHalf() { abandon(); }
    SecondHalf(const SecondHalf&) = delete;
    SecondHalf& operator=(const SecondHalf&) = delete;

    size_t boundary() const { return boundary_; }

    // The first half ended elsewhere: what this read does not count.
    void abandon() {
        if (!worker_.joinable()) return;
        stop_.store(true);
        worker_.join();
    }

    // The first half ended at the boundary: the rows join `dataSet` and the reader moves past the
    // list's end. Rethrows what the second half could not read.
    RowsRead finishInto(DataSet& dataSet, platform::XmlReader& reader) {
        worker_.join();
        if (error_) std::rethrow_exception(error_);
        DataSet::FieldPairs pairs;
        for (int i = 0; i < rows_.fieldCount(); ++i)
            pairs.emplace_back(i, i);
        dataSet.appendRows(rows_, pairs);
        if (!result_.failed) {
            reader.resumeAfterElement(endOffset_);
        } else {
            // The rest of the list still has to be well-formed.
            platform::XmlReader rest(reader.text(),
                                     platform::XmlElement{reader.openName(), boundary_, false});
            rest.leaveTo(0);
            reader.resumeAfterElement(rest.offset());
        }
        return std::move(result_);
    }

  private:
    size_t boundary_;
    DataSet rows_;
    RowsRead result_;
    size_t endOffset_ = 0;
    std::exception_ptr error_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

// A list this long is read by two threads (a second half costs a thread and a copy of its rows).
constexpr size_t kSplitBytes = 512 * 1024;

bool hasChangeHandlers(const DataSet& dataSet) {
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        if (dataSet.field(i).onChange) return true;
    return false;
}

// Where a second half could start: the start of a row at about the middle of what is left of the
// text, found as one row's end tag followed by the next row's start tag; npos when there is none.
size_t guessRowBoundary(std::string_view text, size_t from, std::string_view rowName) {
    if (text.size() < from || text.size() - from < kSplitBytes) return std::string_view::npos;
    const std::string seam = "</" + std::string(rowName) + "><" + std::string(rowName) + ">";
    const size_t at = text.find(seam, from + (text.size() - from) / 2);
    return at == std::string_view::npos ? at : at + rowName.size() + 3;
}

} // namespace

StepReport PrintData::FillRows(platform::XmlReader& rowList, DataSet& dataSet, const std::string& label,
                               bool master) {
    const size_t listDepth = rowList.depth();
    StepReport report;
    if (!dataSet.active()) {
        rowList.leaveTo(listDepth - 1);
        return report;
    }
    std::unique_ptr<SecondHalf> second;
    RowHooks hooks;
    hooks.afterSomeRows = [&] {
        if (hasChangeHandlers(dataSet)) return;
        // The row just read ends right before the current position.
        const std::string_view text = rowList.text();
        const size_t end = rowList.offset();
        const size_t open = text.rfind("</", end);
        if (open == std::string_view::npos || end < open + 4 || text[end - 1] != '>') return;
        const std::string_view rowName = text.substr(open + 2, end - 1 - (open + 2));
        if (rowName.find_first_of(" \t\r\n") != std::string_view::npos) return;
        const size_t boundary = guessRowBoundary(text, end, rowName);
        if (boundary == std::string_view::npos) return;
        second = std::make_unique<SecondHalf>(text, rowList.openName(), boundary, dataSet, master);
        hooks.until = boundary;
    };
    hooks.passedUntil = [&] { second->abandon(); };
    bool atBoundary = false;
    RowsRead read = readRows(rowList, dataSet, master, hooks, atBoundary);
    bool listLeft = false;
    if (second && atBoundary && !read.failed) {
        RowsRead rest = second->finishInto(dataSet, rowList);
        if (rest.lastColumn.data()) read.lastColumn = rest.lastColumn;
        read.failed = rest.failed;
        read.failedRaw = std::move(rest.failedRaw);
        read.why = std::move(rest.why);
        listLeft = true;
    } else if (second) {
        second->abandon();
    }
    if (read.failed) {
        // The column name and its value come from the service: escaped, they cannot forge log lines.
        const std::string name = platform::escapeControls(read.lastColumn);
        report.logTitle = label + "设值";
        report.logLine = name + "=" + platform::escapeControls(read.failedRaw);
        report.message =
            "[" + label + "]Error generating print data. Error field：" + name + "\r\n" + read.why;
        if (!listLeft) rowList.leaveTo(listDepth - 1);
    }
    if (read.lastColumn.data()) {
        report.curField = (master ? "m_" : "d_") + std::string(read.lastColumn);
        report.setsCurField = true;
    }
    return report;
}

void PrintData::MergePrintData(DataSet& source, DataSet& target, bool append, SourceRows sourceRows) {
    ControlsDisabled sourceQuiet(source);
    ControlsDisabled targetQuiet(target);
    const Field* copying = nullptr; // the source field being copied
    try {
        if (!target.active()) target.open();
        // The target field of each source field, or null when it has none it can modify.
        std::vector<Field*> targets;
        DataSet::FieldPairs pairs;
        bool sameTypes = true;
        for (int i = 0; i < source.fieldCount(); ++i) {
            Field* f = target.findField(source.field(i).name());
            if (f && !f->canModify()) f = nullptr;
            targets.push_back(f);
            if (!f) continue;
            pairs.emplace_back(i, f->index());
            sameTypes = sameTypes && f->type() == source.field(i).type();
        }
        const Field* lastField = source.fieldCount() > 0 ? &source.field(source.fieldCount() - 1) : nullptr;
        HandlersDetached quiet(targets);
        // Fields of one type copy column by column; others convert value by value.
        auto copyRow = [&](int sourceRow) {
            if (sameTypes) {
                target.copyRow(target.recNo(), source, sourceRow, pairs);
                copying = lastField;
                return;
            }
            source.moveTo(sourceRow);
            target.edit();
            for (int i = 0; i < source.fieldCount(); ++i) {
                copying = &source.field(i);
                if (targets[i]) targets[i]->assign(*copying);
            }
            target.post();
        };

        if (append && sameTypes) {
            const bool any = source.recordCount() > 0; // taking leaves the source without rows
            if (sourceRows == SourceRows::Released)
                target.takeRows(source, pairs);
            else
                target.appendRows(source, pairs);
            if (any) copying = lastField;
        } else if (append) {
            target.reserve(target.recordCount() + source.recordCount());
            for (source.first(); !source.eof(); source.next()) {
                target.append();
                for (int i = 0; i < source.fieldCount(); ++i) {
                    copying = &source.field(i);
                    if (targets[i]) targets[i]->assign(*copying);
                }
                target.post();
            }
        } else {
            auto keyOf = [&](DataSet& dataSet, const std::string& name) -> Field& {
                if (Field* f = dataSet.findField(name)) return *f;
                m_asCurField = name;
                throw DataSetError(
                    platform::withArgs(platform::translate("vx::platform::DataSet", "Field %1 not found"),
                                       {platform::quotedForMessage(name)}));
            };
            Field& key = keyOf(target, m_asKeyField);
            Field& sourceKey = keyOf(source, "m_" + m_asKeyField);
            // One pass over the source instead of a search per target row.
            const platform::DataSetIndex index(source, sourceKey.index());
            if (sameTypes) {
                // The target rows of each source row, so that its values are copied once.
                std::unordered_map<int, std::vector<int>> rowsOf;
                std::vector<int> order;
                for (target.first(); !target.eof(); target.next()) {
                    const int row = index.find(key.value());
                    if (row < 0) continue;
                    auto [it, first] = rowsOf.try_emplace(row);
                    if (first) order.push_back(row);
                    it->second.push_back(target.recNo());
                }
                for (int row : order)
                    target.copyRowToRows(rowsOf[row], source, row, pairs);
                if (!order.empty()) copying = lastField;
            } else {
                for (target.first(); !target.eof(); target.next()) {
                    const int row = index.find(key.value());
                    if (row >= 0) copyRow(row);
                }
            }
        }
    } catch (const std::exception& e) {
        dropPendingRow(target);
        if (copying) m_asCurField = copying->name();
        MsgError("Error merging print data, Invalid field：" + platform::escapeControls(m_asCurField) +
                     "\r\n" + e.what(),
                 kErrorTitle);
        RequestTerminate();
        return;
    }
    if (copying) m_asCurField = copying->name();
}

void PrintData::ComputeShouldAmounts(const std::string& m_asBillID) {
    const std::vector<std::string> billIds = splitBillIds(m_asBillID);
    // The fields are looked up for each bill: without one there is nothing to check or compute.
    if (billIds.empty()) return;

    DataSet& detail = Detail1Set;
    Field& key = detail.fieldByName(m_asKeyField);
    Field& expense = detail.fieldByName("expenseamt");
    Field& lcExpense = detail.fieldByName("lcexpenseamt");
    detail.fieldByName("amount");
    detail.fieldByName("lcamount");

    // Sums of each bill over its detail rows, in row order and single precision as the amounts
    // are kept; one pass for all bills.
    struct Sums {
        float expense = 0;
        float lcExpense = 0;
    };
    std::unordered_map<std::string, Sums> sums;
    for (const std::string& id : billIds)
        sums.try_emplace(id);
    for (detail.first(); !detail.eof(); detail.next()) {
        auto it = sums.find(key.asString());
        if (it == sums.end()) continue;
        if (!expense.isNull())
            it->second.expense = static_cast<float>(it->second.expense + expense.asFloat());
        if (!lcExpense.isNull())
            it->second.lcExpense = static_cast<float>(it->second.lcExpense + lcExpense.asFloat());
    }

    // The merged rows of each bill, in row order.
    std::unordered_map<std::string, std::vector<int>> mergedRows;
    Field* mergedKey = nullptr;
    if (MergedSet.active() && MergedSet.recordCount() > 0) {
        mergedKey = &MergedSet.fieldByName("m_" + m_asKeyField);
        for (const std::string& id : billIds)
            mergedRows.try_emplace(id);
        for (MergedSet.first(); !MergedSet.eof(); MergedSet.next()) {
            auto it = mergedRows.find(mergedKey->asString());
            if (it != mergedRows.end()) it->second.push_back(MergedSet.recNo());
        }
    }

    for (const std::string& id : billIds) {
        const Sums& bill = sums[id];
        // A bill without merged rows changes nothing.
        const std::vector<int>* rows = mergedKey ? &mergedRows[id] : nullptr;
        if (!rows || rows->empty()) continue;
        MergedSet.moveTo(rows->front());
        float should = static_cast<float>(bill.expense - MergedSet.fieldByName("m_appamt").asFloat());
        float lcShould = static_cast<float>(bill.lcExpense - MergedSet.fieldByName("m_lcappamt").asFloat());
        if (should > 0) should = static_cast<float>(RoundHalfAway(should * 100.0) * 0.01);
        if (lcShould > 0) lcShould = static_cast<float>(RoundHalfAway(lcShould * 100.0) * 0.01);
        Field& shouldField = MergedSet.fieldByName("m_shouldamt");
        Field& lcShouldField = MergedSet.fieldByName("m_lcshouldamt");
        for (int row : *rows) {
            MergedSet.moveTo(row);
            MergedSet.edit();
            shouldField.setValue(static_cast<double>(should));
            lcShouldField.setValue(static_cast<double>(lcShould));
            MergedSet.post();
        }
    }
}

} // namespace vx::print
