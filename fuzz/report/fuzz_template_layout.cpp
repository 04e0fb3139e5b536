// Run: fuzz_template_layout -max_len=65536 -timeout=30 CORPUS_DIR fuzz/seeds/fuzz_template_layout
// A template and a small record set for its detail grid, laid out whole and painted: whatever the
// template, layout ends (a time-out here is a stall every print of a document type would share).
// Input: the template text, a NUL byte, then one record a line with its values separated by tabs,
// in the order of the recordset's fields.
#include "report/report.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr int kMaxRecords = 2000;
constexpr int kMaxPaintedPages = 200;

void fill(vx::report::Report& report, std::string_view records) {
    vx::report::DetailGrid* grid = report.DetailGrid();
    if (!grid) return;
    vx::report::Recordset& recordset = grid->Recordset();
    int count = 0;
    while (!records.empty() && count++ < kMaxRecords) {
        const std::size_t end = std::min(records.find('\n'), records.size());
        std::string_view line = records.substr(0, end);
        records.remove_prefix(std::min(end + 1, records.size()));
        recordset.Append();
        for (int field = 0; field < recordset.FieldCount() && !line.empty(); ++field) {
            const std::size_t tab = std::min(line.find('\t'), line.size());
            recordset.FieldAt(field)->SetValue(vx::platform::Variant(std::string(line.substr(0, tab))));
            line.remove_prefix(std::min(tab + 1, line.size()));
        }
        recordset.Post();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx::report;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    Report report;
    if (!report.LoadFromText(input.substr(0, split))) return 0; // refused with a message: fine
    // Generation starts from an empty recordset: the fetch-record event fills it, as in a print job.
    report.OnFetchRecord = [&] { fill(report, input.substr(std::min(split + 1, input.size()))); };
    std::unique_ptr<LayoutJob> job;
    try {
        job = report.StartGeneration(std::make_shared<FixedMeasurer>());
        job->runToEnd();
    } catch (const std::exception&) {
        return 0; // refused with a message (too many pages, sub-reports): fine
    }
    const auto doc = job->document();
    for (int p = 0; p < doc->pageCount() && p < kMaxPaintedPages; ++p)
        (void)doc->page(p);
    if (doc->pageCount() > kMaxPaintedPages) (void)doc->page(doc->pageCount() - 1);
    return 0;
}
