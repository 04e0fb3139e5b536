// Many rows: every page footer shows the totals of the whole report, found once and then read, so
// a footer naming them thousands of times over thousands of rows lays out in a moment (ctest's
// time-out on this test catches a total summed again at each reference); and records keep their
// values compactly yet give each back as it was set.
#include "report/layout/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace vx::report {
namespace {

using platform::Variant;

constexpr int kRows = 10000;
constexpr int kFooterControls = 1000; // each names three totals

std::string fixed2(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

TEST(RunningTotals, FooterTotalsNamedThousandsOfTimesMatchAPlainSum) {
    auto def = std::make_shared<ReportDefinition>();
    def->detailGrid.emplace();
    def->detailGrid->rowHeight = 5;
    def->detailGrid->recordset.fields = {{"Amount", "", DataType::Float, "0.00", {}}};
    Column column;
    column.width = 40;
    column.content.field = "Amount";
    def->detailGrid->columns.push_back(column);
    def->pageFooter.emplace();
    def->pageFooter->height = 10;
    for (int i = 0; i < kFooterControls; ++i) {
        ControlDef c;
        c.type = ControlType::Text;
        c.width = 190;
        c.height = 5;
        c.text = "[#Sum(Amount)#]|[#Count(Amount)#]|[#Max(Amount)#]";
        def->pageFooter->controls.push_back(c);
    }
    // Numbers, numeric text and nulls, which Count and the others treat differently.
    auto records = std::make_shared<RecordTable>();
    records->columns.resize(1);
    double sum = 0, max = 0;
    int count = 0;
    for (int r = 0; r < kRows; ++r) {
        Variant v;
        if (r % 10 == 3) {
            v = Variant(std::string("2.5"));
        } else if (r % 10 != 7) {
            v = Variant((r % 13) * 0.25);
        }
        if (!v.isNull()) {
            const double n = v.is<double>() ? v.get<double>() : 2.5;
            sum += n;
            max = std::max(max, n);
            ++count;
        }
        records->columns[0].push_back(std::move(v));
    }
    records->rows = kRows;
    auto data = std::make_shared<ReportData>();
    data->def = def;
    data->records = records;

    LayoutJob job(data, std::make_shared<FixedMeasurer>(), LayoutOptions{});
    job.runToEnd();
    const auto doc = job.document();
    ASSERT_GT(doc->pageCount(), 100);
    const std::string expected = fixed2(sum) + "|" + std::to_string(count) + "|" + fixed2(max);
    for (int p = 0; p < doc->pageCount(); ++p) {
        int shown = 0;
        for (const auto& item : doc->page(p).items)
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text == expected) ++shown;
        ASSERT_EQ(shown, kFooterControls) << "page " << p + 1 << " should show " << expected;
    }
}

TEST(RecordColumn, EveryRecordReadsBackWhatWasSetWhateverTheColumnHolds) {
    struct Case {
        const char* what;
        int records;
        Variant (*value)(int record);
    };
    const Case cases[] = {
        {"nulls only", 1000, [](int) { return Variant(); }},
        {"a few values in turn", 1000,
         [](int r) { return r % 5 == 0 ? Variant() : Variant(std::string("单位") + std::to_string(r % 3)); }},
        {"past 256 values", 1000, [](int r) { return Variant(r); }},
        {"past 65,536 values", 70000, [](int r) { return Variant(r * 0.5); }},
        {"values equal but shown apart", 8,
         [](int r) {
             const Variant v[] = {Variant(0.0), Variant(-0.0), Variant(0), Variant(std::string("0"))};
             return v[r % 4];
         }},
    };
    for (const Case& c : cases) {
        RecordColumn column;
        for (int r = 0; r < c.records; ++r)
            column.push_back(c.value(r));
        ASSERT_EQ(column.size(), static_cast<std::size_t>(c.records)) << c.what;
        for (int r = 0; r < c.records; ++r) {
            const Variant want = c.value(r), got = column[static_cast<std::size_t>(r)];
            ASSERT_TRUE(
                got == want && got.is<double>() == want.is<double>() &&
                (!want.is<double>() || std::signbit(got.get<double>()) == std::signbit(want.get<double>())))
                << c.what << ", record " << r;
        }
    }
    // A value set again replaces the first; records added later start null.
    RecordColumn column{Variant(1), Variant(2)};
    column.set(0, Variant(std::string("x")));
    column.resize(3);
    EXPECT_EQ(column[0], Variant(std::string("x")));
    EXPECT_EQ(column[1], Variant(2));
    EXPECT_TRUE(column[2].isNull());
}

} // namespace
} // namespace vx::report
