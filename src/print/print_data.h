#pragma once
// The print job's data: the seven PrintDataSets, and the operations that define them from the
// field lists of the print-data reply, fill them from its row lists and merge them for the report.
#include "platform/dataset.h"
#include "platform/xml_reader.h"

#include <cstdint>
#include <string>

namespace vx::print {

// The field list that CreatePrintFields defines.
enum class PrintList { Master, Detail1, Detail2, Detail3, Approved };

// What one defining or filling step leaves for the user: the field it ended on (m_asCurField) and,
// when it failed, its message (and the log line of the value that failed). The steps themselves
// show nothing, so that a reply read in its own order can show the outcomes in the fixed order.
struct StepReport {
    std::string curField;      // m_asCurField afterwards
    bool setsCurField = false; // false: m_asCurField keeps its value
    std::string message;       // empty: the step succeeded
    std::string logTitle;      // with logLine: written to the log before the message is shown
    std::string logLine;
    bool failed() const { return !message.empty(); }
};

// Halves away from zero: x > 0 gives floor(x + 0.5), otherwise ceil(x - 0.5).
double RoundHalfAway(double x);

// What the seven datasets may hold together, so that a reply cannot ask for more memory than the
// machine has (a few MB of empty rows under many fields would otherwise take GBs). A real document
// stays far below the defaults.
struct PrintDataLimits {
    static constexpr std::uint64_t kDefaultCells = 30'000'000; // about 270 MB of values
    static constexpr std::uint64_t kDefaultTextMiB = 512;
    std::uint64_t cells = kDefaultCells;
    std::uint64_t textBytes = kDefaultTextMiB << 20;
};

class PrintData {
  public:
    PrintData() { SetLimits({}); }
    PrintData(const PrintData&) = delete;
    PrintData& operator=(const PrintData&) = delete;

    platform::DataSet MasterSet;     // header rows; fields "m_" + payload name
    platform::DataSet Detail1Set;    // detail rows of the main grid, released once merged
    platform::DataSet Detail2Set;    // sub-report SubReport2
    platform::DataSet Detail3Set;    // sub-report SubReport3
    platform::DataSet ApprovedSet;   // sub-report SubRptApproved
    platform::DataSet MergedSet;     // the main grid: Detail1Set's fields, then the "m_" fields
    platform::DataSet MasterCopySet; // MasterSet's structure only, the source of MergedSet's "m_" fields

    // The field being created, filled or copied; the failure messages quote it.
    std::string m_asCurField;

    // The print header values the reply fills: the document's key field, which the merge matches
    // on, and the texts of the report's five parameters (the last two on service line "10" only).
    std::string m_asKeyField = "billid";
    std::string m_asCompanyname;
    std::string m_asPrintor;
    std::string m_asPrintdate;
    std::string m_asReportname;
    std::string m_asAccsetname;

    platform::DataSet& dataSetFor(PrintList list);

    // These three show their own failure message (MsgError, "错误") and ask the application to
    // terminate; the caller goes on with its next steps. The two readers start inside the list
    // element and are read to its end tag; a text that is not well-formed throws XmlError.

    // Defines the list's dataset from a field list (children "name" with text "type|size") and
    // creates it open and empty; on failure it stays closed.
    void CreatePrintFields(platform::XmlReader& fieldList, PrintList list);
    // Appends the rows of a row list to an open dataset (a closed one is skipped). `label` names the
    // list in messages and the log ("Master", "Detail", ...); `master` selects the "m_" names.
    void FillPrintData(platform::XmlReader& rowList, platform::DataSet& dataSet, const std::string& label,
                       bool master);

    // The same two steps, leaving the outcome to Show.
    StepReport DefineFields(platform::XmlReader& fieldList, PrintList list);
    StepReport FillRows(platform::XmlReader& rowList, platform::DataSet& dataSet, const std::string& label,
                        bool master);
    // Takes a step's outcome: m_asCurField, and for a failure the log line, the message and the
    // request to terminate.
    void Show(const StepReport& report);
    // Back to the state before anything was defined: every dataset closed without fields.
    void Reset();
    // MergedSet without rows, its fields kept: for when the report has taken its copy (the other
    // datasets are a document's few).
    void ReleaseMergedRows();
    // Resets, then bounds the seven datasets together; a step that would pass a limit fails with
    // a message that names its list and the system.ini setting.
    void SetLimits(const PrintDataLimits& limits);
    // append: each source row becomes a new target row. Otherwise each target row takes the values
    // of the first source row whose "m_" + key field equals its key field (m_asKeyField).
    // SourceRows::Released (appending only): the source's rows move into the target where they
    // can, and the source is left without rows, so that a long document is never held twice.
    enum class SourceRows { Kept, Released };
    void MergePrintData(platform::DataSet& source, platform::DataSet& target, bool append,
                        SourceRows sourceRows = SourceRows::Kept);

    // Document type "2057", m_asBillID the session's comma-separated list: for each bill, "m_shouldamt"
    // and "m_lcshouldamt" of its merged rows become the sums of its detail rows' "expenseamt" and
    // "lcexpenseamt" less the header's "m_appamt" and "m_lcappamt", in single precision, positive
    // results rounded to cents. Throws platform::DataSetError when a field it needs is missing.
    void ComputeShouldAmounts(const std::string& m_asBillID);
};

} // namespace vx::print
