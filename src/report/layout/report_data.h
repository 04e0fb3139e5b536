#pragma once
// What layout reads: a snapshot of a report's definition and records, and the snapshots of the
// reports attached to its sub-report controls. Generated documents keep these alive, so pages can
// be laid out again on demand while the report object goes on changing.
#include "platform/variant.h"
#include "report/model/template_model.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx::report {

// Records column by column: columns[field][record].
// One field's values, record by record. A record keeps the place of its value, and records share
// a stored value when it equals one of the few stored last (a bill's rows repeat their bill, units,
// dates, rates and blanks). Places take one byte a record while a column holds fewer than 256
// values, then two, then four: a null or repeated value costs a byte or two, so a table of many
// rows stays near the size of what its rows really hold.
class RecordColumn {
  public:
    RecordColumn() = default;
    RecordColumn(std::initializer_list<platform::Variant> values);
    RecordColumn(const std::vector<platform::Variant>& values);

    std::size_t size() const { return count_; }
    const platform::Variant& operator[](std::size_t record) const { return values_[slotAt(record)]; }
    void reserve(std::size_t records) { slots_.reserve(records * width_); }
    void emplace_back() { resize(count_ + 1); } // a null value
    void resize(std::size_t records);           // new records null
    void push_back(platform::Variant value);
    void set(std::size_t record, platform::Variant value);

  private:
    std::uint32_t slotAt(std::size_t record) const {
        const std::uint8_t* at = slots_.data() + record * width_;
        if (width_ == 1) return *at;
        if (width_ == 2) return static_cast<std::uint32_t>(at[0] | at[1] << 8);
        return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) |
               static_cast<std::uint32_t>(at[3]) << 24;
    }
    void setSlot(std::size_t record, std::uint32_t slot);
    std::uint32_t store(platform::Variant value);

    std::vector<std::uint8_t> slots_; // a record's place in values_, width_ bytes, lowest first
    std::size_t width_ = 1, count_ = 0;
    std::vector<platform::Variant> values_{platform::Variant()}; // [0]: null
    std::array<std::uint32_t, 4> recent_{};                      // places stored last, newest first
};

struct RecordTable {
    std::vector<RecordColumn> columns;
    int rows = 0;

    const platform::Variant& at(int record, int field) const;
};

struct ReportData {
    std::shared_ptr<const ReportDefinition> def;
    std::shared_ptr<const RecordTable> records;
    // Sub-report control (inside *def) and the data that fills it.
    std::vector<std::pair<const ControlDef*, std::shared_ptr<const ReportData>>> subReports;

    const ReportData* subReportFor(const ControlDef* control) const;
};

} // namespace vx::report
