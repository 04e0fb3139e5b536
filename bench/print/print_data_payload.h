/*
 * Builds the plain XML text of a print reply, as it stands once unscrambled, for the benchmarks
 * and the cold-run tool. replyHead opens the envelope with fixed header texts and the two field
 * lists and stops inside master_data. longOrderReply and feeListReply then append header rows,
 * close master_data, append detail rows through appendRow and close the envelope. Each value
 * passes through EscapeText, but element names are written as given. Scrambling and Base64
 * encoding are left to the caller.
 */
#pragma once
// A long sales order as the print service sends it (fields of samples/README.md): one header row and
// `rows` detail rows cycling through four patterns, every value escaped the service's way (ASCII
// as hexadecimal bytes, other texts as "\u" escapes after their ASCII prefix), in an envelope.
#include "core/escaped_text.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::bench {

using Columns = std::vector<std::pair<const char*, std::string>>;

// Only the value is escaped; the name goes in verbatim and must already be a valid XML element
// name.
inline void appendElement(std::string& xml, const char* name, std::string_view value) {
    xml += '<';
    xml += name;
    xml += '>';
    xml += EscapeText(value);
    xml += "</";
    xml += name;
    xml += '>';
}

// Row children follow the order of `columns`.
inline void appendRow(std::string& xml, const Columns& columns) {
    xml += "<row>";
    for (const auto& [name, value] : columns)
        appendElement(xml, name, value);
    xml += "</row>";
}

// The envelope's XML text (what the program has after unscrambling).

// The envelope, the header texts and both field lists, up to the opening <master_data>.
inline std::string replyHead(const Columns& masterFields, const Columns& detailFields) {
    // errno 0 and an empty errmsg come first; everything else sits inside xml_data.
    std::string xml = "<response><errno>0</errno><errmsg></errmsg><xml_data>";
    appendElement(xml, "keyfield", "billid");
    appendElement(xml, "companyname", "华东精工机械有限公司");
    appendElement(xml, "printor", "王晓梅");
    appendElement(xml, "printdate", "2026-3-18");
    xml += "<master_field>";
    // Each field element's value is its "type|size" text, escaped like data.
    for (const auto& [name, typeAndSize] : masterFields)
        appendElement(xml, name, typeAndSize);
    xml += "</master_field><detail1_field>";
    for (const auto& [name, typeAndSize] : detailFields)
        appendElement(xml, name, typeAndSize);
    xml += "</detail1_field><master_data>";
    return xml;
}

// Has 13 master and 12 detail fields, 25 in all, the merged field count the whole-path benchmark
// checks; billid is always 9001.
inline std::string longOrderReply(int rows) {
    const Columns masterFields = {
        {"billid", "t_keyid|0"},       {"billcode", "varchar|30"},    {"billdate", "t_date|0"},
        {"clientname", "varchar|100"}, {"clientaddr", "varchar|200"}, {"linkman", "varchar|30"},
        {"phone", "varchar|30"},       {"deptname", "varchar|50"},    {"empname", "varchar|30"},
        {"currname", "varchar|10"},    {"amount", "t_amount|0"},      {"taxamt", "t_amount|0"},
        {"remark", "varchar|200"},
    };
    const Columns detailFields = {
        {"billid", "t_keyid|0"},      {"itemno", "t_integer|0"},    {"goodscode", "varchar|30"},
        {"goodsname", "varchar|100"}, {"model", "varchar|60"},      {"unitname", "varchar|10"},
        {"quantity", "t_qty|0"},      {"price", "t_price|0"},       {"amount", "t_amount|0"},
        {"taxrate", "t_rate|0"},      {"deliverydate", "t_date|0"}, {"remark", "varchar|200"},
    };
    struct Pattern {
        const char *code, *name, *model, *unit, *qty, *price, *amount, *date, *remark;
    };
    const Pattern patterns[] = {
        {"BRG", "深沟球轴承", "6205-2RS 25×52×15", "套", "10", "18.50", "185.00", "2026-4-1", ""},
        {"SEAL", "骨架油封", "TC 45×62×8 丁腈", "只", "50", "6.80", "340.00", "2026-4-8", "随货附质检报告"},
        {"CPL", "梅花弹性联轴器", "LM100 孔径28/32", "个", "2", "86.00", "172.00", "2026-4-15", ""},
        {"SPR", "普通V带", "A-1000 Li", "根", "4", "12.50", "50.00", "2026-4-22", "包装加固"},
    };

    std::string xml = replyHead(masterFields, detailFields);
    // The totals fit 10,000 rows: each run of four patterns sums 185+340+172+50 = 747, and 2,500
    // runs make 1867500.00; 13% of that is 242775.00. For other row counts they do not match the
    // details.
    appendRow(xml, {{"billid", "9001"},
                    {"billcode", "SO-2026-9001"},
                    {"billdate", "2026-3-2"},
                    {"clientname", "宁波港城物流装备有限公司"},
                    {"clientaddr", "浙江省宁波市北仑区新碶街道明州路66号"},
                    {"linkman", "何志强"},
                    {"phone", "0574-8613 5520"},
                    {"deptname", "华东销售部"},
                    {"empname", "李振华"},
                    {"currname", "人民币"},
                    {"amount", "1867500.00"},
                    {"taxamt", "242775.00"},
                    {"remark", "年度框架订单，按月分批交货"}});
    xml += "</master_data><detail1_data>";
    for (int n = 1; n <= rows; ++n) {
        // Row n uses pattern (n-1)%4, so rows 1 and 5 are BRG. %05d pads to five digits: row 1
        // gives "BRG-00001", and row 100000 gives "SPR-100000".
        const Pattern& p = patterns[(n - 1) % 4];
        char code[32];
        std::snprintf(code, sizeof code, "%s-%05d", p.code, n);
        appendRow(xml, {{"billid", "9001"},
                        {"itemno", std::to_string(n)},
                        {"goodscode", code},
                        {"goodsname", p.name},
                        {"model", p.model},
                        {"unitname", p.unit},
                        {"quantity", p.qty},
                        {"price", p.price},
                        {"amount", p.amount},
                        {"taxrate", "0.13"},
                        {"deliverydate", p.date},
                        {"remark", p.remark}});
    }
    xml += "</detail1_data></xml_data></response>";
    return xml;
}

// A processing-fee list (document type "2057") of rows / 10 bills with ten detail rows each: every
// header row is merged by key and every bill gets its own pass. `billIds` receives the id list.
inline std::string feeListReply(int rows, std::string& billIds) {
    const Columns masterFields = {{"billid", "t_keyid|0"},     {"billcode", "varchar|30"},
                                  {"appamt", "t_amount|0"},    {"lcappamt", "t_amount|0"},
                                  {"shouldamt", "t_amount|0"}, {"lcshouldamt", "t_amount|0"}};
    const Columns detailFields = {{"billid", "t_keyid|0"},       {"itemno", "t_integer|0"},
                                  {"goodsname", "varchar|100"},  {"amount", "t_amount|0"},
                                  {"lcamount", "t_amount|0"},    {"expenseamt", "t_amount|0"},
                                  {"lcexpenseamt", "t_amount|0"}};
    // Integer division: 10,005 rows give 1,000 bills and only 10,000 detail rows.
    const int bills = rows / 10;
    std::string xml = replyHead(masterFields, detailFields);
    billIds.clear();
    for (int b = 1; b <= bills; ++b) {
        const std::string id = std::to_string(b);
        // Ids run 1 to bills, comma-separated, for example "1,2,3".
        billIds += (b > 1 ? "," : "") + id;
        // shouldamt starts at 0. The fee-list benchmark expects 81.25 after reading: ten
        // expenseamt of 18.125 minus this appamt of 100.
        appendRow(xml, {{"billid", id},
                        {"billcode", "JG-" + id},
                        {"appamt", "100.00"},
                        {"lcappamt", "0"},
                        {"shouldamt", "0"},
                        {"lcshouldamt", "0"}});
    }
    xml += "</master_data><detail1_data>";
    for (int n = 0; n < bills * 10; ++n) {
        // Ten consecutive detail rows share a bill. For example, n=23 gives bill 3 and itemno 4.
        appendRow(xml, {{"billid", std::to_string(n / 10 + 1)},
                        {"itemno", std::to_string(n % 10 + 1)},
                        {"goodsname", "减速机箱体精加工"},
                        {"amount", "520.00"},
                        {"lcamount", "520.00"},
                        {"expenseamt", "18.125"},
                        {"lcexpenseamt", "18.125"}});
    }
    xml += "</detail1_data></xml_data></response>";
    return xml;
}

} // namespace vx::bench
