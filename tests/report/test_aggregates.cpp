// The one rule for totals: which values count for each aggregate, over the kinds of value a
// column can hold. The grid, field boxes and the workbook all total through it.
#include "report/layout/aggregates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::report {
namespace {

using platform::Variant;

// NAN marks an aggregate with no value; it has to be checked with isnan, since NAN never compares
// equal.
constexpr double kBlank = NAN; // the aggregate has no value: the total stays blank

TEST(Aggregates, EachAggregateOverEachKindOfValue) {
    struct Case {
        const char* what;
        std::vector<Variant> values;
        double sum, count, avg, min, max;
        bool onlyNumbers;
    };
    // In the text case Sum is 1.5 + (-2) = -0.5 and Count is 4, yet Avg is -0.25, which is -0.5
    // divided by the two numeric values only.
    const Case cases[] = {
        {"no records", {}, 0, 0, kBlank, kBlank, kBlank, true},
        {"nulls only", {Variant(), Variant()}, 0, 0, kBlank, kBlank, kBlank, true},
        {"numbers and a null", {Variant(1), Variant(2.5), Variant()}, 3.5, 2, 1.75, 1, 2.5, true},
        {"booleans as 1 and 0", {Variant(true), Variant(false), Variant(true)}, 2, 3, 2.0 / 3, 0, 1, false},
        {"numeric text counts, other text only for Count",
         {Variant(std::string("1.5")), Variant(std::string("x")), Variant(std::string("-2")),
          Variant(std::string())},
         -0.5,
         4,
         -0.25,
         -2,
         1.5,
         false},
        {"text that only starts with a number",
         {Variant(std::string("12kg"))},
         0,
         1,
         kBlank,
         kBlank,
         kBlank,
         true},
        {"text read as values are: blanks around a number, no inf or nan",
         {Variant(std::string(" 7 ")), Variant(std::string("inf")), Variant(std::string("nan"))},
         7,
         3,
         7,
         7,
         7,
         false},
    };
    // Member pointers pair each aggregate with its expected field in Case, so one loop checks all
    // five for each case.
    const std::pair<Aggregate, double Case::*> aggregates[] = {{Aggregate::Sum, &Case::sum},
                                                               {Aggregate::Count, &Case::count},
                                                               {Aggregate::Avg, &Case::avg},
                                                               {Aggregate::Min, &Case::min},
                                                               {Aggregate::Max, &Case::max}};
    // Each case becomes a one-column table whose row count is the number of values.
    for (const Case& c : cases) {
        RecordTable records;
        records.columns.push_back(c.values);
        records.rows = static_cast<int>(c.values.size());
        for (const auto& [aggregate, expected] : aggregates) {
            // Aggregates column 0 over rows [0, rows) separately for each aggregate.
            const AggState state = aggregateRecords(records, 0, aggregate, 0, records.rows);
            const std::optional<double> result = state.result(aggregate);
            const double want = c.*expected;
            if (std::isnan(want)) {
                EXPECT_FALSE(result) << c.what << ", " << nameOf(aggregate);
            } else {
                ASSERT_TRUE(result) << c.what << ", " << nameOf(aggregate);
                EXPECT_DOUBLE_EQ(*result, want) << c.what << ", " << nameOf(aggregate);
            }
            // onlyNumbers depends on the values, not the aggregate, so it is checked once per
            // case, on the Sum pass.
            if (aggregate == Aggregate::Sum) {
                EXPECT_EQ(state.onlyNumbers, c.onlyNumbers) << c.what;
            }
        }
    }
}

TEST(Aggregates, PageStatesMergeIntoTheRunningTotalAndRangesSplitTheRecords) {
    RecordTable records;
    records.columns.push_back({Variant(5), Variant(-3), Variant(true), Variant(std::string("7"))});
    records.rows = 4;
    // Rows [0, 2) and [2, 4) merged must give what all four give at once. The state is built for
    // Min but is queried for every aggregate, and the whole sum is 5 - 3 + 1 + 7 = 10.
    AggState running = aggregateRecords(records, 0, Aggregate::Min, 0, 2);
    running.merge(aggregateRecords(records, 0, Aggregate::Min, 2, 4));
    const AggState whole = aggregateRecords(records, 0, Aggregate::Min, 0, 4);
    for (Aggregate a : {Aggregate::Sum, Aggregate::Avg, Aggregate::Min, Aggregate::Max})
        EXPECT_EQ(running.result(a), whole.result(a)) << nameOf(a);
    EXPECT_EQ(*whole.result(Aggregate::Sum), 10);
    // The whole range holds a boolean and text, while the first two rows are plain numbers.
    EXPECT_FALSE(whole.onlyNumbers);
    EXPECT_TRUE(aggregateRecords(records, 0, Aggregate::Sum, 0, 2).onlyNumbers);
    // A missing field holds nulls.
    EXPECT_EQ(*aggregateRecords(records, 3, Aggregate::Count, 0, 4).result(Aggregate::Count), 0);
}

TEST(Aggregates, TheTotalRowsLabelAndFormats) {
    DetailGridDef grid;
    grid.columns.resize(3);
    // totalLabelEnd gives the index of the first column with a total, or the column count when
    // none has one.
    EXPECT_EQ(totalLabelEnd(grid), 3u); // no totals: the label may take the whole row
    grid.columns[2].total.aggregate = Aggregate::Sum;
    EXPECT_EQ(totalLabelEnd(grid), 2u);
    grid.columns[0].total.aggregate = Aggregate::Count;
    EXPECT_EQ(totalLabelEnd(grid), 0u); // shares the first column's cell
    // Count keeps the column's own format, even an empty one, while Sum with no format of its own
    // takes the default passed in.
    EXPECT_EQ(totalFormat("#0", Aggregate::Count, "#,##0.00"), "#0");
    EXPECT_EQ(totalFormat("", Aggregate::Count, "#,##0.00"), "");
    EXPECT_EQ(totalFormat("", Aggregate::Sum, "#,##0.00"), "#,##0.00");
}

} // namespace
} // namespace vx::report
