#include "designer/field_catalogue.h"

#include "core/messages.h"
#include "net/reply.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/ascii.h"
#include "platform/interaction.h"
#include "print/print_fields.h"
#include "report/designer/field_palette.h"
#include "report/report.h"

namespace vx::designer {

namespace {

constexpr int kParameterType = 1;
constexpr char kBooleanFormat[] = "是:否";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string floatFormat(std::string_view lowerName) {
    std::string format;
    if (contains(lowerName, "qty") || contains(lowerName, "quantity") || contains(lowerName, "price"))
        format = "#0.########";
    if (contains(lowerName, "amt") || contains(lowerName, "amount")) format = "#0.00";
    return format;
}

void addField(report::Recordset& recordset, const TplField& row) {
    const std::string name = platform::asciiLower(row.fieldenname);
    const auto kind = ReportFieldKindFor(print::FieldTypeFromName(SpecTypeName(row.fieldspecs)), name);
    if (!kind) return;
    report::Field* field = recordset.AddField(row.userdefname, kind->typeCode);
    if (!kind->format.empty()) field->SetDisplayFormat(kind->format);
    field->SetDBFieldName(name); // what FieldByDBName finds in the print job
}

} // namespace

void ReadTplFields(pugi::xml_node data, std::vector<TplField>& rows) {
    const pugi::xml_node list = data.child("list");
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element) continue;
        const std::string billtype = OptionalReplyText(row, "billtype").value_or("4");
        TplField field{ReplyText(row, "fieldenname"), ReplyText(row, "userdefname"), ""};
        if (billtype != "4") {
            field.fieldenname = "m_" + field.fieldenname;
            field.userdefname = "M" + field.userdefname;
        }
        field.fieldspecs = ReplyText(row, "fieldspecs");
        rows.push_back(std::move(field));
    }
}

std::string_view SpecTypeName(std::string_view fieldspecs) {
    const size_t bar = fieldspecs.find('|');
    return bar == std::string_view::npos ? std::string_view{} : fieldspecs.substr(0, bar);
}

std::optional<ReportFieldKind> ReportFieldKindFor(platform::FieldType kind, std::string_view lowerName) {
    using platform::FieldType;
    switch (kind) {
    case FieldType::String:
        return ReportFieldKind{1, ""};
    case FieldType::Integer:
        // Flags the service keeps as numbers.
        if (lowerName == "ispresent" || lowerName == "closed") return ReportFieldKind{5, kBooleanFormat};
        return ReportFieldKind{2, ""};
    case FieldType::Boolean:
        return ReportFieldKind{5, kBooleanFormat};
    case FieldType::Float:
        return ReportFieldKind{3, floatFormat(lowerName)};
    case FieldType::Date:
        return ReportFieldKind{6, "yyyy/MM/dd"};
    case FieldType::DateTime:
        return ReportFieldKind{6, "yyyy/MM/dd HH:mm:ss"};
    }
    return std::nullopt;
}

void RebuildReportFields(report::Report& report, const std::vector<TplField>& rows) {
    report.RemoveAllParameters();
    for (const char* name : kHeaderParameters)
        report.AddParameter(name, kParameterType);
    report::DetailGrid* grid = report.DetailGrid();
    if (!grid) return;
    report::Recordset& recordset = grid->Recordset();
    recordset.SetQuerySQL("");
    recordset.RemoveAllFields();
    for (const TplField& row : rows)
        addField(recordset, row);
    auto& cells = grid->ColumnContent().ContentCells();
    for (int i = 1; i <= cells.Count(); ++i) {
        cells.Item(i)->SetWordWrap(true);
        cells.Item(i)->SetCanGrow(true);
    }
}

std::vector<report::KnownField> KnownFieldsOf(const std::vector<TplField>& rows) {
    std::vector<report::KnownField> known;
    for (const TplField& row : rows) {
        const std::string name = platform::asciiLower(row.fieldenname);
        const auto kind = ReportFieldKindFor(print::FieldTypeFromName(SpecTypeName(row.fieldspecs)), name);
        if (!kind) continue;
        report::KnownField field;
        field.name = row.userdefname;
        field.dbField = name;
        field.header = name.starts_with("m_");
        // ReadTplFields put an "M" before a header field's own name.
        field.title =
            field.header && row.userdefname.starts_with('M') ? row.userdefname.substr(1) : row.userdefname;
        field.type = report::dataTypeFromCode(kind->typeCode).value_or(report::DataType::Text);
        field.format = kind->format;
        known.push_back(std::move(field));
    }
    return known;
}

std::vector<TplField> FetchFieldCatalogue(const Session& session) {
    std::vector<TplField> rows;
    ActionReply fetched = FetchServerReply(session, GetTplFieldRequest(session));
    if (fetched.status != ActionStatus::Ok) return rows;
    try {
        pugi::xml_document reply;
        const ResponseEnvelope envelope = LoadEnvelopeInPlace(reply, std::move(fetched.text));
        if (envelope.errnum != -1 && envelope.data) ReadTplFields(envelope.data, rows);
    } catch (const ReplyError&) {
        // What was read before the fault is kept: a palette with fewer fields still helps.
    }
    return rows;
}

std::vector<TplField> SampleDocumentFields(pugi::xml_node document) {
    std::vector<TplField> rows;
    auto add = [&](const char* list, const char* namePrefix, const char* titlePrefix) {
        for (pugi::xml_node field : document.child(list).children()) {
            if (field.type() != pugi::node_element) continue;
            const std::string title = field.attribute("title").as_string(field.name());
            rows.push_back(
                {namePrefix + std::string(field.name()), titlePrefix + title, field.child_value()});
        }
    };
    add("master_field", "m_", "M");
    add("detail1_field", "", "");
    return rows;
}

void ApplyFieldCatalogue(const Session& session, report::Report& report, pugi::xml_document& reply) {
    if (MsgYesNo("是否需要重新生成记录集？", "询问") != platform::IdYes) return;
    std::vector<TplField> cdsTplField;
    ActionResult result;
    {
        platform::BusyCursor busy; // the window waits for the catalogue before it opens
        result = RunServerAction(session, GetTplFieldRequest(session), reply);
    }
    std::string failure;
    switch (result.status) {
    case ActionStatus::Ok:
        try {
            ReadTplFields(result.data, cdsTplField);
        } catch (const ReplyError& e) {
            failure = e.what();
        }
        break;
    case ActionStatus::EmptyReply:
    case ActionStatus::BadReply:
        failure = result.failure;
        break;
    case ActionStatus::BadAddress:
    case ActionStatus::InitFailed:
    case ActionStatus::ConnectionFailed:
    case ActionStatus::Rejected:
        // Already shown. No catalogue is not an empty one: the template keeps its fields.
        return;
    }
    if (!failure.empty()) MsgError("获取模板参数字段出错！\r\n" + failure, platform::kErrorTitle);
    RebuildReportFields(report, cdsTplField);
}

} // namespace vx::designer
