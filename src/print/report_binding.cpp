#include "print/report_binding.h"

#include "core/log.h"
#include "core/mode_titles.h"
#include "platform/ascii.h"
#include "platform/translation.h"

#include <algorithm>
#include <vector>

namespace vx::print {

namespace {
std::string noDetailGrid() {
    return platform::translate("vx::print::ReportBinding",
                               "The print template has no detail grid, so the document's rows "
                               "cannot be printed.");
}
std::string notOurTemplate() {
    return platform::translate("vx::print::ReportBinding",
                               "The print template is not one of this program's templates (it was "
                               "made with another program, or the file is damaged); make one in "
                               "design mode with 新增.");
}
// The template's fields the print data has none of print empty (that rule stays); one line in the
// log names them, so a blank column can be traced to its template.
void logFieldsWithoutData(report::Report& report, const std::vector<std::pair<int, report::Field*>>& bound) {
    report::Recordset& records = report.DetailGrid()->Recordset();
    std::string missing;
    for (int i = 0; i < records.FieldCount(); ++i) {
        report::Field* field = records.FieldAt(i);
        if (std::none_of(bound.begin(), bound.end(), [&](const auto& b) { return b.second == field; }))
            missing += (missing.empty() ? "" : ", ") + field->DBFieldName();
    }
    if (!missing.empty())
        WriteLog("The print data has no value for the template's fields: " + missing, "打印");
}
} // namespace

std::string TemplateLoadFailure(const report::Report& report) {
    WriteLog("Cannot load the print template: " + report.LastError(), "模板");
    return report.LastErrorNotATemplate() ? notOurTemplate() : report.LastError();
}

ReportBinding::ReportBinding(PrintData& data, const Session& session)
    : data_(data), m_asModeID(session.m_asModeID) {
    GridppReport.OnInitialize = [this] { OnGridppReportInitialize(); };
    GridppReport.OnFetchRecord = [this] { OnGridppReportFetchRecord(); };
    SubReport2.OnInitialize = [this] { OnSubReport2Initialize(); };
    SubReport2.OnFetchRecord = [this] { OnSubReport2FetchRecord(); };
    SubReport3.OnInitialize = [this] { OnSubReport3Initialize(); };
    SubReport3.OnFetchRecord = [this] { OnSubReport3FetchRecord(); };
    SubRptApproved.OnInitialize = [this] { OnSubRptApprovedInitialize(); };
    SubRptApproved.OnFetchRecord = [this] { OnSubRptApprovedFetchRecord(); };
    // A mistyped template key, or what prints cut off: the print goes on, the log says why.
    GridppReport.OnWarning = [](const std::string& warning) { WriteLog(warning, "打印"); };
}

void ReportBinding::clearDataSource(report::Report& report) {
    report.SetConnectionString("");
    report.SetQuerySQL("");
}

void FeedDetailRecords(report::Report& report, platform::DataSet& dataSet) {
    report::DetailGrid* grid = report.DetailGrid();
    if (!grid) throw report::ReportError(noDetailGrid());
    report::Recordset& records = grid->Recordset();

    const int fieldCount = dataSet.fieldCount();
    std::vector<std::pair<int, report::Field*>> bound;
    bound.reserve(static_cast<size_t>(fieldCount));
    // Every field of that database name: a template may name one value twice ("itemno" and an
    // alias declared for it), and each must print it.
    for (int f = 0; f < records.FieldCount(); ++f) {
        report::Field* field = records.FieldAt(f);
        for (int i = 0; i < fieldCount; ++i)
            if (platform::equalsIgnoreCase(field->DBFieldName(), dataSet.field(i).name())) {
                bound.emplace_back(i, field);
                break;
            }
    }
    logFieldsWithoutData(report, bound);

    const int rows = dataSet.recordCount();
    records.Reserve(rows);
    for (int row = 0; row < rows; ++row) {
        records.Append();
        for (const auto& [index, field] : bound)
            field->SetValue(dataSet.valueAt(row, index));
        records.Post();
    }
}

void ReportBinding::OnGridppReportInitialize() {
    WriteLog("打印初始化....... ", "打印");
    // A template that does not load fails the generation; this names a foreign file plainly.
    if (!GridppReport.LoadFromFile(m_asTplFile)) throw report::ReportError(TemplateLoadFailure(GridppReport));
    if (labelSkip) {
        report::ReportDefinition def = GridppReport.Definition();
        if (def.labels) {
            def.labels->skip = *labelSkip; // a skip past the sheet fails the layout, naming both
            GridppReport.SetDefinition(std::move(def));
        } else {
            WriteLog("--label-skip has no effect: the template prints no labels", "打印");
        }
    }
    GridppReport.SetTitle(GetModeTitle(m_asModeID));
    GridppReport.SetConnectionString("");
    GridppReport.SetQuerySQL("");
}

void ReportBinding::OnGridppReportFetchRecord() {
    WriteLog("设置打印明细数据....... ", "打印");
    if (!GridppReport.DetailGrid()) throw report::ReportError(noDetailGrid());
    if (data_.MergedSet.active()) FeedDetailRecords(GridppReport, data_.MergedSet);

    WriteLog("设置打印参数集合....... ", "打印");
    const std::pair<const char*, const std::string*> parameters[] = {
        {"打印人", &data_.m_asPrintor},      {"编制单位", &data_.m_asCompanyname},
        {"打印日期", &data_.m_asPrintdate},  {"报表名称", &data_.m_asReportname},
        {"账套编号", &data_.m_asAccsetname},
    };
    for (const auto& [name, value] : parameters)
        if (report::Parameter* parameter = GridppReport.ParameterByName(name)) parameter->SetValue(*value);

    const std::pair<const char*, report::Report*> subReports[] = {
        {"SubReport2", &SubReport2}, {"SubReport3", &SubReport3}, {"SubRptApproved", &SubRptApproved}};
    for (const auto& [name, component] : subReports)
        if (report::Control* control = GridppReport.ControlByName(name))
            if (report::SubReport* sub = control->AsSubReport()) sub->SetReport(component);
}

void ReportBinding::fetchSubReport(report::Report& report, platform::DataSet& dataSet,
                                   const char* controlName) {
    WriteLog(std::string("设置子报表[") + controlName + "]打印数据....... ", "打印");
    if (!dataSet.active()) return;
    // A sub-report without a grid of its own has nothing to receive: it prints as designed.
    if (!report.DetailGrid()) return;
    FeedDetailRecords(report, dataSet);
}

void ReportBinding::OnSubReport2FetchRecord() {
    fetchSubReport(SubReport2, data_.Detail2Set, "SubReport2");
}
void ReportBinding::OnSubReport3FetchRecord() {
    fetchSubReport(SubReport3, data_.Detail3Set, "SubReport3");
}
void ReportBinding::OnSubRptApprovedFetchRecord() {
    fetchSubReport(SubRptApproved, data_.ApprovedSet, "SubRptApproved");
}

} // namespace vx::print
