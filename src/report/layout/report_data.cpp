/*
 * Stores a column as a list of values plus one slot per record that indexes it. Each slot is
 * packed little-endian in 1, 2 or 4 bytes, and every slot widens together when a larger index
 * arrives. A null is written as slot 0. store reuses an index only when the value is among the few
 * in recent_, otherwise it appends the value again. RecordTable::at returns a shared null for any
 * position outside the table.
 */
#include "report/layout/report_data.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace vx::report {

namespace {
// Equal and shown alike: a double keeps its sign bit (-0 and 0 differ).
bool sameValue(const platform::Variant& a, const platform::Variant& b) {
    // Compared bit for bit: -0.0 and 0.0 differ, while NaNs with the same bits are equal.
    if (a.is<double>() && b.is<double>())
        return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    return a == b;
}
} // namespace

RecordColumn::RecordColumn(std::initializer_list<platform::Variant> values) {
    for (const auto& v : values)
        push_back(v);
}

RecordColumn::RecordColumn(const std::vector<platform::Variant>& values) {
    for (const auto& v : values)
        push_back(v);
}

void RecordColumn::resize(std::size_t records) {
    // New records get slot 0, the null slot, whatever the width.
    slots_.resize(records * width_, 0);
    count_ = records;
}

void RecordColumn::push_back(platform::Variant value) {
    emplace_back();
    set(count_ - 1, std::move(value));
}

void RecordColumn::set(std::size_t record, platform::Variant value) {
    if (record >= count_) throw std::out_of_range("no such record");
    // Nulls never enter values_, they are always slot 0.
    setSlot(record, value.isNull() ? 0 : store(std::move(value)));
}

void RecordColumn::setSlot(std::size_t record, std::uint32_t slot) {
    // For example, slot 300 needs width 2 and slot 70000 needs width 4.
    const std::size_t width = slot <= 0xFF ? 1 : slot <= 0xFFFF ? 2 : 4;
    // The width only ever grows: a smaller slot is written at the current width.
    if (width > width_) { // every place again, wider
        std::vector<std::uint8_t> wider(count_ * width);
        for (std::size_t r = 0; r < count_; ++r) {
            const std::uint32_t s = slotAt(r);
            for (std::size_t b = 0; b < width; ++b)
                wider[r * width + b] = static_cast<std::uint8_t>(s >> (8 * b));
        }
        // Keeps the reserved capacity in records: 1000 bytes at width 1 becomes 2000 bytes at
        // width 2.
        wider.reserve(slots_.capacity() / width_ * width);
        slots_ = std::move(wider);
        width_ = width;
    }
    for (std::size_t b = 0; b < width_; ++b)
        slots_[record * width_ + b] = static_cast<std::uint8_t>(slot >> (8 * b));
}

std::uint32_t RecordColumn::store(platform::Variant value) {
    // recent_ lists the most recently used indexes, newest first, and a 0 entry ends the list.
    for (std::size_t i = 0; i < recent_.size() && recent_[i] != 0; ++i) {
        if (!sameValue(values_[recent_[i]], value)) continue;
        const std::uint32_t found = recent_[i];
        // Shifts the entries before i down by one so that the found index can move to the front.
        std::copy_backward(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(i),
                           recent_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        recent_[0] = found;
        return found;
    }
    // Keeps every index representable as a uint32_t slot.
    if (values_.size() > UINT32_MAX - 1) throw std::length_error("too many values in a column");
    values_.push_back(std::move(value));
    // Every entry moves down by one and the last, least recent one falls off.
    std::copy_backward(recent_.begin(), recent_.end() - 1, recent_.end());
    recent_[0] = static_cast<std::uint32_t>(values_.size() - 1);
    return recent_[0];
}

const platform::Variant& RecordTable::at(int record, int field) const {
    static const platform::Variant null;
    if (field < 0 || record < 0 || record >= rows || static_cast<std::size_t>(field) >= columns.size())
        return null;
    const auto& column = columns[static_cast<std::size_t>(field)];
    // A column shorter than rows reads as null for the missing records.
    return static_cast<std::size_t>(record) < column.size() ? column[static_cast<std::size_t>(record)] : null;
}

const ReportData* ReportData::subReportFor(const ControlDef* control) const {
    // Matches by pointer identity, and returns nullptr when no sub-report belongs to the control.
    for (const auto& [c, data] : subReports)
        if (c == control) return data.get();
    return nullptr;
}

} // namespace vx::report
