/*
 * Turns the list element of a reply into rows of a DataSet with four string fields, and reads
 * those rows back for the commands and for the batch listing. DefineTemplateFields must run first,
 * because every reader looks fields up by name. kFieldNames holds the same four names in the
 * defined order, and AppendTemplateRows and TemplateListing walk it by index. Menu kind falls back
 * to 1 in two places: when a reply row has no menukind, and when a stored field is null or empty.
 */
#include "templates/template_rows.h"

#include "core/secret_key.h"
#include "net/reply.h"
#include "platform/control_escape.h"
#include "platform/convert.h"

namespace vx::templates {

using platform::DataSet;
using platform::FieldType;

namespace {
// The order matches DefineTemplateFields, so entry i is also column i of the TemplateListing line.
constexpr const char* kFieldNames[] = {"printid", "menukind", "modid", "printname"};

int menukindOf(const DataSet& dataSet) {
    const platform::Field& field = dataSet.fieldByName("menukind");
    // Null or empty text gives the same 1 that AppendTemplateRows stores for a row without
    // menukind. Any other text goes through strToInt, so a non-integer such as "abc" makes that
    // call fail.
    if (field.isNull() || field.asString().empty()) return 1;
    return platform::strToInt(field.asString());
}
} // namespace

void DefineTemplateFields(DataSet& dataSet) {
    dataSet.addFieldDef("printid", FieldType::String, 32);
    dataSet.addFieldDef("menukind", FieldType::String, 32);
    dataSet.addFieldDef("modid", FieldType::String, 32);
    dataSet.addFieldDef("printname", FieldType::String, 255);
}

void AppendTemplateRows(DataSet& dataSet, pugi::xml_node data) {
    for (pugi::xml_node row : data.child("list").children()) {
        if (row.type() != pugi::node_element) continue;
        // Decode the whole row first, so that a bad value leaves no half row behind.
        std::string values[4];
        values[0] = ReplyText(row, "printid");
        values[1] = OptionalReplyText(row, "menukind").value_or("1");
        values[2] = ReplyText(row, "modid");
        values[3] = ReplyText(row, "printname");
        // A record is opened only after all four ReplyText calls have returned, and post commits
        // it. A throw from row three therefore leaves rows one and two posted and no open third
        // record.
        dataSet.append();
        for (int i = 0; i < 4; ++i)
            dataSet.fieldByName(kFieldNames[i]).setText(values[i]);
        dataSet.post();
    }
}

int CurrentMenukind(const DataSet& dataSet) {
    // A closed set, an empty set, or one with no current record (recNo below 0) answers 1 without
    // touching a field.
    if (!dataSet.active() || dataSet.isEmpty() || dataSet.recNo() < 0) return 1;
    return menukindOf(dataSet);
}

TemplateRow CurrentTemplateRow(const DataSet& dataSet) {
    TemplateRow row;
    // There is no guard here: the current record is read as it is, and each strToInt can throw on
    // text that is not an integer.
    row.printId = platform::strToInt(dataSet.fieldByName("printid").asString());
    row.menukind = menukindOf(dataSet);
    row.modIdText = dataSet.fieldByName("modid").asString();
    // modid is kept both as the text and as its integer, so callers can send either form without
    // converting again.
    row.modId = platform::strToInt(row.modIdText);
    row.printName = dataSet.fieldByName("printname").asString();
    return row;
}

std::string TemplateNameOf(const DataSet& dataSet, int printId) {
    // findField gives null when the field is absent. An inactive set, or a set without either
    // field, therefore returns the empty string instead of throwing.
    const platform::Field* id = dataSet.active() ? dataSet.findField("printid") : nullptr;
    const platform::Field* name = dataSet.active() ? dataSet.findField("printname") : nullptr;
    if (!id || !name) return {};
    // The match is on text, so the stored value must equal std::to_string(printId) exactly. With
    // printId 7, a stored "07" does not match.
    const std::string wanted = std::to_string(printId);
    // The rows are scanned in order and the first match returns, so when two rows share a printid,
    // the earlier row's name wins.
    for (int row = 0; row < dataSet.recordCount(); ++row)
        if (dataSet.valueAt(row, id->index()).toString() == wanted)
            return dataSet.valueAt(row, name->index()).toString();
    return {};
}

std::string TemplateListing(const DataSet& dataSet) {
    std::string out;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        for (int i = 0; i < 4; ++i) {
            if (i > 0) out += '\t';
            // The column index is looked up by name for each value, so the listing follows the
            // field definitions rather than any fixed position.
            const int field = dataSet.fieldByName(kFieldNames[i]).index();
            // escapeControls runs first, so a tab or newline inside a value cannot split a column
            // or a line. The escaped text then passes through WithoutSecret before it is appended.
            out += WithoutSecret(platform::escapeControls(dataSet.valueAt(row, field).toString()));
        }
        out += '\n';
    }
    return out;
}

} // namespace vx::templates
