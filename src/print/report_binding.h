#pragma once
#include <optional>
// Feeds the report kit while it generates: the main report's detail records from MergedSet, the
// five print header parameters, and the three sub-reports from Detail2Set, Detail3Set and
// ApprovedSet. Missing report fields, parameters and sub-report controls are skipped.
#include "core/session.h"
#include "print/print_data.h"
#include "report/report.h"

#include <string>

namespace vx::print {

// The report components of a print job and their event handlers. The report is titled after the
// session's document type.
class ReportBinding {
  public:
    ReportBinding(PrintData& data, const Session& session);
    ReportBinding(const ReportBinding&) = delete;
    ReportBinding& operator=(const ReportBinding&) = delete;

    report::Report GridppReport;
    report::Report SubReport2;
    report::Report SubReport3;
    report::Report SubRptApproved;

    // The template the initialise event loads.
    std::string m_asTplFile;
    // Set: a label template leaves this many labels of its first sheet empty instead of its own.
    std::optional<int> labelSkip;

    void OnGridppReportInitialize();
    // Throws report::ReportError when the template has no detail grid.
    void OnGridppReportFetchRecord();
    void OnSubReport2Initialize() { clearDataSource(SubReport2); }
    void OnSubReport2FetchRecord();
    void OnSubReport3Initialize() { clearDataSource(SubReport3); }
    void OnSubReport3FetchRecord();
    void OnSubRptApprovedInitialize() { clearDataSource(SubRptApproved); }
    void OnSubRptApprovedFetchRecord();

  private:
    static void clearDataSource(report::Report& report);
    void fetchSubReport(report::Report& report, platform::DataSet& dataSet, const char* controlName);
    PrintData& data_;
    std::string m_asModeID;
};

// What a user is told when `report` could not load its template: for a file that is no template of
// this program, one sentence saying so and how to make one; otherwise the kit's reason. The kit's
// reason also goes to the log (category "模板"), so the detail of a foreign file is kept.
std::string TemplateLoadFailure(const report::Report& report);

// Pushes every row of `dataSet` into the detail grid of `report`, field by database field name.
// Fields are matched once, not per row: the result is the same, the cost is not.
void FeedDetailRecords(report::Report& report, platform::DataSet& dataSet);

} // namespace vx::print
