/*
 * Reads a report template's JSON text into a ReportDefinition and writes one back, checking it on
 * the way in. Each model object is walked through its type's schema in file order: a Reader takes
 * the keys the schema names and turns scalars into PropertyValues checked against kind and range.
 * Font, Border and Part properties go to helpers or to the caller's lambda, which recurse into
 * sections, controls, grids and sub-reports; the Writer mirrors this and leaves out defaults and
 * empty parts. Keys no schema asked for land in each object's `extra` and are appended after the
 * known keys on save, with a warning when one looks like a slip of a known key. After the tree is
 * read, readTemplate bounds its total size and parses every expression and reference, so a faulty
 * file is refused with the path of its first fault.
 */
#include "report/model/template_file.h"

#include "platform/ascii.h"
#include "platform/base64.h"
#include "platform/text_file.h"
#include "report/model/display_format.h"
#include "report/model/expression.h"
#include "report/model/picture.h"
#include "report/model/property_schema.h"
#include "report/model/value_coercion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vx::report {

namespace {

// Bounds that keep a hostile or broken file from asking for absurd work or memory (those of single
// values are the properties' ranges, property_schema.cpp).
constexpr std::size_t kMaxItems = 5000; // controls of a section, columns, fields, parameters
// Counted from the main report at depth 0: readControl refuses a nested report once the holding
// report's depth reaches this, so sub-reports sit at depths 1 to 4 and one at depth 4 cannot hold
// another.
constexpr int kMaxSubReportDepth = 4;
// Of the whole template, sub-reports included: each control and each reference is painted on
// every page, so these bound the work a page can ask for.
constexpr std::size_t kMaxControls = 10000;
// `[#name#]` in texts, field boxes with an aggregate, expressions and conditional formats
constexpr std::size_t kMaxReferences = 10000;

// `where` is a dotted path built by Reader::at and itemAt, such as
// "template.detailGrid.columns[2].content", so each fault names its place in the file.
[[noreturn]] void failAt(const std::string& where, const std::string& what) {
    throw TemplateError("template error at " + where + ": " + what);
}

// "%g" keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 25 gives "25",
// 1234567 gives "1.23457e+06"; 64 bytes hold any double printed this way.
std::string numberText(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// --- reading ------------------------------------------------------------------------------------

// Where the warnings of the template being read go (set by readTemplate for its caller).
thread_local std::vector<std::string>* tWarnings = nullptr;

// A key one slip away from a known one: the same but for ASCII case, or one character added,
// dropped or changed, or two neighbours swapped (known keys of four characters or more).
bool isNearMiss(std::string_view key, std::string_view known) {
    // A pure difference of case counts for keys of any length; the one-edit tests below apply only
    // to known keys of four characters or more.
    if (key == known) return false;
    if (platform::equalsIgnoreCase(key, known)) return true;
    if (known.size() < 4) return false;
    // Lower case on both sides, so "Heigth" against "height" is one swap rather than a case change
    // plus two changed characters.
    const std::string a = platform::asciiLower(key), b = platform::asciiLower(known);
    const std::string& longer = a.size() >= b.size() ? a : b;
    const std::string& shorter = a.size() >= b.size() ? b : a;
    // Lengths that differ by two or more cannot be one edit apart.
    if (longer.size() - shorter.size() > 1) return false;
    // `i` ends at the first position where the two differ, or at the shorter's length; for "widht"
    // against "width" it is 3.
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    if (longer.size() == shorter.size()) { // one changed, or two neighbours swapped
        // One changed character: everything after position i matches, as "heighx" against "height"
        // (i = 5, nothing left to compare).
        if (longer.compare(i + 1, std::string::npos, shorter, i + 1) == 0) return true;
        // Two neighbours swapped: for "widht" against "width", i = 3, a[3] is b[4] ('h'), a[4] is
        // b[3] ('t'), and nothing follows.
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               a.compare(i + 2, std::string::npos, b, i + 2) == 0;
    }
    // One added or dropped: the longer past i equals the shorter from i, as "heigt" against
    // "height": i = 4, and "t" matches "t".
    return longer.compare(i + 1, std::string::npos, shorter, i) == 0; // one added or dropped
}

// Wraps one JSON object at a path. Every take for an object must come before rest(), or keys still
// to be asked for would be kept as unknown and their slips go unwarned.
class Reader {
  public:
    // A value that is not an object fails here, so the other methods can assume one; used_ holds
    // one flag per member, in the object's own order.
    Reader(const Json& json, std::string where) : where_(std::move(where)) {
        if (!json.isObject()) failAt(where_, "must be an object");
        object_ = &json.asObject();
        used_.assign(object_->size(), false);
    }

    const std::string& where() const { return where_; }
    // "template.page" with "margins" gives "template.page.margins".
    std::string at(std::string_view key) const { return where_ + "." + std::string(key); }

    // The key is remembered whether or not the object has it, so rest() can match leftovers
    // against it. The search is linear and the first member with the key wins; a duplicate later
    // in the object stays unused and is kept by rest() without a warning, since isNearMiss refuses
    // equal keys.
    const Json* take(std::string_view key) {
        if (std::find(known_.begin(), known_.end(), key) == known_.end()) known_.emplace_back(key);
        for (std::size_t i = 0; i < object_->size(); ++i) {
            if ((*object_)[i].first == key) {
                used_[i] = true;
                return &(*object_)[i].second;
            }
        }
        return nullptr;
    }

    // An absent key gives null; a present one that is not a list, or has more than kMaxItems
    // entries, fails before any entry is read.
    const Json::Array* array(std::string_view key) {
        const Json* v = take(key);
        if (!v) return nullptr;
        if (!v->isArray()) failAt(at(key), "must be a list");
        if (v->asArray().size() > kMaxItems)
            failAt(at(key), "has " + std::to_string(v->asArray().size()) + " entries; at most " +
                                std::to_string(kMaxItems) + " are allowed");
        return &v->asArray();
    }

    // The keys this version does not know, kept for the next save. One that is a slip of a known
    // key is a typo rather than an extension: the caller is warned, naming its path.
    Json::Object rest() const {
        // Unused members come out in the object's order; a warning is collected only while
        // readTemplate has set a sink, and at most one per key, naming the first known key it is a
        // slip of.
        Json::Object out;
        for (std::size_t i = 0; i < object_->size(); ++i) {
            if (used_[i]) continue;
            const std::string& key = (*object_)[i].first;
            if (tWarnings)
                for (std::string_view known : known_)
                    if (isNearMiss(key, known)) {
                        tWarnings->push_back("template warning at " + at(key) +
                                             ": unknown key, taken for \"" + std::string(known) +
                                             "\" mistyped; it is kept but has no effect");
                        break;
                    }
            out.push_back((*object_)[i]);
        }
        return out;
    }

  private:
    // Every key asked for, present or not: the schema's names and literals, which outlive the reader.
    std::vector<std::string_view> known_;
    std::string where_;
    // Points into the Json given to the constructor, which must outlive the reader.
    const Json::Object* object_;
    std::vector<bool> used_;
};

// --- properties -----------------------------------------------------------------------------------
// Objects are read and written property by property in the order of their type's schema
// (property_schema.h). A Part (a list, an object of its own, a sub-report) is handed to the
// caller's function with its key, at its place in that order: so the keys come out in the file's
// order, the known keys (for the warnings) are known in it, and the first fault found is the first
// in it.

struct NoParts {
    // The part handler for types read with no parts of their own: a Part key is neither taken nor
    // written, so a member under it ends in `extra`.
    void operator()(std::string_view) const {}
};

// The value of a scalar property as the file holds it, checked against what the property takes.
PropertyValue checkedValue(const Json& v, const PropertyInfo& p, const Reader& r) {
    // Only readScalar calls this, so only scalar kinds matter. The kind is checked first, then
    // wholeness, then range: with 0 to 100 "mm", 120 fails as "120 is out of range (0 to 100 mm)",
    // and 2.5 on a whole property fails for not being whole before its range is looked at.
    switch (p.kind) {
    case ValueKind::Number: {
        if (!v.isNumber()) failAt(r.at(p.json), "must be a number");
        const double x = v.asNumber();
        if (p.whole && x != std::trunc(x)) failAt(r.at(p.json), numberText(x) + " is not a whole number");
        if (x < p.min || x > p.max)
            failAt(r.at(p.json), numberText(x) + " is out of range (" + numberText(p.min) + " to " +
                                     numberText(p.max) + (p.unit.empty() ? "" : " ") + std::string(p.unit) +
                                     ")");
        return x;
    }
    case ValueKind::Bool:
        if (!v.isBool()) failAt(r.at(p.json), "must be true or false");
        return v.asBool();
    case ValueKind::Choice:
        if (!v.isString()) failAt(r.at(p.json), "must be a name");
        // Names are compared exactly, case included, with the schema's choices; the name itself is
        // the value, which the property's set turns into the model's value.
        if (std::none_of(p.choices.begin(), p.choices.end(),
                         [&](const Choice& c) { return c.name == v.asString(); }))
            failAt(r.at(p.json), "unknown name \"" + v.asString() + "\"");
        return v.asString();
    case ValueKind::Color:
        if (!v.isString() || !parseColor(v.asString())) failAt(r.at(p.json), "must be a colour \"#RRGGBB\"");
        return v.asString();
    case ValueKind::Image: {
        if (!v.isString()) failAt(r.at(p.json), "must be a text");
        const std::string& encoded = v.asString();
        // The byte count is estimated from the encoded length before decoding, so an oversized
        // picture is refused before its bytes are allocated: each 4 base64 characters carry 3
        // bytes, so 8 characters count as 6 bytes.
        if (encoded.size() / 4 * 3 > kMaxPictureBytes)
            failAt(r.at(p.json), "the image is larger than 16 MiB");
        auto bytes = platform::base64DecodeStrict(encoded);
        if (!bytes) failAt(r.at(p.json), "is not valid base64");
        if (!pictureFormat(*bytes)) failAt(r.at(p.json), "is not a PNG or JPEG image");
        // The decoded bytes become the text alternative; scalarJson encodes them to base64 again
        // on write.
        return std::move(*bytes);
    }
    case ValueKind::Text:
    case ValueKind::Font:
    case ValueKind::Border:
    case ValueKind::Part:
        break;
    }
    // Text properties land here; Font, Border and Part never reach this function, as
    // readProperties routes them elsewhere.
    if (!v.isString()) failAt(r.at(p.json), "must be a text");
    return v.asString();
}

// The value is taken by value so a text can be moved into the Json. It must not be unset, as
// std::get would throw; writeProperties drops unset values before calling.
Json scalarJson(ValueKind kind, PropertyValue v) {
    if (const auto* x = std::get_if<double>(&v)) return Json(*x);
    if (const auto* b = std::get_if<bool>(&v)) return Json(*b);
    std::string& text = std::get<std::string>(v);
    return Json(kind == ValueKind::Image ? platform::base64Encode(text) : std::move(text));
}

// An absent key leaves the member as the object already holds it: the model's default, or the base
// that readObject was given. A required property fails when absent or when its text is empty.
template <typename T> void readScalar(Reader& r, T& obj, const Property<T>& p) {
    const Json* v = r.take(p.json);
    PropertyValue value = v ? checkedValue(*v, p, r) : PropertyValue();
    if (!p.required.empty()) {
        const auto* text = std::get_if<std::string>(&value);
        if (!v || (text && text->empty())) failAt(r.at(p.json), std::string(p.required));
    }
    if (v) p.set(obj, std::move(value));
}

Font readFont(const Json& json, const std::string& where);
Border readBorder(Reader& r, std::string_view key);

// The `only` predicates and the part lambda see `obj` as filled so far, so a predicate that
// depends on another property sees that property's file value only when the schema lists it
// earlier. A property that does not exist for `obj` is not taken, so its key, if present, falls to
// rest() and is kept as unknown.
template <typename T, typename ReadPart = NoParts>
void readProperties(Reader& r, T& obj, ReadPart&& readPart = {}) {
    for (const Property<T>& p : schemaOf<T>()) {
        if (!p.existsIn(obj)) continue;
        switch (p.kind) {
        case ValueKind::Font:
            // A missing key keeps the font the object holds; a present one is read as an object of
            // its own, with its unknown keys in the font's `extra`.
            if (const Json* v = r.take(p.json)) obj.*p.font = readFont(*v, r.at(p.json));
            break;
        case ValueKind::Border:
            // Assigned whether or not the key is there: an absent border becomes an empty Border.
            obj.*p.border = readBorder(r, p.json);
            break;
        case ValueKind::Part:
            readPart(p.json);
            break;
        default:
            readScalar(r, obj, p);
        }
    }
}

// An object of no parts; what it leaves out stays as in `obj`.
template <typename T> T readObject(const Json& json, const std::string& where, T obj = {}) {
    // Meant for types without parts (NoParts), with the file's values laid over `obj`.
    Reader r(json, where);
    readProperties(r, obj);
    obj.extra = r.rest();
    return obj;
}

Font readFont(const Json& json, const std::string& where) {
    return readObject<Font>(json, where);
}

// "All", or a list of the sides' names.
Border readBorder(Reader& r, std::string_view key) {
    // Only the exact text "All" is taken as a name; each list entry must be the file name of a
    // side in schemaOf<Border>(). A repeated side is set again, and an empty list sets none.
    const Json* v = r.take(key);
    Border b;
    if (!v) return b;
    if (v->isString() && v->asString() == "All") return Border{true, true, true, true};
    if (!v->isArray()) failAt(r.at(key), "must be \"All\" or a list of sides");
    const auto& sides = schemaOf<Border>();
    for (const auto& side : v->asArray()) {
        const std::string s = side.isString() ? side.asString() : std::string();
        auto it = std::find_if(sides.begin(), sides.end(), [&](const auto& p) { return p.json == s; });
        if (it == sides.end()) failAt(r.at(key), "unknown side \"" + s + "\"");
        it->set(b, true);
    }
    return b;
}

Json borderJson(const Border& b) {
    // All four sides write "All", which readBorder maps back to all four; otherwise the set sides'
    // names follow in the Border schema's order. Only called when any side is set, so the list is
    // not empty.
    if (b.left && b.top && b.right && b.bottom) return Json("All");
    Json::Array sides;
    for (const auto& p : schemaOf<Border>())
        if (p.get(b) == PropertyValue(true)) sides.emplace_back(std::string(p.json));
    return Json(std::move(sides));
}

// Collects members in the order of the calls, which follow the schema, so the file's keys come out
// in schema order with the unknown ones last.
class Writer {
  public:
    void put(std::string_view key, Json value) { object_.emplace_back(std::string(key), std::move(value)); }
    // An object, unless it is empty.
    void child(std::string_view key, Json j) {
        // `j` must be an object; one whose properties are all default and whose `extra` is empty
        // is left out, so default margins write no "margins" key.
        if (!j.asObject().empty()) put(key, std::move(j));
    }
    Json finish(const Json::Object& extra) {
        // Unknown keys from reading go after the known ones: their order among themselves is kept,
        // not their place among the known keys.
        for (const auto& m : extra)
            object_.push_back(m);
        return Json(std::move(object_));
    }

  private:
    Json::Object object_;
};

// Declared ahead because writeProperties writes fonts through it.
template <typename T> Json objectJson(const T& obj, const T* defaults = nullptr);

// `defaults`: what the file leaves out, when not the model's defaults.
template <typename T, typename WritePart = NoParts>
void writeProperties(Writer& w, const T& obj, WritePart&& writePart = {}, const T* defaults = nullptr) {
    // A property whose `only` fails for `obj` is not written even when it holds a value, matching
    // readProperties, which would not take it.
    for (const Property<T>& p : schemaOf<T>()) {
        if (!p.existsIn(obj)) continue;
        switch (p.kind) {
        case ValueKind::Font:
            w.child(p.json, objectJson(obj.*p.font));
            break;
        case ValueKind::Border:
            // A border with no side set is left out; reading an absent border gives an empty
            // Border, so the round trip holds.
            if ((obj.*p.border).any()) w.put(p.json, borderJson(obj.*p.border));
            break;
        case ValueKind::Part:
            writePart(p.json);
            break;
        default: {
            // One default-constructed T per type, built on first use, serves as the base when no
            // `defaults` are given.
            static const T kModelDefaults{};
            // A value equal to the base is left out, because readScalar leaves an absent key at
            // that same base; optional properties are written whenever set, and `always` ones
            // regardless. The base must match the reader's, which is why totals are compared with
            // kFileTotal.
            if (!p.always && !p.optional && p.same(obj, defaults ? *defaults : kModelDefaults)) break;
            PropertyValue v = p.get(obj);
            if (std::holds_alternative<std::monostate>(v)) break; // an optional one unset
            w.put(p.json, scalarJson(p.kind, std::move(v)));
        }
        }
    }
}

template <typename T> Json objectJson(const T& obj, const T* defaults) {
    Writer w;
    writeProperties(w, obj, NoParts{}, defaults);
    return w.finish(obj.extra);
}

// --- the model's objects, their parts by hand -------------------------------------------------------

platform::Variant readParameterValue(const Json& v, DataType type, const std::string& where) {
    // Chosen by the JSON kind; the parameter's type only steers numbers and texts, so true stays a
    // bool whatever the type.
    switch (v.kind()) {
    case Json::Kind::Null:
        return {};
    case Json::Kind::Bool:
        return platform::Variant(v.asBool());
    case Json::Kind::Number:
        // An Integer parameter gets an int32 only for a whole number strictly between -2147483648
        // and 2147483648: 42 becomes int32 42, while 42.5 and 3e9 stay doubles.
        if (type == DataType::Integer && v.asNumber() == std::trunc(v.asNumber()) &&
            std::fabs(v.asNumber()) < 2147483648.0)
            return platform::Variant(static_cast<std::int32_t>(v.asNumber()));
        return platform::Variant(v.asNumber());
    case Json::Kind::String: {
        // A text that reads as no date stays a text, as a value set on the parameter would.
        const auto dt = type == DataType::DateTime ? parseDateTime(v.asString()) : std::nullopt;
        // A DateTime text without a space whose moment falls on a whole day (seconds a multiple of
        // 86400, as 172800 for day 2) becomes a Date. parameterValueJson writes DateTimes with a
        // time part, which holds a space, so a DateTime at midnight reads back as a DateTime, not
        // a Date.
        if (dt && v.asString().find(' ') == std::string::npos && dt->seconds % 86400 == 0)
            return platform::Variant(platform::Date{static_cast<std::int32_t>(dt->seconds / 86400)});
        if (dt) return platform::Variant(*dt);
        return platform::Variant(v.asString());
    }
    // Lists and objects fail; failAt throws, so no value is returned here.
    default:
        failAt(where, "must be a text, a number or true/false");
    }
}

// Mirrors readParameterValue: an int32 is written as a plain number and read back as int32 only
// for Integer parameters; a Date is written without a space and a DateTime with one, which keeps
// them apart on reading.
Json parameterValueJson(const platform::Variant& v) {
    struct Visitor {
        Json operator()(std::monostate) const { return Json(); }
        Json operator()(std::int32_t i) const { return Json(static_cast<double>(i)); }
        Json operator()(double d) const { return Json(d); }
        Json operator()(bool b) const { return Json(b); }
        Json operator()(platform::Date d) const {
            return Json(formatDateTime(platform::civilFromDateTime(platform::toDateTime(d)), "yyyy-MM-dd"));
        }
        Json operator()(platform::DateTime d) const {
            return Json(formatDateTime(platform::civilFromDateTime(d), "yyyy-MM-dd HH:mm:ss"));
        }
        Json operator()(const std::string& s) const { return Json(s); }
    };
    return std::visit(Visitor{}, v.storage());
}

// "template.parameters" and 3 give "template.parameters[3]".
std::string itemAt(const std::string& list, std::size_t i) {
    return list + "[" + std::to_string(i) + "]";
}

// An absent key gives no rules; each entry is read as an object of no parts.
std::vector<FormatRule> readRules(Reader& r, std::string_view key) {
    std::vector<FormatRule> rules;
    if (const auto* list = r.array(key))
        for (std::size_t i = 0; i < list->size(); ++i)
            rules.push_back(readObject<FormatRule>((*list)[i], itemAt(r.at(key), i)));
    return rules;
}

void writeRules(Writer& w, std::string_view key, const std::vector<FormatRule>& rules) {
    // An empty list is left out, which readRules reads back as empty.
    if (rules.empty()) return;
    Json::Array list;
    for (const auto& rule : rules)
        list.push_back(objectJson(rule));
    w.put(key, Json(std::move(list)));
}

// `depth` is that of the report holding the control, handed on to a sub-report one level deeper.
ControlDef readControl(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    ControlDef c;
    // Runs at each Part's place in schema order, so c.type here is the file's type only if the
    // schema lists it before these parts.
    readProperties(r, c, [&](std::string_view key) { // "report": a sub-report's definition; "rules"
        if (key == "rules") {
            c.rules = readRules(r, key);
        } else if (const Json* sub = r.take(key)) {
            // A report under any other control type is refused rather than kept.
            if (c.type != ControlType::SubReport)
                failAt(r.at(key), "only a SubReport control holds a report");
            if (depth >= kMaxSubReportDepth)
                failAt(r.at(key),
                       "sub-reports are nested more than " + std::to_string(kMaxSubReportDepth) + " deep");
            // Read as a full report one level deeper, with its own parts, unknown keys and checks;
            // depth above 0 also makes checkLabels refuse labels in it.
            c.subReport = NestedReport(reportFromJson(*sub, r.at(key), depth + 1));
        } else if (c.type == ControlType::SubReport) {
            // A SubReport control without the key still gets NestedReport() assigned.
            c.subReport = NestedReport();
        }
    });
    c.extra = r.rest();
    return c;
}

Json controlJson(const ControlDef& c) {
    Writer w;
    // The sub-report is written whenever c.subReport holds one, whatever the control's type.
    writeProperties(w, c, [&](std::string_view key) {
        if (key == "rules")
            writeRules(w, key, c.rules);
        else if (c.subReport)
            w.put(key, reportToJson(**c.subReport));
    });
    return w.finish(c.extra);
}

// Controls are read at the depth of the report that holds the section.
Section readSection(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    Section s;
    readProperties(r, s, [&](std::string_view key) { // "controls"
        if (const auto* controls = r.array(key))
            for (std::size_t i = 0; i < controls->size(); ++i)
                s.controls.push_back(readControl((*controls)[i], itemAt(r.at(key), i), depth));
    });
    s.extra = r.rest();
    return s;
}

Json sectionJson(const Section& s) {
    Writer w;
    writeProperties(w, s, [&](std::string_view key) {
        // An empty control list is left out; reading an absent one gives an empty list.
        if (s.controls.empty()) return;
        Json::Array controls;
        for (const auto& c : s.controls)
            controls.push_back(controlJson(c));
        w.put(key, Json(std::move(controls)));
    });
    return w.finish(s.extra);
}

// In the file a "total" object means a total: Sum unless it says otherwise.
const TotalCell kFileTotal = [] {
    // The base that readColumn lays a file's "total" object over and that columnJson writes totals
    // against.
    TotalCell t;
    t.aggregate = Aggregate::Sum;
    return t;
}();

ContentCell readContent(const Json& json, const std::string& where) {
    Reader r(json, where);
    ContentCell c;
    readProperties(r, c, [&](std::string_view key) { c.rules = readRules(r, key); }); // "rules"
    c.extra = r.rest();
    return c;
}

Json contentJson(const ContentCell& c) {
    Writer w;
    writeProperties(w, c, [&](std::string_view key) { writeRules(w, key, c.rules); });
    return w.finish(c.extra);
}

// The title is read over a default TitleCell and the total over kFileTotal, so "total": {} gives a
// Sum total.
Column readColumn(const Json& json, const std::string& where) {
    Reader r(json, where);
    Column c;
    readProperties(r, c, [&](std::string_view key) {
        // An absent title, content or total leaves the column's default in place.
        const Json* v = r.take(key);
        if (!v) return;
        if (key == "title")
            c.title = readObject<TitleCell>(*v, r.at(key));
        else if (key == "content")
            c.content = readContent(*v, r.at(key));
        else if (key == "total")
            c.total = readObject(*v, r.at(key), kFileTotal);
    });
    c.extra = r.rest();
    return c;
}

Json columnJson(const Column& c) {
    Writer w;
    // A total equal to TotalCell{} is left out. Any other is written against kFileTotal: one equal
    // to kFileTotal writes an empty object, which readColumn reads back onto kFileTotal, and an
    // aggregate other than Sum is written out.
    writeProperties(w, c, [&](std::string_view key) {
        if (key == "title")
            w.child(key, objectJson(c.title));
        else if (key == "content")
            w.child(key, contentJson(c.content));
        else if (key == "total" && c.total != TotalCell{}) // a format kept for a total to come, too
            w.put(key, objectJson(c.total, &kFileTotal));
    });
    return w.finish(c.extra);
}

// Fields are read as objects of no parts, each with its index in the path.
RecordsetDef readRecordset(const Json& json, const std::string& where) {
    Reader r(json, where);
    RecordsetDef rs;
    readProperties(r, rs, [&](std::string_view key) { // "fields"
        if (const auto* fields = r.array(key))
            for (std::size_t i = 0; i < fields->size(); ++i)
                rs.fields.push_back(readObject<FieldDef>((*fields)[i], itemAt(r.at(key), i)));
    });
    rs.extra = r.rest();
    return rs;
}

// No fields writes no "fields" key.
Json recordsetJson(const RecordsetDef& rs) {
    Writer w;
    writeProperties(w, rs, [&](std::string_view key) {
        if (rs.fields.empty()) return;
        Json::Array fields;
        for (const auto& f : rs.fields)
            fields.push_back(objectJson(f));
        w.put(key, Json(std::move(fields)));
    });
    return w.finish(rs.extra);
}

// Header and footer are sections read at the depth of the report holding the grid.
GroupDef readGroup(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    GroupDef g;
    readProperties(r, g, [&](std::string_view key) { // "header", "footer"
        if (const Json* v = r.take(key))
            (key == "header" ? g.header : g.footer) = readSection(*v, r.at(key), depth);
    });
    g.extra = r.rest();
    return g;
}

Json groupJson(const GroupDef& g) {
    Writer w;
    writeProperties(w, g, [&](std::string_view key) {
        // Any part key other than "header" is taken as the footer.
        const auto& section = key == "header" ? g.header : g.footer;
        if (section) w.put(key, sectionJson(*section));
    });
    return w.finish(g.extra);
}

DetailGridDef readGrid(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    DetailGridDef g;
    // Part keys other than these three are neither taken nor written.
    readProperties(r, g, [&](std::string_view key) {
        if (key == "recordset") {
            if (const Json* v = r.take(key)) g.recordset = readRecordset(*v, r.at(key));
        } else if (key == "columns") {
            if (const auto* columns = r.array(key))
                for (std::size_t i = 0; i < columns->size(); ++i)
                    g.columns.push_back(readColumn((*columns)[i], itemAt(r.at(key), i)));
        } else if (key == "groups") {
            if (const auto* groups = r.array(key))
                for (std::size_t i = 0; i < groups->size(); ++i)
                    g.groups.push_back(readGroup((*groups)[i], itemAt(r.at(key), i), depth));
        }
    });
    // The check runs after every key is read, so it sees both rowsPerPage and the groups whatever
    // their order in the file.
    g.extra = r.rest();
    // A group's header, footer and total rows would take rows of the page and move the form's boxes.
    if (g.rowsPerPage > 0 && !g.groups.empty())
        failAt(r.at("rowsPerPage"), "fixed rows per page cannot be used with groups; remove the groups or "
                                    "set rowsPerPage to 0");
    return g;
}

Json gridJson(const DetailGridDef& g) {
    Writer w;
    writeProperties(w, g, [&](std::string_view key) {
        if (key == "recordset") {
            w.child(key, recordsetJson(g.recordset));
        } else if (key == "columns" && !g.columns.empty()) {
            Json::Array columns;
            for (const auto& c : g.columns)
                columns.push_back(columnJson(c));
            w.put(key, Json(std::move(columns)));
        } else if (key == "groups" && !g.groups.empty()) {
            Json::Array groups;
            for (const auto& group : g.groups)
                groups.push_back(groupJson(group));
            w.put(key, Json(std::move(groups)));
        }
    });
    return w.finish(g.extra);
}

// Margins are read over the defaults of Margins; the margin check runs after everything, as it
// needs the paper too.
PageSetup readPage(const Json& json, const std::string& where) {
    Reader r(json, where);
    PageSetup p;
    readProperties(r, p, [&](std::string_view key) { // "margins"
        if (const Json* m = r.take(key)) p.margins = readObject<Margins>(*m, r.at(key));
    });
    p.extra = r.rest();
    auto [w, h] = paperSizeMm(p);
    // With a paper 210 wide, margins of 100 and 106 make 206, at least 205, and fail; 100 and 104
    // make 204 and pass. The height check is skipped for continuous paper.
    if (p.margins.left + p.margins.right >= w - 5 ||
        (!p.continuous && p.margins.top + p.margins.bottom >= h - 5))
        failAt(where + ".margins", "leave less than 5 mm of the paper to print on");
    return p;
}

Json pageJson(const PageSetup& p) {
    Writer w;
    // The page's only part is its margins; default margins write nothing.
    writeProperties(w, p, [&](std::string_view key) { w.child(key, objectJson(p.margins)); });
    return w.finish(p.extra);
}

ParameterDef readParameter(const Json& json, const std::string& where) {
    Reader r(json, where);
    ParameterDef p;
    // The value is read by p.type as read so far, so the type must come earlier in the schema to
    // steer it.
    readProperties(r, p, [&](std::string_view key) { // "value", of the parameter's type
        if (const Json* v = r.take(key)) p.value = readParameterValue(*v, p.type, r.at(key));
    });
    p.extra = r.rest();
    return p;
}

Json parameterJson(const ParameterDef& p) {
    Writer w;
    writeProperties(w, p, [&](std::string_view key) {
        if (!p.value.isNull()) w.put(key, parameterValueJson(p.value));
    });
    return w.finish(p.extra);
}

// Maps the four section keys to their members; any other key gives null, so the report's part
// handlers fall through to it only after their named parts.
std::optional<Section>* sectionAt(ReportDefinition& def, std::string_view key) {
    static constexpr std::pair<std::string_view, std::optional<Section> ReportDefinition::*> kSections[] = {
        {"reportHeader", &ReportDefinition::reportHeader},
        {"pageHeader", &ReportDefinition::pageHeader},
        {"pageFooter", &ReportDefinition::pageFooter},
        {"reportFooter", &ReportDefinition::reportFooter},
    };
    for (const auto& [name, member] : kSections)
        if (name == key) return &(def.*member);
    return nullptr;
}

// --- labels ---

LabelLayout readLabels(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    LabelLayout l;
    readProperties(r, l, [&](std::string_view key) { // "label"
        if (const Json* v = r.take(key)) l.label = readSection(*v, r.at(key), depth);
    });
    l.extra = r.rest();
    // The layout holds a label section after reading even when the file gives none.
    if (!l.label) l.label.emplace();
    l.label->height = 0; // the label's height is the layout's; one a section held is not used
    return l;
}

Json labelsJson(const LabelLayout& l) {
    Writer w;
    writeProperties(w, l, [&](std::string_view key) {
        if (!l.label) return;
        // A copy, so the model keeps its section's height while the file gets 0.
        Section label = *l.label;
        label.height = 0; // the layout's height is the label's
        w.put(key, sectionJson(label));
    });
    return w.finish(l.extra);
}

// Rounds to hundredths: 12.3456 gives 1234.56, rounded to 1235, so "12.35 mm".
std::string mmText(double mm) {
    return numberText(std::round(mm * 100) / 100) + " mm";
}

// What a label sheet cannot be: cells past the paper, a start past the sheet, a count from a field
// the recordset lacks, a roll (a sheet has a fixed height: a roll of labels is a paper of one label).
void checkLabels(const ReportDefinition& def, const std::string& where, int depth) {
    // Called only when def.labels holds a layout, after the whole report is read.
    const LabelLayout& l = *def.labels;
    if (depth > 0) failAt(where, "only the main report can print labels, not a sub-report");
    if (def.page.continuous)
        failAt(where, "a label sheet cannot be continuous paper; for a roll of labels make the paper one "
                      "label high");
    const auto [paperW, paperH] = paperSizeMm(def.page);
    // Left margin plus every column plus the gaps between them; the right margin is not counted.
    // With a 5 mm margin, 3 columns 66 wide and 2 mm gaps: 5 + 198 + 4 = 207, which fits a paper
    // 210 wide.
    const double needW = def.page.margins.left + l.columns * l.width + (l.columns - 1) * l.columnGap;
    const double needH = def.page.margins.top + l.rows * l.height + (l.rows - 1) * l.rowGap;
    // The 0.005 mm slack keeps a sheet that fills the paper exactly from failing on rounding of
    // the sums.
    if (needW > paperW + 0.005)
        failAt(where, std::to_string(l.columns) + " labels " + mmText(l.width) + " wide with " +
                          mmText(l.columnGap) + " gaps from the " + mmText(def.page.margins.left) +
                          " margin reach " + mmText(needW) + ", past the paper's width of " + mmText(paperW));
    if (needH > paperH + 0.005)
        failAt(where, std::to_string(l.rows) + " rows of labels " + mmText(l.height) + " high with " +
                          mmText(l.rowGap) + " gaps from the " + mmText(def.page.margins.top) +
                          " margin reach " + mmText(needH) + ", past the paper's height of " +
                          mmText(paperH));
    // `skip` counts cells left empty at the start of a sheet and must leave at least one: with 24
    // cells per sheet, 23 is the most.
    if (l.skip >= l.cellsPerSheet())
        failAt(where + ".skip", std::to_string(l.skip) + " labels to skip, but a sheet has only " +
                                    std::to_string(l.cellsPerSheet()));
    // A count field needs one label per record and a detail grid whose recordset has that field;
    // the message says which of the two failed.
    if (!l.countField.empty() && (l.per != LabelUnit::Record || !def.detailGrid ||
                                  !findField(def.detailGrid->recordset, l.countField)))
        failAt(where + ".countField",
               l.per != LabelUnit::Record
                   ? "a number of labels from a field needs one label per record"
                   : "no field \"" + l.countField + "\" in the detail grid's recordset");
}

struct TemplateSize {
    std::size_t controls = 0, references = 0;
};

// Counts "[#" ... "#]" pairs; the next search starts past the close, so no "#]" serves twice, and
// an unclosed "[#" ends the count. "[#a#] [#b#] [#c" gives 2.
std::size_t referencesIn(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t open = text.find("[#"); open != std::string_view::npos;
         open = text.find("[#", open + 2)) {
        const std::size_t close = text.find("#]", open + 2);
        if (close == std::string_view::npos) break;
        ++count;
        open = close;
    }
    return count;
}

// Each control in the four sections, the label section and the groups' headers and footers counts
// once, plus its references: the text's pairs, one for a field box with an aggregate, one for an
// expression and one per rule. A Text control "[#a#] [#b#]" with two rules adds one control and
// four references.
void addSize(const ReportDefinition& def, TemplateSize& size) {
    std::vector<const std::optional<Section>*> sections = {&def.reportHeader, &def.pageHeader,
                                                           &def.pageFooter, &def.reportFooter};
    if (def.labels) sections.push_back(&def.labels->label);
    if (def.detailGrid)
        for (const auto& g : def.detailGrid->groups) {
            sections.push_back(&g.header);
            sections.push_back(&g.footer);
        }
    for (const auto* section : sections) {
        if (!*section) continue;
        for (const auto& c : (*section)->controls) {
            ++size.controls;
            size.references += referencesIn(c.text) +
                               (c.type == ControlType::Field && c.aggregate != Aggregate::None ? 1 : 0) +
                               (c.expression.empty() ? 0 : 1) + c.rules.size();
            // A sub-report's counts go into the same totals, so the bounds cover the whole tree.
            if (c.subReport) addSize(**c.subReport, size);
        }
    }
    // A grid cell's expression and rules are worked out for every row.
    if (def.detailGrid)
        for (const auto& column : def.detailGrid->columns)
            size.references += (column.content.expression.empty() ? 0 : 1) + column.content.rules.size();
    size.references += referencesIn(def.watermark.text);
}

// --- expressions ---
// Each expression is parsed when the template is read, so a fault is refused with its place and
// column before anything prints; layout compiles them again for its own bodies.

[[noreturn]] void failExpression(const std::string& where, const ExpressionError& e) {
    // The column counts within the text parsed, which checkReferences shifts to the whole text
    // first.
    failAt(where, "column " + std::to_string(e.column) + ": " + e.message);
}

// An empty text means no expression and is not parsed.
void checkExpression(const std::string& where, std::string_view text) {
    if (text.empty()) return;
    if (auto parsed = Expression::parse(text); auto* e = std::get_if<ExpressionError>(&parsed))
        failExpression(where, *e);
}

// The names a `[#...#]` may name in a report: its fields and the parameters of it and the reports
// around it (nearest first), as layout finds them.
struct NameScope {
    const ReportDefinition* def = nullptr;
    const NameScope* parent = nullptr;
    // Fields are looked up only in this report's own recordset (s == this); parameters in this
    // report and every report around it, nearest first, ignoring case. A sub-report may thus name
    // its parent's parameter but not its parent's field.
    bool knows(std::string_view name) const {
        for (const NameScope* s = this; s; s = s->parent) {
            if (s == this && def->detailGrid && findField(def->detailGrid->recordset, name)) return true;
            for (const auto& p : s->def->parameters)
                if (equalsIgnoreCase(p.name, name)) return true;
        }
        return false;
    }
};

// A reference that names a field, a parameter or a built-in stays a name; one that is no
// expression either is refused only when it holds what only expressions hold (operators, brackets,
// quotes, commas), so a reference to an unknown plain name still prints nothing, as it always has.
void checkReferences(const std::string& where, std::string_view text, const NameScope& scope) {
    // Each reference gives the begin and end of its content within `text`.
    for (const TextReference& ref : textReferences(text)) {
        const std::string_view content = text.substr(ref.begin, ref.end - ref.begin);
        if (scope.knows(content)) continue;
        // A content such as "Sum(amount)", whose part before "(" names an aggregate and which ends
        // in ")", passes without being parsed.
        if (std::size_t open = content.find('('); open != std::string_view::npos && content.back() == ')' &&
                                                  parseName<Aggregate>(content.substr(0, open)))
            continue; // Sum(field) and the like, as always
        // Content that parses as an expression passes.
        auto parsed = Expression::parse(content);
        const auto* e = std::get_if<ExpressionError>(&parsed);
        if (!e) continue;
        static constexpr std::string_view kOperators[] = {"(", ")", "\"", "'", "+", "-", "*", "/", "%", "&",
                                                          "=", "<", ">",  "!", ",", "{", "}", "×", "÷", "−"};
        // Content that does not parse but holds none of these characters, as a misspelt plain
        // name, passes.
        if (std::none_of(std::begin(kOperators), std::end(kOperators),
                         [&](std::string_view op) { return content.find(op) != std::string_view::npos; }))
            continue;
        ExpressionError at = *e;
        // The parser counts within the content; this moves the column to the whole text: content
        // starting at column 10 with a fault at its column 3 is reported at column 12.
        at.column += characterColumn(text, ref.begin) - 1;
        failExpression(where, at);
    }
}

// Paths come out as "...rules[1].condition".
void checkRules(const std::string& where, const std::vector<FormatRule>& rules) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        checkExpression(itemAt(where, i) + ".condition", rules[i].condition);
}

void checkExpressions(const ReportDefinition& def, const std::string& where, const NameScope* parent) {
    // The scope chains to the parent's, so a sub-report's references see the parameters of every
    // report around it.
    const NameScope scope{&def, parent};
    static constexpr std::pair<std::string_view, std::optional<Section> ReportDefinition::*> kSections[] = {
        {"reportHeader", &ReportDefinition::reportHeader},
        {"pageHeader", &ReportDefinition::pageHeader},
        {"pageFooter", &ReportDefinition::pageFooter},
        {"reportFooter", &ReportDefinition::reportFooter},
    };
    auto checkSection = [&](const std::optional<Section>& section, const std::string& path) {
        if (!section) return;
        for (std::size_t i = 0; i < section->controls.size(); ++i) {
            const ControlDef& c = section->controls[i];
            const std::string at = itemAt(path + ".controls", i);
            // Only Text and Barcode controls have their text checked for references.
            if (c.type == ControlType::Text || c.type == ControlType::Barcode)
                checkReferences(at + ".text", c.text, scope);
            checkExpression(at + ".expression", c.expression);
            checkRules(at + ".rules", c.rules);
            // Each sub-report is checked in its own scope, inside this one, under its control's
            // path.
            if (c.subReport) checkExpressions(**c.subReport, at + ".report", &scope);
        }
    };
    for (const auto& [name, member] : kSections)
        checkSection(def.*member, where + "." + std::string(name));
    // The label section is checked in the report's scope like the other sections.
    if (def.labels) checkSection(def.labels->label, where + ".labels.label");
    // Grid cells have no text references here; their expressions and rule conditions are parsed.
    if (def.detailGrid)
        for (std::size_t i = 0; i < def.detailGrid->columns.size(); ++i) {
            const ContentCell& cell = def.detailGrid->columns[i].content;
            const std::string at = itemAt(where + ".detailGrid.columns", i) + ".content";
            checkExpression(at + ".expression", cell.expression);
            checkRules(at + ".rules", cell.rules);
        }
    // Each report's watermark is checked in that report's scope, sub-reports included.
    checkReferences(where + ".watermark.text", def.watermark.text, scope);
}

// Refuses a template past the bounds on its whole size, which no single list shows.
void checkTemplateSize(const ReportDefinition& def) {
    // One pass over the whole tree, sub-reports included, before anything is compared.
    TemplateSize size;
    addSize(def, size);
    if (size.controls > kMaxControls)
        throw TemplateError("the template is too large: it has " + std::to_string(size.controls) +
                            " controls; at most " + std::to_string(kMaxControls) + " are allowed");
    if (size.references > kMaxReferences)
        throw TemplateError("the template is too large: it has " + std::to_string(size.references) +
                            " field references and totals; at most " + std::to_string(kMaxReferences) +
                            " are allowed");
}

} // namespace

// Part keys are handled at their place in the schema; one matched by no branch and by no section
// name is neither taken nor written.
ReportDefinition reportFromJson(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    if (depth == 0) { // checked by readTemplate
        // Marked used so they stay out of def.extra: writeTemplate puts them at the top itself,
        // and kept in extra they would be written twice.
        r.take("format");
        r.take("version");
    }
    ReportDefinition def;
    readProperties(r, def, [&](std::string_view key) {
        if (key == "page") {
            if (const Json* p = r.take(key)) def.page = readPage(*p, r.at(key));
        } else if (key == "parameters") {
            if (const auto* params = r.array(key))
                for (std::size_t i = 0; i < params->size(); ++i)
                    def.parameters.push_back(readParameter((*params)[i], itemAt(r.at(key), i)));
        } else if (key == "detailGrid") {
            if (const Json* g = r.take(key)) def.detailGrid = readGrid(*g, r.at(key), depth);
        } else if (key == "watermark") {
            if (const Json* m = r.take(key)) def.watermark = readObject<Watermark>(*m, r.at(key));
        } else if (key == "copies") {
            if (const auto* copies = r.array(key))
                for (std::size_t i = 0; i < copies->size(); ++i)
                    def.copies.push_back(readObject<CopyDef>((*copies)[i], itemAt(r.at(key), i)));
        } else if (key == "labels") {
            if (const Json* m = r.take(key)) def.labels = readLabels(*m, r.at(key), depth);
        } else if (key == "background") {
            if (const Json* m = r.take(key)) def.background = readObject<PageBackground>(*m, r.at(key));
        } else if (auto* section = sectionAt(def, key)) {
            if (const Json* s = r.take(key)) *section = readSection(*s, r.at(key), depth);
        }
    });
    // Taken after every part has been read, so no known key ends in extra.
    def.extra = r.rest();
    // Checked after the whole report is read, because the check needs the page, its margins and
    // the detail grid's recordset, which may come after "labels" in the file.
    if (def.labels) checkLabels(def, r.at("labels"), depth);
    return def;
}

Json reportToJson(const ReportDefinition& def) {
    Writer w;
    writeProperties(w, def, [&](std::string_view key) {
        if (key == "page") {
            w.child(key, pageJson(def.page));
        } else if (key == "parameters") {
            if (def.parameters.empty()) return;
            Json::Array params;
            for (const auto& p : def.parameters)
                params.push_back(parameterJson(p));
            w.put(key, Json(std::move(params)));
        } else if (key == "detailGrid") {
            if (def.detailGrid) w.put(key, gridJson(*def.detailGrid));
        } else if (key == "watermark") {
            w.child(key, objectJson(def.watermark));
        } else if (key == "copies") {
            if (def.copies.empty()) return;
            Json::Array copies;
            for (const auto& copy : def.copies)
                copies.push_back(objectJson(copy));
            w.put(key, Json(std::move(copies)));
        } else if (key == "labels") {
            if (def.labels) w.put(key, labelsJson(*def.labels));
        } else if (key == "background") {
            w.child(key, objectJson(def.background));
        } else if (const auto* section = sectionAt(const_cast<ReportDefinition&>(def), key);
                   section && *section) {
            // The const_cast only reuses sectionAt's lookup; the section is only read here.
            w.put(key, sectionJson(**section));
        }
    });
    return w.finish(def.extra);
}

ReportDefinition readTemplate(std::string_view text, std::vector<std::string>* warnings) {
    // Sets the caller's list for this thread and puts the previous one back on every exit, throws
    // included, so nested reads report to their own caller.
    struct WarningSink {
        std::vector<std::string>* previous = tWarnings;
        explicit WarningSink(std::vector<std::string>* to) { tWarnings = to; }
        ~WarningSink() { tWarnings = previous; }
    } sink(warnings);
    Json json;
    try {
        // JSON syntax faults become NotATemplate, as do a non-object and a wrong "format".
        json = parseJson(text);
    } catch (const JsonError& e) {
        throw TemplateError(std::string("not a valid template file (") + e.what() + ")",
                            TemplateError::Kind::NotATemplate);
    }
    if (!json.isObject())
        throw TemplateError("not a valid template file (the text is not a JSON object)",
                            TemplateError::Kind::NotATemplate);
    // Format and version are read on the raw JSON, before any property, so a file of another kind
    // is refused before its content is judged.
    const Json* format = json.find("format");
    if (!format || !format->isString() || format->asString() != kTemplateFormatName)
        throw TemplateError("not a report template: the \"format\" key must be \"" +
                                std::string(kTemplateFormatName) + "\"",
                            TemplateError::Kind::NotATemplate);
    const Json* version = json.find("version");
    // The version must be a whole number of at least 1: 1.5 and 0 fail; a version newer than this
    // reader fails next, with the default kind rather than NotATemplate.
    if (!version || !version->isNumber() || version->asNumber() != std::trunc(version->asNumber()) ||
        version->asNumber() < 1)
        throw TemplateError("the template has no valid \"version\"");
    if (version->asNumber() > kTemplateFormatVersion)
        throw TemplateError("the template is of format version " + numberText(version->asNumber()) +
                            ", newer than this program reads (" + std::to_string(kTemplateFormatVersion) +
                            ")");
    ReportDefinition def = reportFromJson(json, "template", 0);
    // The size is bounded before any expression or reference is parsed, so an oversized template
    // costs no parsing.
    checkTemplateSize(def);
    checkExpressions(def, "template", nullptr);
    return def;
}

// "format" and "version" come first, then the body's keys in schema order and the unknown ones
// last.
std::string writeTemplate(const ReportDefinition& def) {
    Json body = reportToJson(def);
    Json::Object top;
    top.emplace_back("format", Json(std::string(kTemplateFormatName)));
    top.emplace_back("version", Json(kTemplateFormatVersion));
    for (auto& m : body.asObject())
        top.push_back(std::move(m));
    return writeJson(Json(std::move(top)));
}

ReportDefinition loadTemplateFile(const std::string& path, std::vector<std::string>* warnings) {
    // The read is capped at the JSON parser's byte limit; a failed read becomes a message naming
    // the file.
    platform::RegularFileRead file = platform::readRegularFile(path, JsonLimits{}.maxBytes);
    if (file.failure != platform::RegularFileRead::Failure::None)
        throw TemplateError(file.message("template file", path));
    const std::string& text = file.text;
    try {
        return readTemplate(text, warnings);
    } catch (const TemplateError& e) {
        // The path is put in front of the message and the kind kept, so a caller can still tell a
        // NotATemplate.
        throw TemplateError("template file " + path + ": " + e.what(), e.kind());
    }
}

void saveTemplateFile(const std::string& path, const ReportDefinition& def) {
    // A failed write is turned into a TemplateError naming the path.
    if (!platform::writeWholeFileAtomically(path, writeTemplate(def)))
        throw TemplateError("cannot write template file " + path);
}

} // namespace vx::report
