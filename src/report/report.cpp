/*
 * Implements the report object and its handle classes. Field, Recordset, ContentCellRef, Parameter
 * and Control hold only a Report pointer plus an index or definition pointer, so each call reads
 * or writes the report's current definition or record table directly. Records sit in a shared
 * RecordTable that a generated document can also hold, so the recordset copies it before writing.
 * A generation runs in a fixed order: prepareData fires OnInitialize, clears the records, fires
 * OnFetchRecord, snapshots the definition and records, and recurses into attached sub-reports.
 * StartGeneration and FinishGeneration then gather the layout's warnings.
 */
#include "report/report.h"

#include "report/model/template_file.h"
#include "report/model/value_coercion.h"

#include <stdexcept>

namespace vx::report {

using platform::Variant;

namespace {
// Depth 0 is the top report, so prepareData accepts the top report plus four nested levels and
// throws at depth 5.
constexpr int kMaxSubReportDepth = 4;

// The four sections are always walked in the same order and absent ones are skipped. prepareData
// pairs this list for the live definition with the list for its copy by position, which only works
// because the order is fixed.
void collectSubReportControls(const ReportDefinition& def, std::vector<const report::ControlDef*>& out) {
    for (const auto* section : {&def.reportHeader, &def.pageHeader, &def.pageFooter, &def.reportFooter}) {
        if (!*section) continue;
        for (const auto& c : (*section)->controls)
            if (c.type == ControlType::SubReport) out.push_back(&c);
    }
}
} // namespace

// --- Field ---------------------------------------------------------------------------------------

FieldDef& Field::def() const {
    // at() throws std::out_of_range when the index no longer names a field.
    return owner_->def().fields.at(static_cast<std::size_t>(index_));
}
const std::string& Field::Name() const {
    return def().name;
}
void Field::SetName(std::string name) {
    def().name = std::move(name);
}
const std::string& Field::DBFieldName() const {
    return def().dbName();
}
void Field::SetDBFieldName(std::string name) {
    def().dbField = std::move(name);
}
DataType Field::Type() const {
    return def().type;
}
const std::string& Field::DisplayFormat() const {
    return def().format;
}
void Field::SetDisplayFormat(std::string format) {
    def().format = std::move(format);
}

void Field::SetValue(Variant value) {
    RecordTable& table = owner_->table();
    // Values always go into the last row, so with no row there is nothing to write.
    if (table.rows == 0) throw ReportError("field \"" + Name() + "\": no record to set; Append comes first");
    // table() copies the records first when a generated document still holds them, so that
    // document keeps its values.
    table.columns.at(static_cast<std::size_t>(index_))
        .set(static_cast<std::size_t>(table.rows - 1), coerceToType(std::move(value), def().type));
}

const Variant& Field::Value() const {
    // Reading never needs a private copy, so this goes to records_ directly rather than through
    // table().
    const RecordTable& table = *owner_->report_->records_;
    return table.at(table.rows - 1, index_);
}

// --- Recordset -----------------------------------------------------------------------------------

RecordsetDef& Recordset::def() {
    return report_->mutableDef().detailGrid->recordset;
}
const RecordsetDef& Recordset::def() const {
    return report_->Definition().detailGrid->recordset;
}

RecordTable& Recordset::table() {
    auto& records = report_->records_;
    // use_count above 1 means a ReportData from an earlier generation still holds this table.
    if (records.use_count() > 1) records = std::make_shared<RecordTable>(*records); // a document shares it
    return *records;
}

void Recordset::syncFields() {
    const std::size_t count = def().fields.size();
    // Handles past the definition's field count are destroyed, so pointers to removed fields
    // dangle. New handles take their position as index, so handle i always views field i.
    while (fields_.size() > count)
        fields_.pop_back();
    while (fields_.size() < count)
        fields_.push_back(std::unique_ptr<Field>(new Field(*this, static_cast<int>(fields_.size()))));
    RecordTable& t = table();
    // This keeps the invariant that there is one column per field and each column has exactly
    // `rows` entries.
    t.columns.resize(count);
    for (auto& column : t.columns)
        column.resize(static_cast<std::size_t>(t.rows));
}

void Recordset::Append() {
    RecordTable& t = table();
    // Each column grows by one default entry before rows is incremented, so the new last row
    // exists in every column.
    for (auto& column : t.columns)
        column.emplace_back();
    ++t.rows;
    appending_ = true;
}

void Recordset::Reserve(int records) {
    RecordTable& t = table();
    // A negative count reserves nothing extra.
    for (auto& column : t.columns)
        column.reserve(column.size() + static_cast<std::size_t>(std::max(records, 0)));
}

void Recordset::Post() {
    appending_ = false;
}
int Recordset::RecordCount() const {
    return report_->records_->rows;
}
int Recordset::FieldCount() const {
    return static_cast<int>(fields_.size());
}

Field* Recordset::FieldAt(int index) {
    return index >= 0 && index < FieldCount() ? fields_[static_cast<std::size_t>(index)].get() : nullptr;
}

Field* Recordset::FieldByName(std::string_view name) {
    const auto& fields = def().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (equalsIgnoreCase(fields[i].name, name)) return fields_[i].get();
    return nullptr;
}

Field* Recordset::FieldByDBName(std::string_view name) {
    const auto& fields = def().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (equalsIgnoreCase(fields[i].dbName(), name)) return fields_[i].get();
    return nullptr;
}

Field* Recordset::AddField(const std::string& caption, int typeCode) {
    auto type = dataTypeFromCode(typeCode);
    // The code is checked before the definition is touched, so an unknown code leaves the fields
    // unchanged.
    if (!type) throw std::invalid_argument("unknown field type code " + std::to_string(typeCode));
    FieldDef f;
    f.name = caption;
    f.type = *type;
    def().fields.push_back(std::move(f));
    // This creates the new handle and adds an empty column sized to the current row count.
    syncFields();
    return fields_.back().get();
}

void Recordset::RemoveAllFields() {
    def().fields.clear();
    syncFields();
}

const std::string& Recordset::QuerySQL() const {
    return def().querySQL;
}
void Recordset::SetQuerySQL(std::string sql) {
    def().querySQL = std::move(sql);
}
const Variant& Recordset::value(int record, int field) const {
    return report_->records_->at(record, field);
}

// --- grid, content cells -------------------------------------------------------------------------

ContentCell& ContentCellRef::cell() const {
    // column_ counts from 0, while Cells::Item counts from 1.
    return report_->mutableDef().detailGrid->columns.at(static_cast<std::size_t>(column_)).content;
}
const std::string& ContentCellRef::FieldName() const {
    return cell().field;
}
void ContentCellRef::SetFieldName(std::string name) {
    cell().field = std::move(name);
}
const std::string& ContentCellRef::DisplayFormat() const {
    return cell().format;
}
void ContentCellRef::SetDisplayFormat(std::string format) {
    cell().format = std::move(format);
}
bool ContentCellRef::WordWrap() const {
    return cell().wordWrap;
}
void ContentCellRef::SetWordWrap(bool on) {
    cell().wordWrap = on;
}
bool ContentCellRef::CanGrow() const {
    return cell().canGrow;
}
void ContentCellRef::SetCanGrow(bool on) {
    cell().canGrow = on;
}

int ColumnContent::Cells::Count() const {
    const auto& grid = owner_->report_->Definition().detailGrid;
    // Without a detail grid there are no columns.
    return grid ? static_cast<int>(grid->columns.size()) : 0;
}

ContentCellRef* ColumnContent::Cells::Item(int index) {
    if (index < 1 || index > Count()) return nullptr;
    auto& refs = owner_->refs_;
    // Handles are created lazily and in order, so the handle at slot i always views column i. For
    // example, Item(3) on an empty list creates the handles for columns 0, 1 and 2 and returns the
    // last.
    while (static_cast<int>(refs.size()) < index)
        refs.push_back(std::unique_ptr<ContentCellRef>(
            new ContentCellRef(*owner_->report_, static_cast<int>(refs.size()))));
    return refs[static_cast<std::size_t>(index - 1)].get();
}

int DetailGrid::ColumnCount() const {
    return content_.cells_.Count();
}

// --- parameters ----------------------------------------------------------------------------------

ParameterDef& Parameter::def() const {
    return report_->mutableDef().parameters.at(static_cast<std::size_t>(index_));
}
const std::string& Parameter::Name() const {
    return def().name;
}
DataType Parameter::Type() const {
    return def().type;
}
const Variant& Parameter::Value() const {
    return def().value;
}
void Parameter::SetValue(Variant value) {
    // Coercion uses the parameter's declared type, so text like "12.5" stored into a float
    // parameter is held as a number.
    def().value = coerceToType(std::move(value), def().type);
}

// --- controls and sub-reports --------------------------------------------------------------------

Control::Control(Report& report, const report::ControlDef* def) : report_(&report), def_(def) {}
Control::~Control() = default;
const std::string& Control::Name() const {
    return def_->name;
}
ControlType Control::Type() const {
    return def_->type;
}

SubReport* Control::AsSubReport() {
    if (def_->type != ControlType::SubReport) return nullptr;
    // The SubReport is created once per control handle, so repeated calls return the same object.
    if (!sub_) sub_ = std::unique_ptr<report::SubReport>(new report::SubReport(*report_, *this));
    return sub_.get();
}

Report* SubReport::Report() {
    // An attached report takes precedence over the sub-report's own one.
    if (attached_) return attached_;
    if (!own_) {
        own_ = std::make_unique<report::Report>();
        const auto& nested = control_->def().subReport;
        // The nested definition is copied only when the own report is first created; a control
        // with no nested definition gets an empty one.
        own_->SetDefinition(nested ? **nested : ReportDefinition{});
    }
    return own_.get();
}

void SubReport::SetReport(report::Report* report) {
    // This check stops the sub-report from pointing back at its owner, which would make
    // prepareData recurse into itself.
    if (report == owner_) throw ReportError("a report cannot be its own sub-report");
    attached_ = report;
    if (report) {
        const auto& nested = control_->def().subReport;
        // SetDefinition rebuilds the attached report's handles and clears its records, so earlier
        // pointers into that report become invalid.
        report->SetDefinition(nested ? **nested : ReportDefinition{});
    }
}

// --- Report --------------------------------------------------------------------------------------

Report::Report() : def_(std::make_shared<ReportDefinition>()), records_(std::make_shared<RecordTable>()) {
    // def_ must already be set here because rebuildHandles reads it.
    rebuildHandles();
}

Report::~Report() = default;

ReportDefinition& Report::mutableDef() {
    return *def_;
}
const ReportDefinition& Report::Definition() const {
    return *def_;
}
const RecordTable& Report::Records() const {
    return *records_;
}

void Report::SetDefinition(ReportDefinition definition) {
    *def_ = std::move(definition);
    // Clearing the stored failure lets a definition set after a failed load generate again.
    loadFailure_.reset();
    rebuildHandles();
}

void Report::rebuildHandles() {
    // The records are replaced rather than cleared, so a document that shares the old table keeps
    // it.
    records_ = std::make_shared<RecordTable>();
    // Control handles point into the old sections' control lists; collectControls recreates them
    // lazily.
    controls_.clear();
    if (def_->detailGrid) {
        grid_ = std::unique_ptr<report::DetailGrid>(new report::DetailGrid(*this));
        grid_->recordset_.syncFields();
    } else {
        grid_.reset();
    }
    parameters_.clear();
    for (std::size_t i = 0; i < def_->parameters.size(); ++i)
        parameters_.push_back(std::unique_ptr<Parameter>(new Parameter(*this, static_cast<int>(i))));
}

template <typename Read> bool Report::loadDefinition(Read&& read) {
    try {
        std::vector<std::string> warnings;
        // SetDefinition only runs when `read` returns, so a TemplateError leaves the definition
        // and handles untouched.
        SetDefinition(read(&warnings));
        lastError_.clear();
        lastErrorNotATemplate_ = false;
        loadWarnings_.clear();
        for (auto& w : warnings)
            warn(loadWarnings_, std::move(w));
        return true;
    } catch (const TemplateError& e) {
        lastError_ = e.what();
        lastErrorNotATemplate_ = e.kind() == TemplateError::Kind::NotATemplate;
        // prepareData throws this text, so printing after a failed load fails instead of producing
        // an empty report.
        loadFailure_ = lastError_;
        // Only TemplateError is caught; any other exception propagates to the caller.
        return false;
    }
}

bool Report::LoadFromFile(const std::string& path) {
    return loadDefinition(
        [&](std::vector<std::string>* warnings) { return loadTemplateFile(path, warnings); });
}

bool Report::LoadFromText(std::string_view json) {
    return loadDefinition([&](std::vector<std::string>* warnings) { return readTemplate(json, warnings); });
}

bool Report::SaveToFile(const std::string& path) {
    try {
        // A failed save leaves loadFailure_ and the warnings alone.
        saveTemplateFile(path, *def_);
        lastError_.clear();
        lastErrorNotATemplate_ = false;
        return true;
    } catch (const TemplateError& e) {
        lastError_ = e.what();
        lastErrorNotATemplate_ = false;
        return false;
    }
}

std::string Report::SaveToText() const {
    return writeTemplate(*def_);
}

const std::string& Report::Title() const {
    return def_->title;
}
void Report::SetTitle(std::string title) {
    def_->title = std::move(title);
}
const std::string& Report::ConnectionString() const {
    return def_->connectionString;
}
void Report::SetConnectionString(std::string text) {
    def_->connectionString = std::move(text);
}

const std::string& Report::QuerySQL() const {
    // The function-static empty string lets a reference be returned when there is no grid.
    static const std::string none;
    return def_->detailGrid ? def_->detailGrid->recordset.querySQL : none;
}

void Report::SetQuerySQL(std::string sql) {
    // Without a detail grid the text is dropped.
    if (def_->detailGrid) def_->detailGrid->recordset.querySQL = std::move(sql);
}

DetailGrid* Report::DetailGrid() {
    return grid_.get();
}
Field* Report::FieldByDBName(std::string_view name) {
    return grid_ ? grid_->recordset_.FieldByDBName(name) : nullptr;
}
Field* Report::FieldByName(std::string_view name) {
    return grid_ ? grid_->recordset_.FieldByName(name) : nullptr;
}

Parameter* Report::ParameterByName(std::string_view name) {
    for (std::size_t i = 0; i < def_->parameters.size(); ++i)
        if (equalsIgnoreCase(def_->parameters[i].name, name)) return parameters_[i].get();
    return nullptr;
}

int Report::ParameterCount() const {
    return static_cast<int>(parameters_.size());
}

Parameter* Report::ParameterAt(int index) {
    return index >= 0 && index < ParameterCount() ? parameters_[static_cast<std::size_t>(index)].get()
                                                  : nullptr;
}

void Report::RemoveAllParameters() {
    // Both lists are cleared together so that parameter handle i keeps viewing definition entry i.
    def_->parameters.clear();
    parameters_.clear();
}

Parameter* Report::AddParameter(const std::string& name, int typeCode) {
    auto type = dataTypeFromCode(typeCode);
    if (!type) throw std::invalid_argument("unknown parameter type code " + std::to_string(typeCode));
    ParameterDef p;
    p.name = name;
    p.type = *type;
    def_->parameters.push_back(std::move(p));
    // The new handle's index equals its definition position because both lists grow together.
    parameters_.push_back(
        std::unique_ptr<Parameter>(new Parameter(*this, static_cast<int>(parameters_.size()))));
    return parameters_.back().get();
}

void Report::collectControls(std::vector<report::Control*>& out) {
    // Handles are built once and then cached until rebuildHandles clears them. They hold pointers
    // into the sections' control vectors.
    if (controls_.empty()) {
        for (auto* section :
             {&def_->reportHeader, &def_->pageHeader, &def_->pageFooter, &def_->reportFooter}) {
            if (!*section) continue;
            for (const auto& c : (*section)->controls)
                controls_.push_back(std::unique_ptr<report::Control>(new report::Control(*this, &c)));
        }
    }
    for (auto& c : controls_)
        out.push_back(c.get());
}

Control* Report::ControlByName(std::string_view name) {
    std::vector<report::Control*> all;
    collectControls(all);
    for (auto* c : all)
        if (equalsIgnoreCase(c->Name(), name)) return c;
    return nullptr;
}

void Report::warn(std::vector<std::string>& list, std::string text) {
    // The callback runs before the text is stored; if OnWarning throws, the warning is not kept.
    if (OnWarning) OnWarning(text);
    list.push_back(std::move(text));
}

std::vector<std::string> Report::Warnings() const {
    // Load warnings come first, then generation warnings.
    std::vector<std::string> all = loadWarnings_;
    all.insert(all.end(), generationWarnings_.begin(), generationWarnings_.end());
    return all;
}

std::shared_ptr<const ReportData> Report::prepareData(int depth) {
    if (depth > kMaxSubReportDepth)
        throw ReportError("sub-reports are nested more than " + std::to_string(kMaxSubReportDepth) + " deep");
    // The handler runs before the load-failure check, so a template loaded by the handler decides
    // whether generation may proceed.
    if (OnInitialize) OnInitialize();
    if (loadFailure_) throw ReportError(*loadFailure_);
    // Each generation starts from an empty recordset; the fetch-record event fills it.
    records_ = std::make_shared<RecordTable>();
    if (grid_) {
        grid_->recordset_.appending_ = false;
        // syncFields resets the new table to one empty column per field and zero rows before the
        // fetch event appends.
        grid_->recordset_.syncFields();
    }
    if (OnFetchRecord) OnFetchRecord();

    auto data = std::make_shared<ReportData>();
    // The definition is copied so that later edits to this report do not change the document being
    // laid out.
    data->def = std::make_shared<const ReportDefinition>(*def_);
    data->records = records_;
    std::vector<const report::ControlDef*> live, snapshot;
    collectSubReportControls(*def_, live);
    // Both lists come from identical definition content, so the same index names the same control
    // in the live definition and in its copy.
    collectSubReportControls(*data->def, snapshot);
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (auto& handle : controls_) {
            // Only controls whose SubReport was created through AsSubReport contribute sub-report
            // data; the rest get no entry.
            if (handle->def_ != live[i] || !handle->sub_) continue;
            report::Report* source = handle->sub_->Report();
            data->subReports.emplace_back(snapshot[i], source->prepareData(depth + 1));
        }
    }
    return data;
}

std::unique_ptr<LayoutJob> Report::StartGeneration(std::shared_ptr<const TextMeasurer> measurer,
                                                   const LayoutOptions& options) {
    // prepareData runs outside the try, so ReportError and handler exceptions from it pass through
    // unconverted.
    auto data = prepareData(0);
    try {
        auto job = std::make_unique<LayoutJob>(std::move(data), std::move(measurer), options);
        // Warnings are cleared only once the job exists, so a failed start keeps the previous
        // generation's warnings.
        generationWarnings_.clear();
        for (const auto& w : job->document()->warnings())
            warn(generationWarnings_, w);
        return job;
    } catch (const ReportError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw ReportError(e.what());
    }
}

std::shared_ptr<const Document> Report::Generate(std::shared_ptr<const TextMeasurer> measurer,
                                                 const LayoutOptions& options) {
    auto job = StartGeneration(std::move(measurer), options);
    try {
        job->runToEnd();
        FinishGeneration(*job);
    } catch (const ReportError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw ReportError(e.what());
    }
    return job->document();
}

void Report::FinishGeneration(const LayoutJob& job) {
    // Those found when the layout started are in already; the rest come after them.
    const auto& found = job.document()->warnings();
    // Only warnings beyond those already recorded are added, which also makes a second call add
    // nothing. For example, with 2 warnings recorded at start and 5 at the end, entries 2 to 4 are
    // added.
    for (std::size_t i = generationWarnings_.size(); i < found.size(); ++i)
        warn(generationWarnings_, found[i]);
}

ExportOption* Report::PrepareExport(ExportType type) {
    // A new call replaces the previous options, so pointers returned earlier dangle.
    export_ = std::unique_ptr<ExportOption>(new ExportOption(type));
    return export_.get();
}

void Report::UnprepareExport() {
    export_.reset();
}

} // namespace vx::report
