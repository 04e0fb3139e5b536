#pragma once
// Public API of the report kit.
// The report object the program drives. A template file gives its definition (LoadFromFile); while
// the report generates, the initialise event may load the template and the fetch-record event
// feeds the detail grid's recordset (Append, FieldByDBName(..)->SetValue, Post), sets parameters and
// attaches other report objects to sub-report controls. Generation then lays the report out into
// pages (layout.h) that print, preview and export paint alike.
//
// The names in PascalCase are the operations the program calls; pointers returned by lookups stay
// valid until the report's definition is replaced (LoadFromFile, SetDefinition) or, for fields and
// parameters, until they are removed.
//
// Print, PrintPreview and the exports are in vx_report (Qt); everything else is in vx_report_core.
#include "platform/variant.h"
#include "report/layout/layout.h"
#include "report/model/report_error.h"
#include "report/model/template_model.h"
#include "report/output/export_options.h"
#include "report/output/print_options.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

class Report;
class Recordset;
class Control;
struct RecordTable;

class Field {
  public:
    const std::string& Name() const;
    void SetName(std::string name);
    // The name FieldByDBName finds (the field's name when none was set).
    const std::string& DBFieldName() const;
    void SetDBFieldName(std::string name);
    DataType Type() const;
    const std::string& DisplayFormat() const;
    void SetDisplayFormat(std::string format);
    // Value of the record that Append began. A null stays null; text is converted to the field's
    // type when it reads as one ("12.5" into a float field, "2026-01-05" into a date-time field;
    // empty text into a non-text field gives null); other values are kept as given.
    void SetValue(platform::Variant value);
    const platform::Variant& Value() const;

  private:
    friend class Recordset;
    Field(Recordset& owner, int index) : owner_(&owner), index_(index) {}
    FieldDef& def() const;
    Recordset* owner_;
    int index_;
};

class Recordset {
  public:
    // Begins a new record with every field null; SetValue then fills it.
    void Append();
    // Completes the record Append began.
    void Post();
    int RecordCount() const;
    // Makes room for `records` more records, so that a known count is appended without regrowing.
    void Reserve(int records);

    int FieldCount() const;
    Field* FieldAt(int index); // from 0
    Field* FieldByName(std::string_view name);
    Field* FieldByDBName(std::string_view name);
    // Designer: a new field named `caption` with a type code (1 text, 2 integer, 3 float,
    // 5 boolean, 6 date-time); throws std::invalid_argument for any other code.
    Field* AddField(const std::string& caption, int typeCode);
    void RemoveAllFields();

    const std::string& QuerySQL() const;
    void SetQuerySQL(std::string sql);

    // A record's value; null outside the records.
    const platform::Variant& value(int record, int field) const;

  private:
    friend class Report;
    friend class Field;
    friend class DetailGrid;
    explicit Recordset(Report& report) : report_(&report) {}
    RecordsetDef& def();
    const RecordsetDef& def() const;
    RecordTable& table(); // the report's records, copied first when a generated document shares them
    void syncFields();
    Report* report_;
    std::vector<std::unique_ptr<Field>> fields_;
    bool appending_ = false;
};

// A column's content cell: which field it shows and how. WordWrap and CanGrow are the two
// settings a designer's field catalogue switches on for every cell.
class ContentCellRef {
  public:
    const std::string& FieldName() const;
    void SetFieldName(std::string name);
    const std::string& DisplayFormat() const;
    void SetDisplayFormat(std::string format);
    bool WordWrap() const;
    void SetWordWrap(bool on);
    // The row grows to show every wrapped line of this cell.
    bool CanGrow() const;
    void SetCanGrow(bool on);

  private:
    friend class ColumnContent;
    ContentCellRef(Report& report, int column) : report_(&report), column_(column) {}
    ContentCell& cell() const;
    Report* report_;
    int column_;
};

// The content row of the detail grid: one content cell a column, numbered from 1.
class ColumnContent {
  public:
    class Cells {
      public:
        int Count() const;
        ContentCellRef* Item(int index); // 1 .. Count(); nullptr outside
      private:
        friend class ColumnContent;
        explicit Cells(ColumnContent& owner) : owner_(&owner) {}
        ColumnContent* owner_;
    };
    Cells& ContentCells() { return cells_; }

  private:
    friend class DetailGrid;
    friend class Cells;
    explicit ColumnContent(Report& report) : report_(&report), cells_(*this) {}
    Report* report_;
    Cells cells_;
    std::vector<std::unique_ptr<ContentCellRef>> refs_;
};

class DetailGrid {
  public:
    report::Recordset& Recordset() { return recordset_; }
    report::ColumnContent& ColumnContent() { return content_; }
    int ColumnCount() const;

  private:
    friend class Report;
    explicit DetailGrid(Report& report) : recordset_(report), content_(report) {}
    report::Recordset recordset_;
    report::ColumnContent content_;
};

class Parameter {
  public:
    const std::string& Name() const;
    DataType Type() const;
    const platform::Variant& Value() const;
    // Text into a non-text parameter is converted as for fields.
    void SetValue(platform::Variant value);

  private:
    friend class Report;
    Parameter(Report& report, int index) : report_(&report), index_(index) {}
    ParameterDef& def() const;
    Report* report_;
    int index_;
};

class SubReport {
  public:
    // The report object that feeds the sub-report: its own one until SetReport attaches another.
    report::Report* Report();
    // Attaches `report` (owned by the caller, which keeps it alive while this report generates):
    // it takes the sub-report's definition from the template, and its initialise and fetch-record
    // events fill the sub-report on each generation. nullptr returns to the sub-report's own object.
    void SetReport(report::Report* report);

  private:
    friend class Control;
    friend class Report;
    SubReport(report::Report& owner, Control& control) : owner_(&owner), control_(&control) {}
    report::Report* owner_;
    Control* control_;
    report::Report* attached_ = nullptr;
    std::unique_ptr<report::Report> own_;
};

class Control {
  public:
    const std::string& Name() const;
    ControlType Type() const;
    // The sub-report behind a sub-report control; nullptr for other controls.
    report::SubReport* AsSubReport();
    ~Control();

  private:
    friend class Report;
    friend class SubReport;
    Control(Report& report, const report::ControlDef* def);
    const report::ControlDef& def() const { return *def_; }
    report::Report* report_;
    const report::ControlDef* def_;
    std::unique_ptr<report::SubReport> sub_;
};

class Report {
  public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Replaces the definition with the template file's. On failure the definition stays, false
    // is returned, LastError() says why, and the next generation fails with that text (a print
    // must not silently come out empty).
    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path);
    bool LoadFromText(std::string_view json);
    std::string SaveToText() const;
    const std::string& LastError() const { return lastError_; }
    // Whether the last failed load met a file that is no template of this format at all.
    bool LastErrorNotATemplate() const { return lastErrorNotATemplate_; }
    // Warnings of the last load (a key that looks mistyped) and the last generation (what prints
    // cut off); the report still prints. Each also goes to OnWarning as it arises (the log).
    std::vector<std::string> Warnings() const;
    std::function<void(const std::string&)> OnWarning;

    const std::string& Title() const;
    void SetTitle(std::string title);
    const std::string& ConnectionString() const;
    void SetConnectionString(std::string text);
    // The detail grid recordset's query text; kept, never run.
    const std::string& QuerySQL() const;
    void SetQuerySQL(std::string sql);

    // nullptr when the definition has no detail grid.
    report::DetailGrid* DetailGrid();
    // Field of the detail grid's recordset by database field name (ASCII case ignored), or nullptr.
    report::Field* FieldByDBName(std::string_view name);
    report::Field* FieldByName(std::string_view name);
    report::Parameter* ParameterByName(std::string_view name);
    int ParameterCount() const;
    report::Parameter* ParameterAt(int index); // from 0
    void RemoveAllParameters();
    // Designer: a new parameter with a type code as for AddField; throws std::invalid_argument.
    report::Parameter* AddParameter(const std::string& name, int typeCode);
    // A control of the report's own sections by name (ASCII case ignored), or nullptr.
    report::Control* ControlByName(std::string_view name);

    // Raised at the start of each generation, then (after the records were cleared) the
    // fetch-record event. Exceptions thrown by handlers end the generation and reach the caller.
    std::function<void()> OnInitialize;
    std::function<void()> OnFetchRecord;

    // Runs the events (this report's, then its sub-reports') and starts laying out. Pages become
    // available as the job steps; Generate() runs it to the end.
    std::unique_ptr<LayoutJob> StartGeneration(std::shared_ptr<const TextMeasurer> measurer,
                                               const LayoutOptions& options = {});
    std::shared_ptr<const Document> Generate(std::shared_ptr<const TextMeasurer> measurer,
                                             const LayoutOptions& options = {});
    // After a started generation has run to its end: what only laying out the rows finds (fixed
    // rows whose text was cut, pages too short for them) joins Warnings() and goes to OnWarning.
    void FinishGeneration(const LayoutJob& job);

    // Exports (report_output.h runs them): prepare, adjust the options, Export, then UnprepareExport.
    ExportOption* PrepareExport(ExportType type);
    // The export prepared last; nullptr when none is.
    const ExportOption* PreparedExport() const { return export_.get(); }
    void UnprepareExport();

    // Definition access for the designer, the viewer and tests.
    const ReportDefinition& Definition() const;
    void SetDefinition(ReportDefinition definition);
    // The records of the detail grid's recordset.
    const RecordTable& Records() const;

  private:
    friend class Field;
    friend class Recordset;
    friend class ContentCellRef;
    friend class ColumnContent;
    friend class DetailGrid;
    friend class Parameter;
    friend class SubReport;
    friend class Control;

    ReportDefinition& mutableDef();
    // Takes the definition `read` gives; false, with LastError, when it throws TemplateError.
    template <typename Read> bool loadDefinition(Read&& read);
    void rebuildHandles();
    void warn(std::vector<std::string>& list, std::string text);
    void collectControls(std::vector<report::Control*>& out);
    // Fires the events and returns a snapshot of definition and data for layout.
    std::shared_ptr<const ReportData> prepareData(int depth);

    std::shared_ptr<ReportDefinition> def_;
    std::shared_ptr<RecordTable> records_;
    std::string lastError_;
    bool lastErrorNotATemplate_ = false;
    std::vector<std::string> loadWarnings_, generationWarnings_;
    std::optional<std::string> loadFailure_;
    std::unique_ptr<report::DetailGrid> grid_;
    std::vector<std::unique_ptr<report::Parameter>> parameters_;
    std::vector<std::unique_ptr<report::Control>> controls_;
    std::unique_ptr<ExportOption> export_;
};

} // namespace vx::report
