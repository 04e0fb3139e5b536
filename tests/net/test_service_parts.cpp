// The sample print service's own codecs and formats, each checked against the program's side.
#include "core/escaped_text.h"
#include "documents.h"
#include "form_fields.h"
#include "net/form_text.h"
#include "platform/text_file.h"
#include "reply_writer.h"
#include "request_log.h"
#include "sample_service.h"
#include "template_store.h"

#include <gtest/gtest.h>

namespace vx::service {
namespace {

TEST(ServiceEscaping, EveryValueDecodesBackToItself) {
    const char* values[] = {"",        "1001",       "SO-2026-1001", "中文",      "A4纸",
                            "a\\u中",  "\\",         "t_keyid|0",    "含&<>特殊", "😀 emoji",
                            "0x12-34", " 前后空格 ", "x\\u12",       "ABC"};
    for (const char* value : values)
        EXPECT_EQ(DecodeEscapedText(EscapeText(value)), value) << value;
    EXPECT_EQ(EscapeText("A4纸"), "A4\\u7EB8");
    EXPECT_EQ(EscapeText("1001"), "31303031");
}

// A failure envelope carries errno -1 and its message escaped like any value. A success has errno
// 0, an empty <errmsg/>, and each AddText value escaped under xml_data, so "7" is sent as "37".
// Neither starts with an XML declaration.
TEST(ServiceEscaping, EnvelopeHasNoDeclarationAndEscapesItsMessage) {
    Reply reply = Reply::failure("模板不存在");
    EXPECT_EQ(reply.xml(),
              "<response><errno>-1</errno><errmsg>\\u6A21\\u677F\\u4E0D\\u5B58\\u5728</errmsg></response>");
    Reply ok;
    AddText(ok.data(), "printid", "7");
    EXPECT_EQ(ok.xml(),
              "<response><errno>0</errno><errmsg/><xml_data><printid>37</printid></xml_data></response>");
}

// ParseFormText must invert FormText: a name holding &, +, = and % comes back whole. A key without
// =, an empty value and a missing key all read as "". A bad escape such as %zz stays literal.
// PercentDecode turns + into a blank, so a literal + must travel as %2B.
TEST(ServiceForms, DecodesWhatTheProgramEncodes) {
    const std::string name = "新模板 A&B+C=100%";
    FormFields fields =
        ParseFormText(FormText().add("printName", name).add("empty", "").text() + "&bare&&x=%zz");
    EXPECT_EQ(FormValue(fields, "printName"), name);
    EXPECT_EQ(FormValue(fields, "empty"), "");
    EXPECT_EQ(FormValue(fields, "bare"), "");
    EXPECT_EQ(FormValue(fields, "x"), "%zz");
    EXPECT_EQ(FormValue(fields, "missing"), "");
    EXPECT_EQ(PercentDecode("a+b%2B"), "a b+");
}

// DecodeUploadedFile takes hex pairs in either case, or comma-separated decimal bytes from 0 to
// 255; empty text is an empty file. "7" is read as the decimal byte 7, because a single digit is
// no hex pair. nullopt marks refused text: a number over 255, an empty item between or after
// commas, or a non-hex digit.
TEST(ServiceForms, UploadedFileTextInBothForms) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"", std::string{}},
        {"0AFF", std::string("\x0a\xff", 2)},
        {"0aff", std::string("\x0a\xff", 2)},
        {"71,0,255", std::string("G\0\xff", 3)},
        {"7", std::string("\x07", 1)},
        {"256", std::nullopt},
        {"1,,2", std::nullopt},
        {"0G", std::nullopt},
        {"1,2,", std::nullopt},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(DecodeUploadedFile(text), bytes) << text;
}

// ParseActionPath splits the base from the action in both forms, "<base>!do<Action>.action" and
// "<base>/do<Action>". A path with no do-action, such as a template file or a bare ".action",
// gives nullopt.
TEST(ServiceRouting, ActionPathsInBothAddressForms) {
    struct Case {
        const char* path;
        std::optional<std::pair<std::string, std::string>> address;
    };
    const Case cases[] = {
        {"/ERP/common/print/printdata!doGetTplList.action",
         std::pair{"/ERP/common/print/printdata", "GetTplList"}},
        {"/OA/common/print/printdata/doGetTplList", std::pair{"/OA/common/print/printdata", "GetTplList"}},
        {"/CW/doGetTplField", std::pair{"/CW", "GetTplField"}},
        {"/fee!doGetPrintData.action", std::pair{"/fee", "GetPrintData"}},
        {"/print/tpl/1-1-2012.grf", std::nullopt},
        {"/x.action", std::nullopt},
    };
    for (const auto& c : cases) {
        auto address = ParseActionPath(c.path);
        ASSERT_EQ(address.has_value(), c.address.has_value()) << c.path;
        if (address) {
            EXPECT_EQ(std::pair(address->base, address->action), *c.address) << c.path;
        }
    }
}

// Reads the sample index from the source tree and checks a few known entries. It then formats and
// reparses the list, requiring the five compared fields of every entry to survive the round trip.
TEST(ServiceData, TemplateIndexRoundTripsAndTheSampleIndexParses) {
    auto sample = platform::readWholeFile(VX_SOURCE_DIR "/samples/documents/templates.ini");
    ASSERT_TRUE(sample);
    std::vector<TemplateEntry> entries = ParseTemplateIndex(*sample);
    ASSERT_EQ(entries.size(), 10u); // the marked order, the delivery note in copies, the delivery form and the goods labels among them
    EXPECT_EQ(entries[0].printname, "销售订单");
    EXPECT_EQ(entries[2].menukind, "");
    EXPECT_EQ(entries[2].storeName(), "3-1-2057.grf");
    EXPECT_TRUE(entries[3].system);

    std::vector<TemplateEntry> again = ParseTemplateIndex(FormatTemplateIndex(entries));
    ASSERT_EQ(again.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(again[i].printid, entries[i].printid);
        EXPECT_EQ(again[i].menukind, entries[i].menukind);
        EXPECT_EQ(again[i].printname, entries[i].printname);
        EXPECT_EQ(again[i].file, entries[i].file);
        EXPECT_EQ(again[i].system, entries[i].system);
    }
}

// ExpandRepeatedRows produces `repeat` rows in total by cycling through the child patterns, so
// three rows from two patterns follow patterns 1, 2, 1. {n} is the 1-based row number and {n:03}
// pads it to three digits; an unknown placeholder such as {x} is left as written. The repeat
// attribute is removed afterwards.
TEST(ServiceData, RepeatedRowsCycleThroughThePatterns) {
    pugi::xml_document doc;
    doc.load_string("<d repeat='3'><row><n>{n}</n><c>G{n:03}</c></row><row><n>{n}</n><c>{x}</c></row></d>");
    ExpandRepeatedRows(doc.child("d"));
    std::vector<std::string> got;
    for (pugi::xml_node row : doc.child("d").children())
        got.push_back(std::string(row.child_value("n")) + "/" + row.child_value("c"));
    EXPECT_EQ(got, (std::vector<std::string>{"1/G001", "2/{x}", "3/G003"}));
    EXPECT_FALSE(doc.child("d").attribute("repeat"));
    // SplitBillIds trims blanks and drops empty items, so the trailing commas add nothing.
    EXPECT_EQ(SplitBillIds(" 11, 12,,"), (std::vector<std::string>{"11", "12"}));
}

// Each request is formatted as one log line. A body with a tab, a literal backslash-n and a CRLF
// must split back exactly, and a line that does not parse is skipped, so three lines give two
// entries. Header lookup ignores case.
TEST(ServiceData, RequestLogLinesSplitBackIntoTheirFields) {
    LoggedRequest r;
    r.time = "2026-01-02 03:04:05";
    r.method = "POST";
    r.path = "/a!doB.action";
    r.status = 200;
    r.headers = {{"Referer", "http://h/a"}, {"Content-Type", "text/x: y"}};
    r.body = "a=中\tb\\n\r\nc";
    std::vector<LoggedRequest> parsed =
        ParseRequestLog(FormatLogLine(r) + "broken line\n" + FormatLogLine(r));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].body, r.body);
    EXPECT_EQ(parsed[1].path, r.path);
    EXPECT_EQ(parsed[1].status, 200);
    EXPECT_EQ(parsed[1].header("content-type"), "text/x: y");
    EXPECT_EQ(parsed[1].header("referer"), "http://h/a");
}

} // namespace
} // namespace vx::service
