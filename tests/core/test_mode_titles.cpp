/*
 * Checks GetModeTitle, which turns a document type given as text into a title, falls back to
 * "Tremvo打印程序" for types it does not list, and raises ConversionError for text that is not an
 * integer.
 */
#include "core/mode_titles.h"
#include "platform/convert.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(ModeTitles, LookUp) {
    const std::pair<std::string, std::string> cases[] = {
        {"2012", "销售订单"},       {"2001", "采购计划"},   {"2841", "用章申请"},   {"2044", "MRP运算"},
        {"2028", "组装拆卸单"},     {"2027", "组装拆卸单"}, {"10003", "其他收入"},  {"7034", "日程安排"},
        {"2008", "Tremvo打印程序"}, {"99999", "Tremvo打印程序"}, {"", "Tremvo打印程序"},
        {" 2012", "销售订单"},      {"$7DC", "销售订单"}, // the platform's integer text forms
    };
    for (const auto& [id, title] : cases) EXPECT_EQ(GetModeTitle(id), title) << id;
}

TEST(ModeTitles, NotAnIntegerRaises) {
    // A trailing space is refused though a leading one is accepted above, and so are a fraction,
    // an eleven-digit number and a lone minus sign.
    for (const char* bad : {"abc", "2012 ", "12.5", "99999999999", "-"})
        EXPECT_THROW(GetModeTitle(bad), platform::ConversionError) << bad;
}
