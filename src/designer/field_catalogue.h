#pragma once
// The field catalogue of a document type applied to a template: the five print header parameters
// and one detail-grid field per catalogue entry, named as the print job fills them.
#include "core/session.h"
#include "platform/dataset.h"

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {
class Report;
struct KnownField;
} // namespace vx::report

namespace vx::designer {

// One catalogue entry as the designer keeps it; header (master) fields already carry their
// "m_" / "M" prefixes.
struct TplField {
    std::string fieldenname;
    std::string userdefname;
    std::string fieldspecs;
};

// The parameters every template gets, in this order.
inline constexpr const char* kHeaderParameters[] = {"报表名称", "帐套", "打印人", "打印日期", "编制单位"};

// Appends the rows of the reply's xml_data/list to `rows` in order. Throws ReplyError at a row that
// lacks an element or does not decode, leaving the rows before it in `rows`.
void ReadTplFields(pugi::xml_node data, std::vector<TplField>& rows);

// The type name in a catalogue row's fieldspecs text ("type|size"): the text before its first "|"; empty
// without one.
std::string_view SpecTypeName(std::string_view fieldspecs);

// Report field type code (AddField) and display format of a catalogue field.
struct ReportFieldKind {
    int typeCode = 1;
    std::string format;
    friend bool operator==(const ReportFieldKind&, const ReportFieldKind&) = default;
};
// By the dataset type of its type name and its lower-cased name; nullopt: no field is made.
std::optional<ReportFieldKind> ReportFieldKindFor(platform::FieldType kind, std::string_view lowerName);

// Replaces the report's parameters with the header parameters and its detail grid's fields with
// `rows` (each content cell then wraps and grows). A report without a detail grid gets the
// parameters only.
void RebuildReportFields(report::Report& report, const std::vector<TplField>& rows);

// The whole step: asks whether to rebuild, fetches the catalogue of the session's document type
// (GetTplField) and rebuilds the report from it. Failures are shown; the report stays as it was unless
// rows were read or the reply was unreadable (then it is rebuilt from the rows read). `reply`
// receives the reply.
void ApplyFieldCatalogue(const Session& session, report::Report& report, pugi::xml_document& reply);

// The catalogue rows as the designer's known fields, named, typed and formatted as
// RebuildReportFields declares them, titled without the header prefix; rows of a type no field is
// made of are left out.
std::vector<report::KnownField> KnownFieldsOf(const std::vector<TplField>& rows);

// The catalogue of the session's document type for the designer's fields panel, without a
// question and without a box for a service that has none (empty then); a connection failure is
// shown as every request's is.
std::vector<TplField> FetchFieldCatalogue(const Session& session);

// A sample document's fields (root <document>, samples/documents/) as the catalogue lists them:
// its header fields, then its first detail list's.
std::vector<TplField> SampleDocumentFields(pugi::xml_node document);

} // namespace vx::designer
