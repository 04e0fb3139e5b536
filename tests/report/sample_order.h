/*
 * Bundles a main report and three sub-reports whose handlers, set in the constructor, fill them
 * with fixed data. The main report loads the template from the source tree on initialize; its
 * fetch appends `rows` detail rows, sets the header parameters and attaches the other three
 * reports to its sub-report controls, and each of those then fetches its own rows. Every handler
 * captures `this`, so a SampleOrder must stay in place while its reports run; a copy's handlers
 * would still point at the original.
 */
#pragma once
// Feeds the sample sales-order template (samples/templates/sales_order.grf) the way the print job
// does: merged detail rows with "m_" header fields, the five header parameters, and three report
// objects attached to the sub-report controls.
#include "report/report.h"

#include <string>

namespace vx::test {

struct SampleOrder {
    report::Report main, payments, deliveries, approvals;
    // Number of detail rows fillMain appends; the constructor sets it from its argument.
    int rows = 30;

    explicit SampleOrder(int detailRows = 30) : rows(detailRows) {
        main.OnInitialize = [this] {
            main.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/sales_order.grf");
            main.SetTitle("销售订单");
            main.SetConnectionString("");
            main.SetQuerySQL("");
        };
        main.OnFetchRecord = [this] { fillMain(); };
        // Three payments: i = 1 gives pay date "2026-02-10" and 30000, i = 3 gives "2026-04-10"
        // and 5000.
        payments.OnFetchRecord = [this] {
            const char* memos[] = {"预付款", "发货后付款", "质保金"};
            for (int i = 1; i <= 3; ++i) {
                append(payments, {{"billid", 1001},
                                  {"itemno", i},
                                  {"paydate", "2026-0" + std::to_string(i + 1) + "-10"},
                                  {"payamt", i == 1   ? 30000.0
                                             : i == 2 ? 52345.6
                                                      : 5000.0},
                                  {"memo", memos[i - 1]}});
            }
        };
        // Four deliveries: odd i takes the first warehouse, the bolt size runs M8, M10, M12, M14
        // (6 + 2i) and the quantity 500 to 2000.
        deliveries.OnFetchRecord = [this] {
            for (int i = 1; i <= 4; ++i)
                append(deliveries, {{"billid", 1001},
                                    {"itemno", i},
                                    {"warehouse", i % 2 ? "上海浦东仓" : "苏州工业园区仓"},
                                    {"goodsname", "不锈钢六角螺栓 M" + std::to_string(6 + i * 2)},
                                    {"quantity", 500.0 * i},
                                    {"shipdate", "2026-02-0" + std::to_string(i + 2)}});
        };
        // Three approval steps appended in order, so they come out in this order.
        approvals.OnFetchRecord = [this] {
            append(approvals, {{"stepname", "部门经理审批"},
                               {"approver", "王建国"},
                               {"approvetime", "2026-01-05 10:12:00"},
                               {"opinion", "同意"}});
            append(approvals, {{"stepname", "财务审核"},
                               {"approver", "李晓梅"},
                               {"approvetime", "2026-01-05 14:30:00"},
                               {"opinion", "信用额度内，同意发货"}});
            append(approvals, {{"stepname", "总经理审批"},
                               {"approver", "陈志远"},
                               {"approvetime", "2026-01-06 09:05:00"},
                               {"opinion", "同意。注意按期收款。"}});
        };
    }

  private:
    using Values = std::initializer_list<std::pair<const char*, platform::Variant>>;

    // Appends one record and sets only the fields the report has; a name the template lacks is
    // skipped without error.
    static void append(report::Report& r, Values values) {
        auto& rs = r.DetailGrid()->Recordset();
        rs.Append();
        for (const auto& [name, value] : values)
            if (auto* f = r.FieldByDBName(name)) f->SetValue(value);
        rs.Post();
    }

    void fillMain() {
        static const char* goods[][3] = {
            {"A-1001", "不锈钢六角螺栓", "M8×30 GB/T 5783"},
            {"A-1002", "镀锌平垫圈", "Φ8 国标"},
            {"B-2010", "工业级尼龙扎带（黑色，耐候型，适用于户外线缆固定）", "4.8×300mm 100条/包"},
            {"C-3005", "铜芯电缆", "YJV 3×2.5"},
            {"D-4100", "空气开关", "DZ47-63 C32"},
        };
        // The bill total is summed first so that every row can carry the same m_amount; for i = 1
        // the row adds (1 + 1) × 100 × (12.5 + 1) = 2700.
        double amount = 0;
        for (int i = 1; i <= rows; ++i)
            amount += (i % 7 + 1) * 100 * (12.5 + i % 5);
        for (int i = 1; i <= rows; ++i) {
            // The five goods repeat in turn: row 6 takes the first entry again.
            const auto& g = goods[(i - 1) % 5];
            double qty = (i % 7 + 1) * 100, price = 12.5 + i % 5;
            append(main, {{"billid", 1001},
                          {"itemno", i},
                          {"goodscode", g[0]},
                          {"goodsname", g[1]},
                          {"model", g[2]},
                          {"unitname", i % 3 ? "个" : "箱"},
                          {"quantity", qty},
                          {"price", price},
                          {"amount", qty * price},
                          {"taxrate", 0.13},
                          {"deliverydate",
                           "2026-02-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1)},
                          {"remark", ""},
                          {"m_billid", 1001},
                          {"m_billcode", "SO-2026-1001"},
                          {"m_billdate", "2026-01-05"},
                          {"m_clientname", "上海华东机电设备有限公司"},
                          {"m_clientaddr", "上海市浦东新区张江高科技园区碧波路 690 号 3 号楼 5 层"},
                          {"m_linkman", "张明"},
                          {"m_phone", "021-5080 1234"},
                          {"m_deptname", "华东销售一部"},
                          {"m_empname", "刘洋"},
                          {"m_currname", "人民币"},
                          {"m_amount", amount},
                          {"m_taxamt", amount * 0.13},
                          {"m_remark", "请于发货前两个工作日电话通知收货人；所有货物须附合格证与装箱单。"}});
        }
        const std::pair<const char*, const char*> params[] = {{"打印人", "系统管理员"},
                                                              {"编制单位", "苏州远航工业科技有限公司"},
                                                              {"打印日期", "2026-01-06"},
                                                              {"报表名称", "销售订单"},
                                                              {"账套编号", "001"}};
        // A parameter the template does not define is skipped.
        for (const auto& [name, value] : params)
            if (auto* p = main.ParameterByName(name)) p->SetValue(value);
        // The sub-report controls receive pointers to member reports, so they stay valid only
        // while this SampleOrder exists; a control the template lacks is skipped.
        for (auto [name, component] :
             {std::pair{"SubReport2", &payments}, std::pair{"SubReport3", &deliveries},
              std::pair{"SubRptApproved", &approvals}}) {
            if (auto* c = main.ControlByName(name)) c->AsSubReport()->SetReport(component);
        }
    }
};

} // namespace vx::test
