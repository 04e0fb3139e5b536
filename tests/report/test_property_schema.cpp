// Every property the schema describes, for every model type: set on the model, saved, loaded and
// equal; left out of the file at its default; unknown keys kept in their object.
#include "report/model/property_schema.h"
#include "report/model/template_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace vx::report {
namespace {

using R = ReportDefinition;

// Where an object of type T stands in a definition: its JSON path in the file ("a.b.0": keys and
// list indexes) and how to reach it, making it (and what it needs to be written) when missing.
template <typename T> struct Place {
    // Dotted JSON path of the object in the saved file, with list indexes as numbers; the empty
    // path of kReport stands for the file's root object, which jsonAt returns unchanged.
    std::string path;
    // Called more than once on copies of the same definition, and on definitions read back from a
    // file, so it must return the existing object when it is already there rather than add a
    // second one.
    std::function<T&(R&)> at;
};

// Makes the report header on first use, so every later place that goes through it reaches the same
// section.
Section& header(R& d) {
    return d.reportHeader ? *d.reportHeader : d.reportHeader.emplace();
}
DetailGridDef& grid(R& d) {
    return d.detailGrid ? *d.detailGrid : d.detailGrid.emplace();
}
// The aggregate is set only when the column is first made; a later call with another `total`
// leaves an existing column as it is. Each roundTripAll starts from a fresh definition, so kTotal
// is the call that makes its column, with Sum.
Column& column(R& d, Aggregate total = Aggregate::None) {
    auto& columns = grid(d).columns;
    if (columns.empty()) columns.emplace_back().total.aggregate = total;
    return columns[0];
}

// The root needs nothing made, so it is returned as it is.
const Place<R> kReport{"", [](R& d) -> R& { return d; }};
const Place<Font> kFont{"font", [](R& d) -> Font& { return d.font; }};
// A page at A4 is handed out with paper Custom; any other paper is left alone, so a second call on
// the same definition changes nothing.
const Place<PageSetup> kPage{"page", [](R& d) -> PageSetup& {
                                 d.page.paper =
                                     d.page.paper == PaperSize::A4 ? PaperSize::Custom : d.page.paper;
                                 return d.page;
                             }};
const Place<Margins> kMargins{"page.margins", [](R& d) -> Margins& { return d.page.margins; }};
// A made parameter is named "p" because a parameter with an empty name is refused when read, as
// the range test below shows.
const Place<ParameterDef> kParameter{"parameters.0", [](R& d) -> ParameterDef& {
                                         if (d.parameters.empty()) d.parameters.emplace_back().name = "p";
                                         return d.parameters[0];
                                     }};
const Place<Section> kSection{"reportHeader", [](R& d) -> Section& { return header(d); }};
// The control is made with its defaults, without setting a type.
const Place<ControlDef> kControl{"reportHeader.controls.0", [](R& d) -> ControlDef& {
                                     auto& controls = header(d).controls;
                                     return controls.empty() ? controls.emplace_back() : controls[0];
                                 }};
const Place<DetailGridDef> kGrid{"detailGrid", [](R& d) -> DetailGridDef& { return grid(d); }};
const Place<RecordsetDef> kRecordset{"detailGrid.recordset",
                                     [](R& d) -> RecordsetDef& { return grid(d).recordset; }};
// A made field is named "f" because a field with no name is refused when read.
const Place<FieldDef> kField{"detailGrid.recordset.fields.0", [](R& d) -> FieldDef& {
                                 auto& fields = grid(d).recordset.fields;
                                 if (fields.empty()) fields.emplace_back().name = "f";
                                 return fields[0];
                             }};
const Place<Column> kColumn{"detailGrid.columns.0", [](R& d) -> Column& { return column(d); }};
const Place<TitleCell> kTitle{"detailGrid.columns.0.title",
                              [](R& d) -> TitleCell& { return column(d).title; }};
const Place<ContentCell> kContent{"detailGrid.columns.0.content",
                                  [](R& d) -> ContentCell& { return column(d).content; }};
// A "total" object is written while the column totals.
const Place<TotalCell> kTotal{"detailGrid.columns.0.total",
                              [](R& d) -> TotalCell& { return column(d, Aggregate::Sum).total; }};

// Reaches the same first control as kControl and gives its first rule a condition when the rule is
// made.
const Place<FormatRule> kRule{"reportHeader.controls.0.rules.0", [](R& d) -> FormatRule& {
                                  auto& controls = header(d).controls;
                                  auto& rules =
                                      (controls.empty() ? controls.emplace_back() : controls[0]).rules;
                                  if (rules.empty()) rules.emplace_back().condition = "1 = 1";
                                  return rules[0];
                              }};
// Same as kRule, but for the rules of the first column's content cell.
const Place<FormatRule> kCellRule{"detailGrid.columns.0.content.rules.0", [](R& d) -> FormatRule& {
                                      auto& rules = column(d).content.rules;
                                      if (rules.empty()) rules.emplace_back().condition = "1 = 1";
                                      return rules[0];
                                  }};
// The watermark is given a text only when it has none; an existing text is kept.
const Place<Watermark> kWatermark{"watermark", [](R& d) -> Watermark& {
                                      if (d.watermark.text.empty()) d.watermark.text = "作废";
                                      return d.watermark;
                                  }};

// The member of the file's JSON at `path`, or null.
const Json* jsonAt(const Json& root, const std::string& path) {
    // Walks the path one part at a time from the root and stops with null at the first part that
    // is missing.
    const Json* j = &root;
    std::istringstream parts(path);
    for (std::string part; j && std::getline(parts, part, '.');) {
        // Inside an array the part is read as an index, e.g. "detailGrid.columns.0" takes element
        // 0 of "columns". An index past the end gives null, and a part that is not a number makes
        // stoul throw.
        if (j->isArray()) {
            const std::size_t i = std::stoul(part);
            j = i < j->asArray().size() ? &j->asArray()[i] : nullptr;
        } else {
            j = j->find(part);
        }
    }
    return j;
}

// A value of the property other than its default and than `current`, within its range.
PropertyValue sampleFor(const PropertyInfo& p, const PropertyValue& current) {
    // The sample must differ from the default so the key is written, and from the current value so
    // setting it shows a change.
    const auto differs = [&](const PropertyValue& v) { return v != p.def && v != current; };
    switch (p.kind) {
    case ValueKind::Number:
        // Tries the candidates in order and takes the first inside [min, max]. For a range of 0 to
        // 50 mm, 150 is out and 12.5 is taken; if none fits, control falls through to the failure
        // below.
        for (double v : {150.0, 12.5, 0.75})
            if (v >= p.min && v <= p.max && differs(v)) return v;
        break;
    case ValueKind::Bool:
        // The negation of the current value; a current value that is not a bool gives true.
        return !(std::holds_alternative<bool>(current) && std::get<bool>(current));
    case ValueKind::Choice:
        // The first choice name that is neither the default nor the current value.
        for (const Choice& c : p.choices)
            if (differs(std::string(c.name))) return std::string(c.name);
        break;
    case ValueKind::Color:
        return std::string("#12AB34");
    case ValueKind::Image:
        // The bytes include a zero, so the length is given to keep the string from stopping there.
        return std::string("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
    case ValueKind::Text:
        // Both texts carry non-ASCII characters, which must survive writing and reading.
        if (p.editor == EditorKind::Expression) return std::string("单价 * 2 > 0");
        return std::string("样例 [#m_billcode#]");
    default:
        break;
    }
    // Reached when no sample fits the property; the empty value returned shows as "(unset)" in
    // describe.
    ADD_FAILURE() << p.json << ": no sample value";
    return {};
}

// Turns a value into a string so the comparisons print readably; doubles go through to_string, so
// 12.5 reads "12.500000".
std::string describe(const PropertyValue& v) {
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    return "(unset)";
}

// Sets the property (of the object at `path` in `base`, through `on`) to a sample value: it saves,
// loads and compares equal; set back to its default it leaves the file.
template <typename T, typename P>
void roundTrip(const R& base, const Place<T>& place, const Property<P>& p, std::function<P&(T&)> on,
               const std::string& objectPath) {
    SCOPED_TRACE(place.path + " " + std::string(p.json));
    // Each property starts from its own copy of the same base, so samples never build up across
    // properties.
    R def = base;
    P& object = on(place.at(def));
    // The sample is chosen against the value the object has now, which may differ from the schema
    // default.
    const PropertyValue sample = sampleFor(p, p.get(object));
    p.set(object, PropertyValue(sample));
    // An ASSERT, so a property whose set does not stick skips the file checks that follow.
    ASSERT_EQ(describe(p.get(object)), describe(sample)) << "set, then get";
    const std::string text = writeTemplate(def);
    const R back = readTemplate(text);
    // The whole definition must come back equal, not only this property.
    EXPECT_EQ(back, def) << text;
    R loaded = back;
    // Reads the value back through the same place and accessor on the loaded definition.
    EXPECT_EQ(describe(p.get(on(place.at(loaded)))), describe(sample)) << text;
    const Json written = parseJson(text);
    const Json* inFile = jsonAt(written, objectPath);
    // The key must sit in the object at objectPath, not just anywhere in the text.
    EXPECT_TRUE(inFile && inFile->find(p.json)) << "written: " << text;

    // A required property has no default state to test.
    if (!p.required.empty()) return; // no default: the file must say it
    // `object` still refers into `def`, so this resets the same definition that was written above.
    p.set(object, PropertyValue(p.def));
    const std::string atDefault = writeTemplate(def);
    const Json writtenAtDefault = parseJson(atDefault);
    inFile = jsonAt(writtenAtDefault, objectPath);
    // A property marked always must stay in the file even at its default; every other one must be
    // gone.
    if (p.always)
        EXPECT_TRUE(inFile && inFile->find(p.json)) << "always written: " << atDefault;
    else
        EXPECT_FALSE(inFile && inFile->find(p.json)) << "left out at its default: " << atDefault;
    // A file with the property left out must still load to the same definition.
    EXPECT_EQ(readTemplate(atDefault), def) << atDefault;
}

// Every property of T at its place: scalars, each property of its fonts and every border side.
template <typename T> int roundTripAll(const Place<T>& place) {
    R base;
    // Makes the place's object in the base, so every copy taken from it already has the object.
    place.at(base);
    int count = 0;
    for (const Property<T>& p : schemaOf<T>()) {
        switch (p.kind) {
        // Skipped before the count, so parts add nothing to the returned total.
        case ValueKind::Part:
            continue; // places of their own
        case ValueKind::Font:
            // Each font property is tested through the member pointer, at the font's own path,
            // e.g. "reportHeader.controls.0.font"; at the root the dot is left off, giving just
            // the font's key.
            for (const Property<Font>& f : schemaOf<Font>())
                roundTrip<T, Font>(
                    base, place, f, [&p](T& t) -> Font& { return t.*p.font; },
                    place.path + (place.path.empty() ? "" : ".") + std::string(p.json));
            break;
        // A border is saved as a list of the names of its set sides, so each side is set alone and
        // its quoted name must appear in the text.
        case ValueKind::Border: // a list of the set sides' names
            for (const Property<Border>& side : schemaOf<Border>()) {
                SCOPED_TRACE(place.path + " border " + std::string(side.json));
                R def = base;
                side.set(place.at(def).*p.border, true);
                const std::string text = writeTemplate(def);
                EXPECT_EQ(readTemplate(text), def) << text;
                EXPECT_NE(text.find("\"" + std::string(side.json) + "\""), std::string::npos) << text;
            }
            break;
        default:
            roundTrip<T, T>(
                base, place, p, [](T& t) -> T& { return t; }, place.path);
        }
        // A font or border property counts once, however many sub-properties it checked.
        ++count;
    }
    return count;
}

// Each place must yield at least one counted property, so a place whose properties are all parts
// fails here.
TEST(PropertySchema, EveryPropertySavesLoadsAndIsLeftOutAtItsDefault) {
    EXPECT_GT(roundTripAll(kReport), 0);
    EXPECT_GT(roundTripAll(kFont), 0);
    EXPECT_GT(roundTripAll(kPage), 0);
    EXPECT_GT(roundTripAll(kMargins), 0);
    EXPECT_GT(roundTripAll(kParameter), 0);
    EXPECT_GT(roundTripAll(kSection), 0);
    EXPECT_GT(roundTripAll(kControl), 0);
    EXPECT_GT(roundTripAll(kGrid), 0);
    EXPECT_GT(roundTripAll(kRecordset), 0);
    EXPECT_GT(roundTripAll(kField), 0);
    EXPECT_GT(roundTripAll(kColumn), 0);
    EXPECT_GT(roundTripAll(kTitle), 0);
    EXPECT_GT(roundTripAll(kContent), 0);
    EXPECT_GT(roundTripAll(kTotal), 0);
    EXPECT_GT(roundTripAll(kRule), 0);
    EXPECT_GT(roundTripAll(kCellRule), 0);
    EXPECT_GT(roundTripAll(kWatermark), 0);
}

// A total's format set before the column totals is kept: the "total" object then says "None".
TEST(PropertySchema, ATotalsFormatIsKeptBeforeTheColumnTotals) {
    R def;
    // Goes through column() without an aggregate, so the column has a format while its aggregate
    // stays None.
    column(def).total.format = "#,##0.00";
    const std::string text = writeTemplate(def);
    // The whole fragment is matched, so the writer's key order and spacing are part of this test.
    EXPECT_NE(text.find(R"("total": {"aggregate": "None", "format": "#,##0.00"})"), std::string::npos)
        << text;
    EXPECT_EQ(readTemplate(text), def);
}

// A key this version does not know, first in its object, is kept there: after the object's known
// keys when saved, quietly.
template <typename T> void unknownKeySurvives(const Place<T>& place) {
    SCOPED_TRACE(place.path);
    R def;
    // Makes the object so that saving can write at least part of the path.
    place.at(def);
    Json json = parseJson(writeTemplate(def));
    // Objects the file leaves out at their defaults are appended as empty objects along the way; a
    // missing list element makes at() throw instead.
    Json* object = &json; // made along the path where the file leaves it out
    std::istringstream parts(place.path);
    for (std::string part; std::getline(parts, part, '.');) {
        if (object->isArray()) {
            object = &object->asArray().at(std::stoul(part));
            continue;
        }
        auto& members = object->asObject();
        auto it =
            std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == part; });
        object = it != members.end() ? &it->second : &members.emplace_back(part, Json::Object{}).second;
    }
    const Json value(Json::Array{Json(true), Json("二")});
    // Put first, so keeping it means moving it after the known keys, which the last check below
    // looks for.
    object->asObject().insert(object->asObject().begin(), {"laterKey", value});
    std::vector<std::string> warnings;
    R loaded = readTemplate(writeJson(json), &warnings);
    // The streamed message is only evaluated when the expectation fails, so front() is only read
    // when there is a warning.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The unknown key must land in this object's own extra, once.
    ASSERT_EQ(place.at(loaded).extra.size(), 1u);
    const Json saved = parseJson(writeTemplate(loaded));
    const Json* back = jsonAt(saved, place.path);
    ASSERT_TRUE(back && !back->asObject().empty()) << writeJson(saved);
    // The unknown key comes back unchanged as the object's last member.
    EXPECT_EQ(back->asObject().back(), (Json::Member{"laterKey", value}));
}

TEST(PropertySchema, UnknownKeysStayInTheirObject) {
    unknownKeySurvives(kReport);
    unknownKeySurvives(kFont);
    unknownKeySurvives(kPage);
    unknownKeySurvives(kMargins);
    unknownKeySurvives(kParameter);
    unknownKeySurvives(kSection);
    unknownKeySurvives(kControl);
    unknownKeySurvives(kGrid);
    unknownKeySurvives(kRecordset);
    unknownKeySurvives(kField);
    unknownKeySurvives(kColumn);
    unknownKeySurvives(kTitle);
    unknownKeySurvives(kContent);
    unknownKeySurvives(kTotal);
    unknownKeySurvives(kRule);
    unknownKeySurvives(kWatermark);
}

// The file refuses what the property does not take, naming the place.
TEST(PropertySchema, ValuesOutsideAPropertyAreRefusedWithItsRange) {
    struct Case {
        const char* body;
        const char* message;
    };
    // Each message is matched as a substring of the error, so a partial message like the line
    // width one passes whatever place name precedes it.
    const Case cases[] = {
        {R"("detailGrid": {"rowHeight": 0.4})", "detailGrid.rowHeight: 0.4 is out of range (0.5 to 5000 mm)"},
        {R"("detailGrid": {"padding": 51})", "detailGrid.padding: 51 is out of range (0 to 50 mm)"},
        {R"("font": {"size": 0.5})", "template.font.size: 0.5 is out of range (1 to 400 pt)"},
        {R"("page": {"paper": "Custom", "width": 9})", "page.width: 9 is out of range (10 to 5000 mm)"},
        {R"("page": {"margins": {"top": 1001}})", "page.margins.top: 1001 is out of range (0 to 1000 mm)"},
        {R"("reportHeader": {"controls": [{"type": "Line", "lineWidth": 21}]})",
         "lineWidth: 21 is out of range"},
        {R"("reportHeader": {"controls": [{"type": "Text", "color": "red"}]})",
         "must be a colour \"#RRGGBB\""},
        {R"("reportHeader": {"controls": [{"type": "Text", "border": ["Middle"]}]})",
         "unknown side \"Middle\""},
        {R"("reportHeader": {"visible": 1})", "reportHeader.visible: must be true or false"},
        {R"("detailGrid": {"columns": [{"content": {"align": "Justify"}}]})", "unknown name \"Justify\""},
        {R"("detailGrid": {"recordset": {"fields": [{"type": "Float"}]}})",
         "fields[0].name: a field needs a name"},
        {R"("parameters": [{"name": ""}])", "parameters[0].name: a parameter needs a name"},
    };
    for (const Case& c : cases) {
        // Each body is spliced into a minimal file with its format and version keys, so only the
        // body's values can be at fault.
        const std::string text = std::string(R"({"format": "vxprint-report", "version": 1, )") + c.body + "}";
        try {
            readTemplate(text);
            // Reached only when the bad value was read without an exception.
            ADD_FAILURE() << c.body << ": accepted";
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.body << ": " << e.what();
        }
    }
}

// The property editor's order: the file's, but a property shown after another follows it.
TEST(PropertySchema, TheEditorOrderMovesPropertiesAfterTheirKey) {
    std::vector<std::string_view> keys;
    for (const auto* p : editorOrder(schemaOf<ControlDef>()))
        keys.push_back(p->key);
    // Compared as a whole list, so any key added, dropped or moved in the control schema must be
    // reflected here.
    const std::vector<std::string_view> expected{
        "type",      "name",      "left",       "top",       "width",  "height",    "text",
        "field",     "aggregate", "expression", "parameter", "format", "font",      "color",
        "fill",      "align",     "valign",     "wordWrap",  "border", "lineWidth", "lineStyle",
        "symbology", "showText",  "png",        "fit",       "report", "rules"};
    EXPECT_EQ(keys, expected);
}

} // namespace
} // namespace vx::report
