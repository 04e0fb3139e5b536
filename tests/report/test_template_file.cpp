/*
 * Tests how report templates pass between JSON text and a ReportDefinition: readTemplate parses
 * text, optionally collecting warnings, and writeTemplate prints a definition back in one
 * canonical layout. Canonical text must survive a read and a write byte for byte, and any other
 * valid text must settle after one save. Keys the format does not know stay in the extra list of
 * the object they appeared in, and keys close to a known key also produce a path-qualified
 * warning. Broken, foreign or oversized input throws a TemplateError whose message names the cause
 * and whose kind separates a non-template from a bad template. Report wraps these calls and keeps
 * the last error, the warnings and the previous definition across failed loads.
 */
#include "report/model/template_file.h"
#include "report/report.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vx::report {
namespace {

// A template in its canonical form, with keys this version does not know at several levels.
const char* const kCanonical = R"({
  "format": "vxprint-report",
  "version": 1,
  "title": "销售订单",
  "page": {"paper": "Custom", "width": 241, "height": 140, "orientation": "Landscape", "margins": {"left": 12.5}},
  "font": {"family": "WenQuanYi Micro Hei", "size": 10.5},
  "parameters": [
    {"name": "打印人"},
    {"name": "打印日期", "type": "DateTime", "value": "2026-01-05 08:30:00"},
    {"name": "份数", "type": "Integer", "value": 2}
  ],
  "reportHeader": {
    "height": 30,
    "controls": [
      {
        "type": "Text",
        "name": "title",
        "width": 180,
        "height": 10,
        "text": "销售订单 [#m_billcode#]",
        "align": "Center"
      },
      {"type": "Field", "top": 12, "width": 60, "height": 6, "field": "m_amount", "format": "大写", "border": "All"},
      {
        "type": "Barcode",
        "left": 150,
        "top": 12,
        "width": 30,
        "height": 12,
        "text": "[#m_billcode#]",
        "symbology": "QR"
      },
      {
        "type": "SubReport",
        "name": "SubReport2",
        "top": 20,
        "width": 100,
        "height": 10,
        "report": {
          "detailGrid": {
            "columns": [
              {"width": 30, "content": {"field": "payamt"}}
            ]
          }
        }
      }
    ],
    "futureKey": {"kept": true}
  },
  "detailGrid": {
    "rowHeight": 7,
    "pageTotals": true,
    "carryForward": true,
    "recordset": {
      "fields": [
        {"name": "金额", "dbField": "amount", "type": "Float", "format": "#,##0.00"}
      ]
    },
    "columns": [
      {
        "name": "amount",
        "width": 30,
        "title": {"text": "金额"},
        "content": {"field": "金额", "align": "Right"},
        "total": {}
      }
    ]
  },
  "pageFooter": {
    "height": 8,
    "controls": [
      {"type": "Text", "width": 50, "height": 6, "text": "第[#PageNumber#]页"}
    ]
  },
  "designerNote": "kept as it stood"
}
)";

TEST(TemplateFile, CanonicalTextRoundTripsByteForByte) {
    // Parsing and then writing must give back the exact canonical text, and parsing that output
    // must give an equal definition, so reading and writing undo each other on canonical text.
    ReportDefinition def = readTemplate(kCanonical);
    EXPECT_EQ(writeTemplate(def), kCanonical);
    EXPECT_EQ(readTemplate(writeTemplate(def)), def);

    EXPECT_EQ(def.page.paper, PaperSize::Custom);
    // The page is declared 241 wide and 140 high and is Landscape, and paperSizeMm reports the
    // pair as 140 then 241.
    EXPECT_EQ(paperSizeMm(def.page), std::make_pair(140.0, 241.0));
    // A DateTime parameter's text value is turned into a date-time Variant rather than kept as
    // text.
    EXPECT_EQ(def.parameters[1].value,
              platform::Variant(platform::dateTimeFromCivil({2026, 1, 5, 8, 30, 0})));
    EXPECT_EQ(def.parameters[2].value, platform::Variant(2));
    ASSERT_TRUE(def.detailGrid);
    // The column's total is an empty object, and it still comes back with a Sum aggregate.
    EXPECT_EQ(def.detailGrid->columns[0].total.aggregate, Aggregate::Sum);
    // The sub-report's nested definition is parsed with its own detail grid and is reached through
    // the optional pointer on the fourth header control.
    EXPECT_EQ(def.reportHeader->controls[3].subReport.value()->detailGrid->columns[0].width, 30);
}

TEST(TemplateFile, SampleTemplatesLoadAndSaveStably) {
    int count = 0;
    // VX_SOURCE_DIR has to be defined by the build so the test can find the sample directory from
    // any working directory.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VX_SOURCE_DIR) + "/samples/templates")) {
        if (entry.path().extension() != ".grf") continue;
        ++count;
        const std::string text = test::readFile(entry.path());
        ReportDefinition def;
        std::vector<std::string> warnings;
        // Each sample must load without throwing and without any warning.
        ASSERT_NO_THROW(def = readTemplate(text, &warnings)) << entry.path();
        EXPECT_TRUE(warnings.empty()) << entry.path() << ": " << (warnings.empty() ? "" : warnings[0]);
        const std::string saved = writeTemplate(def);
        // The saved form must read back equal to the loaded definition, and a second read and
        // write must reproduce the saved text unchanged.
        EXPECT_EQ(readTemplate(saved), def) << entry.path();
        EXPECT_EQ(writeTemplate(readTemplate(saved)), saved) << entry.path();
    }
    // Requiring at least two samples keeps an empty or moved directory from passing with no checks
    // at all.
    EXPECT_GE(count, 2);
}

TEST(TemplateFile, UnknownKeysSurviveWhereTheyStood) {
    ReportDefinition def = readTemplate(kCanonical);
    // The unknown key inside the report header lands in the header's own extra list, not in the
    // top-level one.
    ASSERT_EQ(def.reportHeader->extra.size(), 1u);
    EXPECT_EQ(def.reportHeader->extra[0].first, "futureKey");
    ASSERT_EQ(def.extra.size(), 1u);
    // Each extra entry pairs a key with its value kept as Json.
    EXPECT_EQ(def.extra[0].second, Json("kept as it stood"));
    // A change elsewhere keeps them.
    def.title = "采购订单";
    // Saving after an unrelated edit must print both unknown keys back verbatim, in the same
    // spacing the canonical writer uses.
    std::string saved = writeTemplate(def);
    EXPECT_NE(saved.find(R"("futureKey": {"kept": true})"), std::string::npos);
    EXPECT_NE(saved.find(R"("designerNote": "kept as it stood")"), std::string::npos);
}

// An unknown key that is a slip of a known key of its object is kept like any unknown key, and
// loading warns with its path; a real extension loads quietly.
TEST(TemplateFile, KeysThatLookMistypedWarnWithTheirPath) {
    struct Case {
        const char* grid;    // members added to a detail grid
        const char* warning; // part of the expected warning, or nullptr for none
    };
    // Slips are found by comparing against the grid's known keys: a difference only in letter
    // case, one character dropped, added or changed, or two neighbours swapped. "rowHeigt" is
    // checked only for its path, and "vendorTotals" and "x" must load with no warning.
    const Case cases[] = {
        {R"("pagetotals": true)", "template.detailGrid.pagetotals: unknown key, taken for \"pageTotals\""},
        {R"("PageTotals": true)", "template.detailGrid.PageTotals"},
        {R"("pageTotal": true)", "taken for \"pageTotals\""},   // one dropped
        {R"("pageTotalss": true)", "taken for \"pageTotals\""}, // one added
        {R"("rowHeigth": 6)", "taken for \"rowHeight\""},       // two swapped
        {R"("rowHeighx": 6)", "taken for \"rowHeight\""},       // one changed
        {R"("rowHeigt": 6)", "template.detailGrid.rowHeigt"},   // one dropped
        {R"("columns2": [])", "taken for \"columns\""},
        {R"("vendorTotals": true)", nullptr}, // an extension
        {R"("x": 1)", nullptr},               // too short to be a slip
    };
    for (const auto& c : cases) {
        // The member under test is placed before a valid columns list, so the grid is well formed
        // apart from that one key.
        const std::string text =
            std::string(R"({"format": "vxprint-report", "version": 1, "detailGrid": {)") + c.grid +
            R"(, "columns": [{"width": 10, "content": {"field": "a"}}]}})";
        std::vector<std::string> warnings;
        ReportDefinition def = readTemplate(text, &warnings);
        ASSERT_TRUE(def.detailGrid) << c.grid;
        // Whether or not it warns, the odd key must be kept in the grid's extra list so that a
        // save writes it again.
        EXPECT_FALSE(def.detailGrid->extra.empty()) << c.grid << ": kept through a save";
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty()) << c.grid << ": " << (warnings.empty() ? "" : warnings[0]);
            continue;
        }
        // Exactly one warning is expected, and it must contain the given part, such as the dotted
        // path from "template".
        ASSERT_EQ(warnings.size(), 1u) << c.grid;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
    // The report hands them to its warning hook (the program's log) and keeps them.
    Report report;
    std::vector<std::string> logged;
    // Warnings met while loading through Report go to the OnWarning callback as they arise.
    report.OnWarning = [&](const std::string& w) { logged.push_back(w); };
    // "Continuous" is unknown inside page and is close to no key there that this test names, but
    // it must still be reported with its path.
    ASSERT_TRUE(report.LoadFromText(
        R"({"format": "vxprint-report", "version": 1, "page": {"paper": "A4", "Continuous": true}})"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("template.page.Continuous"), std::string::npos) << logged[0];
    // Warnings() must hold the same list that reached the callback.
    EXPECT_EQ(report.Warnings(), logged);
}

TEST(TemplateFile, DefaultsAreLeftOutAndTheFormatIsStable) {
    ReportDefinition def;
    def.detailGrid.emplace();
    def.detailGrid->columns.emplace_back();
    // An empty definition with one default column prints only format, version and the grid with an
    // empty column object, indented two spaces per level, with a final newline.
    EXPECT_EQ(writeTemplate(def), "{\n  \"format\": \"vxprint-report\",\n  \"version\": 1,\n  "
                                  "\"detailGrid\": {\n    \"columns\": [\n      {}\n    ]\n  }\n}\n");
    // A non-canonical but valid text settles after one save.
    const char* loose =
        R"({"version":1,"format":"vxprint-report","title":"t","page":{"margins":{"top":10.0}}})";
    std::string once = writeTemplate(readTemplate(loose));
    // Once the first save has put the text in canonical form, a second read and write must change
    // nothing.
    EXPECT_EQ(writeTemplate(readTemplate(once)), once);
}

// The designer stores what is typed as a parameter's value; a date-time parameter given a text that is
// no date keeps that text, as a value set on it would, and its template still opens.
TEST(TemplateFile, ADateTimeParameterWithATextThatIsNoDateKeepsTheText) {
    ReportDefinition def;
    def.parameters.push_back(ParameterDef{});
    def.parameters[0].name = "交货日期";
    def.parameters[0].type = DataType::DateTime;
    // The value is a text that no date parser could accept, set on a DateTime parameter.
    def.parameters[0].value = platform::Variant("待定");
    const std::string saved = writeTemplate(def);
    ReportDefinition loaded;
    // Loading must not throw on that text.
    ASSERT_NO_THROW(loaded = readTemplate(saved));
    // The value comes back as the same text Variant, not as an empty or default date-time.
    EXPECT_EQ(loaded.parameters[0].value, platform::Variant("待定"));
    EXPECT_EQ(writeTemplate(loaded), saved);
}

TEST(TemplateFile, ImagesTravelAsBase64Png) {
    ReportDefinition def;
    ControlDef image;
    image.type = ControlType::Image;
    // The explicit length of 11 keeps the embedded NUL byte, which a plain string literal
    // constructor would cut off.
    image.png = std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
    def.reportHeader.emplace().controls.push_back(image);
    ReportDefinition back = readTemplate(writeTemplate(def));
    // Every byte of the image, including NUL and 0xff, must survive writing to text and reading
    // back.
    EXPECT_EQ(back.reportHeader->controls[0].png, image.png);
}

// What a pre-printed form needs travels through the file: the page background, fixed rows per
// page and controls at negative places; the defaults are left out.
TEST(TemplateFile, FormPropertiesRoundTrip) {
    const std::string text = R"({"format": "vxprint-report", "version": 1,
      "pageHeader": {"height": 10, "controls": [{"type": "Text", "left": -8.5, "top": -4, "width": 30, "height": 5, "text": "No."}]},
      "detailGrid": {"rowsPerPage": 8, "columns": [{"width": 20}]},
      "background": {"picture": "iVBORw0KGgoAAf8=", "print": true, "opacity": 0.35}})";
    const ReportDefinition def = readTemplate(text);
    // Negative positions are allowed for controls and keep their fraction.
    EXPECT_EQ(def.pageHeader->controls[0].left, -8.5);
    EXPECT_EQ(def.pageHeader->controls[0].top, -4);
    EXPECT_EQ(def.detailGrid->rowsPerPage, 8);
    // The picture is read from its text form into raw bytes, and str() gives those bytes.
    EXPECT_EQ(def.background.picture.str(), std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11));
    EXPECT_TRUE(def.background.print);
    EXPECT_EQ(def.background.opacity, 0.35);
    const std::string saved = writeTemplate(def);
    EXPECT_EQ(readTemplate(saved), def);
    EXPECT_EQ(writeTemplate(readTemplate(saved)), saved);
    // The saved text must contain these exact spellings: -4 without a fraction, and the background
    // members in this order.
    for (const char* part :
         {R"("left": -8.5)", R"("top": -4)", R"("rowsPerPage": 8)",
          R"("background": {"picture": "iVBORw0KGgoAAf8=", "print": true, "opacity": 0.35})"})
        EXPECT_NE(saved.find(part), std::string::npos) << part << " in\n" << saved;

    ReportDefinition plain = def;
    // Clearing the background and setting rowsPerPage to 0 returns both to their defaults.
    plain.background = {};
    plain.detailGrid->rowsPerPage = 0;
    const std::string none = writeTemplate(plain);
    // Members at their defaults are left out of the output entirely, not written as empty or zero.
    EXPECT_EQ(none.find("background"), std::string::npos);
    EXPECT_EQ(none.find("rowsPerPage"), std::string::npos);
}

// A rejected input, the label that names it in a failure, and a part the error message must
// contain.
struct BadCase {
    const char* label;
    std::string text;
    const char* messagePart;
};

// Builds a template whose unknown key "x" holds depth nested arrays; for example, depth 2 gives
// "x": [[]].
std::string nested(int depth) {
    std::string s = R"({"format": "vxprint-report", "version": 1, "x": )";
    for (int i = 0; i < depth; ++i)
        s += "[";
    for (int i = 0; i < depth; ++i)
        s += "]";
    return s + "}";
}

// Each loop wraps the previous report in a new report holding one SubReport, and the outer
// template adds one more, so depth d gives d + 1 nested sub-reports and 6 gives 7.
std::string nestedSubReports(int depth) {
    std::string inner = "{}";
    for (int i = 0; i < depth; ++i)
        inner = R"({"reportHeader": {"controls": [{"type": "SubReport", "report": )" + inner + "}]}}";
    return R"({"format": "vxprint-report", "version": 1, "reportHeader": {"controls": [{"type": "SubReport", "report": )" +
           inner + "}]}}";
}

// `count` sections (report header, page header, ...) of `perSection` copies of `control`.
std::string sections(int count, int perSection, const std::string& control) {
    // count may be at most 3, since only three section names are listed.
    const char* names[] = {"reportHeader", "pageHeader", "reportFooter"};
    std::string s;
    for (int i = 0; i < count; ++i) {
        // Every section after the first is preceded by a comma; for example, sections(2, 1, c)
        // gives "reportHeader": {"controls": [c]}, "pageHeader": {"controls": [c]}.
        s += std::string(i ? ", " : "") + "\"" + names[i] + "\": {\"controls\": [";
        for (int k = 0; k < perSection; ++k)
            s += (k ? "," : "") + control;
        s += "]}";
    }
    return s;
}

// A Text control that names a total `count` times.
std::string referencesText(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[#Sum(amount)#]";
    // The text is inserted without escaping, which works because the repeated token holds no quote
    // or backslash.
    return R"({"type": "Text", "text": ")" + text + "\"}";
}

TEST(TemplateFile, BrokenOrHostileFilesEndWithAClearError) {
    const std::string head = R"({"format": "vxprint-report", "version": 1, )";
    const BadCase cases[] = {
        {"empty", "", "unexpected end of text"},
        {"truncated", std::string(kCanonical).substr(0, 300), "line 9"},
        {"trailing comma", head + R"("title": "x",})", "expected a quoted key"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"wrong format name", R"({"format": "other", "version": 1})", "not a report template"},
        {"no version", R"({"format": "vxprint-report"})", "no valid \"version\""},
        {"newer version", R"({"format": "vxprint-report", "version": 2})", "format version 2, newer"},
        {"huge page", head + R"("page": {"paper": "Custom", "width": 1e9}})",
         "template.page.width: 1e+09 is out of range"},
        {"huge font", head + R"("font": {"size": 1e9}})", "template.font.size"},
        {"negative length", head + R"("detailGrid": {"columns": [{"width": -5}]}})", "columns[0].width"},
        {"margins eat the paper", head + R"("page": {"paper": "A5", "margins": {"left": 80, "right": 80}}})",
         "margins"},
        {"unknown enum", head + R"("page": {"paper": "A9"}})", "unknown name \"A9\""},
        {"wrong type", head + R"("title": 5})", "template.title: must be a text"},
        {"duplicate key", head + R"("title": "a", "title": "b"})", "duplicate key \"title\""},
        {"number overflow", head + R"("title": 1e999})", "number out of range"},
        {"invalid utf-8", head + "\"title\": \"\xC3\x28\"}", "invalid UTF-8"},
        {"lone surrogate", head + R"("title": "\udc00"})", "unpaired surrogate"},
        {"deep nesting", nested(200), "nested more than 64 levels"},
        {"deep sub-reports", nestedSubReports(6), "nested more than 4 deep"},
        {"bad image", head + R"("reportHeader": {"controls": [{"type": "Image", "png": "@@@"}]}})",
         "not valid base64"},
        {"not a png", head + R"("reportHeader": {"controls": [{"type": "Image", "png": "AAAA"}]}})",
         "not a PNG or JPEG"},
        {"control without type", head + R"("reportHeader": {"controls": [{}]}})",
         "controls[0].type: missing"},
        {"fixed rows with groups", head + R"("detailGrid": {"rowsPerPage": 8, "groups": [{"field": "a"}]}})",
         "template.detailGrid.rowsPerPage: fixed rows per page cannot be used with groups"},
        {"fixed rows not whole", head + R"("detailGrid": {"rowsPerPage": 2.5}})",
         "template.detailGrid.rowsPerPage: 2.5 is not a whole number"},
        {"fixed rows negative", head + R"("detailGrid": {"rowsPerPage": -1}})",
         "-1 is out of range (0 to 1000)"},
        {"background not a picture", head + R"("background": {"picture": "AAAA"}})",
         "template.background.picture: is not a PNG or JPEG"},
        {"background opacity", head + R"("background": {"opacity": 2}})", "template.background.opacity"},
        {"too many columns",
         head + R"("detailGrid": {"columns": [)" +
             [] {
                 std::string s;
                 // One list of 5001 empty column objects, joined by commas.
                 for (int i = 0; i < 5001; ++i)
                     s += i ? ",{}" : "{}";
                 return s;
             }() +
             "]}}",
         "has 5001 entries"},
        // Bounds of the whole template: each section stays within its own list bound.
        {"too many controls", head + sections(3, 3400, R"({"type": "Line"})") + "}",
         "has 10200 controls; at most 10000"},
        {"too many references", head + sections(1, 1, referencesText(10001)) + "}",
         "has 10001 field references and totals; at most 10000"},
        {"references spread over controls and totals",
         head + sections(2, 2600, R"({"type": "Text", "text": "[#a#][#b#]"})") + ", " +
             R"("pageFooter": {"controls": [{"type": "Field", "field": "a", "aggregate": "Sum"}]}})",
         "has 10401 field references"},
    };
    // Every case must throw TemplateError. Acceptance fails the case, and an exception of any
    // other type escapes and fails the whole test.
    for (const auto& c : cases) {
        try {
            readTemplate(c.text);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos)
                << c.label << ": " << e.what();
        }
    }
}

// Whether a file is no template of this format at all decides what a user is told.
TEST(TemplateFile, TheErrorSaysWhetherTheTextIsATemplateAtAll) {
    const std::string head = R"({"format": "vxprint-report", "version": 1, )";
    const struct {
        const char* label;
        std::string text;
        bool notATemplate;
    } cases[] = {
        {"empty", "", true},
        {"plain text", "销售订单\n", true},
        {"another program's XML", "<?xml version=\"1.0\"?><Report/>", true},
        {"cut short", std::string(kCanonical).substr(0, 300), true},
        {"not an object", "[1, 2]", true},
        {"another format name", R"({"format": "other", "version": 1})", true},
        {"no format name", R"({"version": 1})", true},
        {"no version", R"({"format": "vxprint-report"})", false},
        {"newer version", R"({"format": "vxprint-report", "version": 2})", false},
        {"a bad value", head + R"("title": 5})", false},
    };
    // Text that is not a JSON object at all, or that lacks this format's name, counts as
    // NotATemplate. A known format with no version, a newer version or a bad value is a bad
    // template instead.
    for (const auto& c : cases) {
        try {
            readTemplate(c.text);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const TemplateError& e) {
            EXPECT_EQ(e.kind() == TemplateError::Kind::NotATemplate, c.notATemplate)
                << c.label << ": " << e.what();
        }
    }
    // The report keeps it with the reason, and a later success clears it.
    test::TempDir dir;
    test::writeFile(dir.file("other.grf"), "<Report/>");
    Report report;
    // A file that reads but holds XML is flagged as not a template.
    EXPECT_FALSE(report.LoadFromFile(dir.file("other.grf")));
    EXPECT_TRUE(report.LastErrorNotATemplate());
    EXPECT_FALSE(report.LoadFromFile(dir.file("missing.grf")));
    // A file that cannot be read at all must clear the flag, since nothing of it was seen.
    EXPECT_FALSE(report.LastErrorNotATemplate()) << "a file not read is not called foreign";
    EXPECT_FALSE(report.LoadFromFile(dir.file("other.grf")));
    // Loading foreign text again sets the flag, and a successful load must then clear it.
    ASSERT_TRUE(report.LoadFromText(kCanonical));
    EXPECT_FALSE(report.LastErrorNotATemplate());
}

TEST(TemplateFile, AHundredMegabyteStringIsRefusedBeforeParsing) {
    std::string text =
        R"({"format": "vxprint-report", "version": 1, "title": ")" + std::string(100u << 20, 'x') + "\"}";
    try {
        readTemplate(text);
        FAIL() << "accepted";
    } catch (const TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 67108864"), std::string::npos) << e.what();
    }
}

TEST(TemplateFile, FilesLoadAndSaveThroughTheReport) {
    test::TempDir dir;
    Report report;
    ASSERT_TRUE(report.LoadFromText(kCanonical)) << report.LastError();
    ASSERT_TRUE(report.SaveToFile(dir.file("a.grf"))) << report.LastError();
    // Saving writes the canonical text, so the file's bytes equal the text that was loaded.
    EXPECT_EQ(test::readFile(dir.file("a.grf")), kCanonical);

    Report other;
    ASSERT_TRUE(other.LoadFromFile(dir.file("a.grf")));
    EXPECT_EQ(other.Definition(), report.Definition());

    // A failed load keeps the old definition, says why, and makes the next generation fail with
    // that text rather than print an empty report.
    test::writeFile(dir.file("bad.grf"), "{\"format\": ");
    // The file breaks off after "format", so the parse fails.
    EXPECT_FALSE(other.LoadFromFile(dir.file("bad.grf")));
    EXPECT_NE(other.LastError().find("bad.grf"), std::string::npos);
    // The failed load leaves the earlier definition in place, with its title.
    EXPECT_EQ(other.Title(), "销售订单");
    EXPECT_FALSE(other.LoadFromFile(dir.file("missing.grf")));
    EXPECT_NE(other.LastError().find("cannot read template file"), std::string::npos);
    try {
        // Generating must throw with the latest failure, which names missing.grf rather than
        // bad.grf, instead of printing anything.
        other.Generate(std::make_shared<FixedMeasurer>());
        FAIL() << "generated after a failed load";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.grf"), std::string::npos);
    }
    // A successful load clears the failure.
    ASSERT_TRUE(other.LoadFromFile(dir.file("a.grf")));
    // After a successful load, generating works again.
    EXPECT_NO_THROW(other.Generate(std::make_shared<FixedMeasurer>()));
}

} // namespace
} // namespace vx::report
