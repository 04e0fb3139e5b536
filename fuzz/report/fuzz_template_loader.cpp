// Run: fuzz_template_loader -max_len=65536 CORPUS_DIR fuzz/seeds/fuzz_template_loader
#include "report/model/template_file.h"
#include "report/report.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vx::report;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReportDefinition def;
    try {
        def = readTemplate(text);
    } catch (const TemplateError&) {
        return 0; // refused with a message: fine
    }
    // What was read saves to a text that reads back to the same model and the same text.
    const std::string saved = writeTemplate(def);
    ReportDefinition again = readTemplate(saved);
    if (!(again == def) || writeTemplate(again) != saved) std::abort();
    // And it lays out, at least its first pages.
    Report report;
    report.SetDefinition(std::move(def));
    auto job = report.StartGeneration(std::make_shared<FixedMeasurer>());
    job->step(3);
    if (job->document()->pageCount() > 0) job->document()->page(0);
    return 0;
}
