#pragma once
// Totals of a column: which values count and how each aggregate comes out. The one rule the
// printed grid (page totals, carried and brought forward, report totals), field boxes with an
// aggregate and the Excel workbook share, so the PDF and the workbook of a document agree.
#include "platform/variant.h"
#include "report/layout/report_data.h"
#include "report/model/template_model.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::report {

// The number a value adds to Sum/Avg/Min/Max: numbers, booleans as 1 and 0, and text that reads
// as a number (platform/convert.h: "12.5", " 7 "); anything else (null, other text, dates) is left out.
std::optional<double> aggregateInput(const platform::Variant& value);

// The running total of one column.
struct AggState {
    double sum = 0;
    long long count = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool onlyNumbers = true; // every value that counted was a stored number (no boolean, no text)

    // Count counts every value that is not null; the others what aggregateInput gives.
    void take(const platform::Variant& value, Aggregate aggregate) {
        if (aggregate == Aggregate::Count) {
            if (!value.isNull()) ++count;
            return;
        }
        if (value.is<double>() || value.is<std::int32_t>()) {
            add(value.is<double>() ? value.get<double>() : value.get<std::int32_t>());
        } else if (auto n = aggregateInput(value)) {
            add(*n);
            onlyNumbers = false;
        }
    }
    void merge(const AggState& other);
    // Nothing for Avg, Min and Max over no values: the total stays blank.
    std::optional<double> result(Aggregate aggregate) const;

  private:
    void add(double v) {
        sum += v;
        ++count;
        min = v < min ? v : min;
        max = v > max ? v : max;
    }
};
using AggRow = std::vector<AggState>; // one a column

// The aggregate of records [first, last) of one field.
AggState aggregateRecords(const RecordTable& records, int field, Aggregate aggregate, int first, int last);

// The display format of a total: its own, else none for a count, else its column's.
std::string_view totalFormat(std::string_view ownFormat, Aggregate aggregate, std::string_view columnFormat);

// Columns [0, end) of a total row hold its label: up to the first column with a total. When that
// is the first column (end 0), the label shares that column's cell.
std::size_t totalLabelEnd(const DetailGridDef& grid);

// The aggregates a control shows: a field box's own, and each `Sum(field)` and the like named in
// the `[#...#]` references of its text (an expression's too). Groups keep these while laid out.
std::vector<std::pair<Aggregate, std::string>> aggregatesShownBy(const ControlDef& control);

} // namespace vx::report
