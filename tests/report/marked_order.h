/*
 * Installs an OnFetchRecord handler that appends four detail rows of one bill and then sets two
 * report parameters. Each row carries its own item fields and the same header fields, whose status
 * and remark come from the caller, and amount is quantity times price, so row 2 gives -50 × 0.8 =
 * -40 and row 3 gives 0. The handler keeps the report by reference and the two strings as
 * pointers, so all three must outlive every fetch.
 */
#pragma once
// Feeds the marked sales-order sample (samples/templates/sales_order_marked.grf) four rows of one
// bill: a returned line (a negative amount), a line of quantity 0, and the bill's status and remark.
#include "report/report.h"

#include <utility>

namespace vx::test {

struct MarkedRow {
    int item;
    const char* goods;
    double quantity, price;
    const char* remark;
};

inline void feedMarkedOrder(report::Report& report, const char* status, const char* remark) {
    report.OnFetchRecord = [&report, status, remark] {
        const MarkedRow rows[] = {{1, "不锈钢六角螺栓", 200, 12.5, ""},
                                  {2, "镀锌平垫圈", -50, 0.8, "规格不符"},
                                  {3, "铜芯电缆", 0, 356, "缺货"},
                                  {4, "空气开关", 10, 48.6, ""}};
        auto& rs = report.DetailGrid()->Recordset();
        for (const MarkedRow& r : rows) {
            rs.Append();
            const std::pair<const char*, platform::Variant> values[] = {
                {"itemno", platform::Variant(r.item)},
                {"goodsname", platform::Variant(r.goods)},
                {"unitname", platform::Variant("个")},
                {"quantity", platform::Variant(r.quantity)},
                {"price", platform::Variant(r.price)},
                {"amount", platform::Variant(r.quantity * r.price)},
                {"remark", platform::Variant(r.remark)},
                {"m_billcode", platform::Variant("SO-2026-1001")},
                {"m_billdate", platform::Variant("2026-01-05")},
                {"m_clientname", platform::Variant("上海华东机电设备有限公司")},
                {"m_remark", platform::Variant(remark)},
                {"m_status", platform::Variant(status)}};
            for (const auto& [name, value] : values)
                report.FieldByDBName(name)->SetValue(value);
            rs.Post();
        }
        report.ParameterByName("编制单位")->SetValue("苏州远航工业科技有限公司");
        report.ParameterByName("打印人")->SetValue("系统管理员");
    };
}

} // namespace vx::test
