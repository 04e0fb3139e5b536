// Run: fuzz_field_text -max_len=4096 CORPUS_DIR fuzz/seeds/fuzz_field_text
// Texts with `[#name#]` references, aggregate names and display formats, as a text control, a
// total's field box and a value's format show them, in a report and in a sub-report inside it.
// Input: the first byte picks the total and the record; the rest is the text (also used as the
// field name and the format).
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

#include <cstdint>
#include <string>

namespace {

using vx::platform::Variant;
using namespace vx::report;

struct Fixture {
    ReportData main, sub;
    DocumentState state;

    Fixture() {
        auto mainDef = std::make_shared<ReportDefinition>();
        mainDef->title = "出库单";
        mainDef->parameters = {{"Customer", DataType::Text, Variant("华东仓"), {}},
                               {"Rate", DataType::Float, Variant(0.5), {}}};
        mainDef->detailGrid.emplace();
        mainDef->detailGrid->recordset.fields = {{"Name", "", DataType::Text, "", {}},
                                                 {"Amount", "", DataType::Float, "0.00", {}},
                                                 {"Qty", "", DataType::Integer, "#,##0", {}},
                                                 {"When", "", DataType::DateTime, "yyyy-MM-dd", {}}};
        auto records = std::make_shared<RecordTable>();
        records->columns = {{Variant("螺丝"), Variant("12.5"), Variant()},
                            {Variant(1234.5), Variant(-0.005), Variant()},
                            {Variant(7), Variant(std::int32_t{-3}), Variant(true)},
                            {Variant(std::string("2026-01-05")), Variant(), Variant(1e300)}};
        records->rows = 3;
        main.def = mainDef;
        main.records = records;
        auto subDef = std::make_shared<ReportDefinition>();
        subDef->parameters = {{"Note", DataType::Text, Variant("加急"), {}}};
        sub.def = subDef;
        sub.records = std::make_shared<RecordTable>();
        state.printDate = {2026, 12, 15, 9, 5, 7};
        state.bodies.resize(2);
        for (auto [body, data, parent] :
             {std::tuple{&state.bodies[0], &main, -1}, std::tuple{&state.bodies[1], &sub, 0}}) {
            body->data = data;
            body->def = data->def.get();
            body->records = data->records.get();
            body->parent = parent;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture f;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int record = data[0] % 4 - 1; // -1 and 3 lie outside the records: they read as null
    const PageContext page{data[0] % 7 + 1, 9, (data[0] & 0x80) != 0};
    for (const Body& body : f.state.bodies) {
        (void)f.state.expandText(body, text, record, page);
        ControlDef total;
        total.type = ControlType::Field;
        total.aggregate = static_cast<Aggregate>(data[0] % 6);
        total.field = (data[0] & 0x40) ? text : "Amount";
        total.format = text;
        (void)f.state.controlText(body, total, record, page);
    }
    (void)formatValue(f.main.records->at(record, data[0] % 4), text);
    return 0;
}
