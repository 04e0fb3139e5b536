#include "print/print_data_load.h"

#include "core/log.h"
#include "core/messages.h"
#include "core/session.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/interaction.h"
#include "print/print_data_text.h"
#include "print/print_fields.h"

namespace vx::print {

namespace {

// A field list counts only when it has at least one field element.
pugi::xml_node fieldList(pugi::xml_node data, const char* name) {
    pugi::xml_node list = data.child(name);
    for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return list;
    return {};
}

std::string headerText(pugi::xml_node data, const char* name) {
    pugi::xml_node node = data.child(name);
    if (!node) throw PrintDataError(std::string("The print data have no <") + name + "> element");
    std::string text;
    DecodePayloadText(node.child_value(), text);
    return text;
}

} // namespace

void ReadPrintPayload(pugi::xml_node data, PrintData& p) {
    if (auto list = fieldList(data, "master_field")) {
        p.CreatePrintFields(list, PrintList::Master);
        CopyDataSetStructure(p.MasterSet, p.MasterCopySet);
    }
    if (auto list = fieldList(data, "detail1_field")) {
        p.CreatePrintFields(list, PrintList::Detail1);
        CopyDataSetStructure(p.Detail1Set, p.MergedSet);
    }
    // The merged rows carry the detail fields followed by the header's "m_" fields.
    CopyDataSetStructure(p.MasterCopySet, p.MergedSet);
    if (auto list = fieldList(data, "detail2_field")) p.CreatePrintFields(list, PrintList::Detail2);
    if (auto list = fieldList(data, "detail3_field")) p.CreatePrintFields(list, PrintList::Detail3);
    if (auto list = fieldList(data, "approved_field")) p.CreatePrintFields(list, PrintList::Approved);

    m_asKeyField = headerText(data, "keyfield");
    m_asCompanyname = headerText(data, "companyname");
    m_asPrintor = headerText(data, "printor");
    m_asPrintdate = headerText(data, "printdate");
    if (m_asIsA4 == "10") {
        m_asReportname = headerText(data, "reportname");
        m_asAccsetname = headerText(data, "accsetname");
    }

    struct RowList {
        const char* element;
        platform::DataSet& dataSet;
        const char* label;
    };
    const RowList rowLists[] = {
        {"master_data", p.MasterSet, "Master"},       {"detail1_data", p.Detail1Set, "Detail"},
        {"detail2_data", p.Detail2Set, "Detail2"},    {"detail3_data", p.Detail3Set, "Detail3"},
        {"approved_data", p.ApprovedSet, "Approval"},
    };
    for (const RowList& list : rowLists)
        if (pugi::xml_node rows = data.child(list.element))
            p.FillPrintData(rows, list.dataSet, list.label, &list.dataSet == &p.MasterSet);

    if (p.Detail1Set.active() && p.Detail1Set.recordCount() > 0)
        p.MergePrintData(p.Detail1Set, p.MergedSet, true);
    if (p.MasterSet.active() && p.MasterSet.recordCount() > 0)
        p.MergePrintData(p.MasterSet, p.MergedSet, p.MergedSet.recordCount() == 0);
    if (m_asModeID == "2057" && p.Detail1Set.active() && p.Detail1Set.recordCount() > 0)
        p.ComputeShouldAmounts();
}

bool LoadPrintData(PrintData& printData, pugi::xml_document& reply) {
    WriteLog("获取打印数据    Begin. ", "数据");
    std::string failure;
    {
        platform::BusyCursor busy;
        ActionResult result = RunServerAction(GetPrintDataRequest(), reply);
        // Init, connection and server-side failures have been shown; they end without "End.".
        if (result.reported()) return false;
        try {
            if (!result.ok()) throw PrintDataError(result.failure);
            if (!result.data) throw PrintDataError("The reply has no <xml_data> element");
            ReadPrintPayload(result.data, printData);
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "an error without a message";
        }
    }
    // Shown with the normal cursor back.
    if (!failure.empty()) MsgError("Failed to get print data！\r\n" + failure, "错误");
    WriteLog("获取打印数据    End. ", "数据");
    return failure.empty();
}

} // namespace vx::print
