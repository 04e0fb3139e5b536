#include "report/model/template_file.h"

#include "platform/ascii.h"
#include "platform/base64.h"
#include "platform/text_file.h"
#include "report/model/display_format.h"
#include "report/model/value_coercion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vx::report {

namespace {

// Bounds that keep a hostile or broken file from asking for absurd work or memory.
constexpr double kMaxLengthMm = 5000;   // about the largest page a PDF can hold
constexpr double kMaxFontSize = 400;    // points
constexpr double kMaxLineWidth = 20;    // millimetres
constexpr std::size_t kMaxItems = 5000; // controls of a section, columns, fields, parameters
constexpr std::size_t kMaxImageBytes = 16u << 20;
constexpr int kMaxSubReportDepth = 4;

[[noreturn]] void failAt(const std::string& where, const std::string& what) {
    throw TemplateError("template error at " + where + ": " + what);
}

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
    if (key == known) return false;
    if (platform::equalsIgnoreCase(key, known)) return true;
    if (known.size() < 4) return false;
    const std::string a = platform::asciiLower(key), b = platform::asciiLower(known);
    const std::string& longer = a.size() >= b.size() ? a : b;
    const std::string& shorter = a.size() >= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1) return false;
    std::size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    if (longer.size() == shorter.size()) { // one changed, or two neighbours swapped
        if (longer.compare(i + 1, std::string::npos, shorter, i + 1) == 0) return true;
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               a.compare(i + 2, std::string::npos, b, i + 2) == 0;
    }
    return longer.compare(i + 1, std::string::npos, shorter, i) == 0; // one added or dropped
}

class Reader {
  public:
    Reader(const Json& json, std::string where) : where_(std::move(where)) {
        if (!json.isObject()) failAt(where_, "must be an object");
        object_ = &json.asObject();
        used_.assign(object_->size(), false);
    }

    const std::string& where() const { return where_; }
    std::string at(std::string_view key) const { return where_ + "." + std::string(key); }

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

    double number(std::string_view key, double def, double min, double max, std::string_view unit = "") {
        const Json* v = take(key);
        if (!v) return def;
        if (!v->isNumber()) failAt(at(key), "must be a number");
        double x = v->asNumber();
        if (x < min || x > max)
            failAt(at(key), numberText(x) + " is out of range (" + numberText(min) + " to " +
                                numberText(max) + (unit.empty() ? "" : " ") + std::string(unit) + ")");
        return x;
    }
    double length(std::string_view key, double def, double min = 0, double max = kMaxLengthMm) {
        return number(key, def, min, max, "mm");
    }

    bool flag(std::string_view key, bool def) {
        const Json* v = take(key);
        if (!v) return def;
        if (!v->isBool()) failAt(at(key), "must be true or false");
        return v->asBool();
    }

    std::string text(std::string_view key, std::string def = {}) {
        const Json* v = take(key);
        if (!v) return def;
        if (!v->isString()) failAt(at(key), "must be a text");
        return v->asString();
    }

    template <typename E> E enumValue(std::string_view key, E def) {
        const Json* v = take(key);
        if (!v) return def;
        if (!v->isString()) failAt(at(key), "must be a name");
        auto e = parseName<E>(v->asString());
        if (!e) failAt(at(key), "unknown name \"" + v->asString() + "\"");
        return *e;
    }

    std::optional<Color> color(std::string_view key) {
        const Json* v = take(key);
        if (!v) return std::nullopt;
        const std::string s = v->isString() ? v->asString() : std::string();
        if (s.size() != 7 || s[0] != '#') failAt(at(key), "must be a colour \"#RRGGBB\"");
        Color c = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const int d = platform::hexDigitValue(s[i]);
            if (d < 0) failAt(at(key), "must be a colour \"#RRGGBB\"");
            c = (c << 4) | Color(d);
        }
        return c;
    }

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
        Json::Object out;
        for (std::size_t i = 0; i < object_->size(); ++i) {
            if (used_[i]) continue;
            const std::string& key = (*object_)[i].first;
            if (tWarnings)
                for (const std::string& known : known_)
                    if (isNearMiss(key, known)) {
                        tWarnings->push_back("template warning at " + at(key) +
                                             ": unknown key, taken for \"" + known +
                                             "\" mistyped; it is kept but has no effect");
                        break;
                    }
            out.push_back((*object_)[i]);
        }
        return out;
    }

  private:
    std::vector<std::string> known_; // every key asked for, present or not
    std::string where_;
    const Json::Object* object_;
    std::vector<bool> used_;
};

Font readFont(const Json& json, const std::string& where) {
    Reader r(json, where);
    Font f;
    if (r.take("family")) f.family = r.text("family");
    if (const Json* v = r.take("size")) {
        (void)v;
        f.size = r.number("size", 9, 1, kMaxFontSize, "pt");
    }
    if (r.take("bold")) f.bold = r.flag("bold", false);
    if (r.take("italic")) f.italic = r.flag("italic", false);
    if (r.take("underline")) f.underline = r.flag("underline", false);
    f.extra = r.rest();
    return f;
}

Font optionalFont(Reader& r, std::string_view key) {
    const Json* v = r.take(key);
    return v ? readFont(*v, r.at(key)) : Font{};
}

Border readBorder(Reader& r) {
    const Json* v = r.take("border");
    Border b;
    if (!v) return b;
    if (v->isString() && v->asString() == "All") return Border{true, true, true, true};
    if (!v->isArray()) failAt(r.at("border"), "must be \"All\" or a list of sides");
    for (const auto& side : v->asArray()) {
        std::string s = side.isString() ? side.asString() : std::string();
        if (s == "Left")
            b.left = true;
        else if (s == "Top")
            b.top = true;
        else if (s == "Right")
            b.right = true;
        else if (s == "Bottom")
            b.bottom = true;
        else
            failAt(r.at("border"), "unknown side \"" + s + "\"");
    }
    return b;
}

platform::Variant readValue(const Json& v, DataType type, const std::string& where) {
    switch (v.kind()) {
    case Json::Kind::Null:
        return {};
    case Json::Kind::Bool:
        return platform::Variant(v.asBool());
    case Json::Kind::Number:
        if (type == DataType::Integer && v.asNumber() == std::trunc(v.asNumber()) &&
            std::fabs(v.asNumber()) < 2147483648.0)
            return platform::Variant(static_cast<std::int32_t>(v.asNumber()));
        return platform::Variant(v.asNumber());
    case Json::Kind::String: {
        // A text that reads as no date stays a text, as a value set on the parameter would.
        const auto dt = type == DataType::DateTime ? parseDateTime(v.asString()) : std::nullopt;
        if (dt && v.asString().find(' ') == std::string::npos && dt->seconds % 86400 == 0)
            return platform::Variant(platform::Date{static_cast<std::int32_t>(dt->seconds / 86400)});
        if (dt) return platform::Variant(*dt);
        return platform::Variant(v.asString());
    }
    default:
        failAt(where, "must be a text, a number or true/false");
    }
}

Json writeValue(const platform::Variant& v) {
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

ControlDef readControl(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    ControlDef c;
    if (!r.take("type")) failAt(r.at("type"), "missing");
    c.type = r.enumValue("type", c.type);
    c.name = r.text("name");
    c.left = r.length("left", c.left);
    c.top = r.length("top", c.top);
    c.width = r.length("width", c.width);
    c.height = r.length("height", c.height);
    c.text = r.text("text");
    c.field = r.text("field");
    c.parameter = r.text("parameter");
    c.format = r.text("format");
    c.aggregate = r.enumValue("aggregate", c.aggregate);
    c.symbology = r.enumValue("symbology", c.symbology);
    c.showText = r.flag("showText", c.showText);
    c.fit = r.enumValue("fit", c.fit);
    if (r.take("png")) {
        std::string encoded = r.text("png");
        if (encoded.size() / 4 * 3 > kMaxImageBytes) failAt(r.at("png"), "the image is larger than 16 MiB");
        auto bytes = platform::base64DecodeStrict(encoded);
        if (!bytes) failAt(r.at("png"), "is not valid base64");
        if (bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) failAt(r.at("png"), "is not a PNG image");
        c.png = std::move(*bytes);
    }
    c.font = optionalFont(r, "font");
    c.color = r.color("color").value_or(kBlack);
    c.fill = r.color("fill");
    c.align = r.enumValue("align", c.align);
    c.valign = r.enumValue("valign", c.valign);
    c.wordWrap = r.flag("wordWrap", c.wordWrap);
    c.border = readBorder(r);
    c.lineWidth = r.number("lineWidth", c.lineWidth, 0, kMaxLineWidth, "mm");
    c.lineStyle = r.enumValue("lineStyle", c.lineStyle);
    if (const Json* sub = r.take("report")) {
        if (c.type != ControlType::SubReport)
            failAt(r.at("report"), "only a SubReport control holds a report");
        if (depth >= kMaxSubReportDepth)
            failAt(r.at("report"),
                   "sub-reports are nested more than " + std::to_string(kMaxSubReportDepth) + " deep");
        c.subReport = NestedReport(reportFromJson(*sub, r.at("report"), depth + 1));
    } else if (c.type == ControlType::SubReport) {
        c.subReport = NestedReport();
    }
    c.extra = r.rest();
    return c;
}

Section readSection(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    Section s;
    s.height = r.length("height", s.height);
    s.visible = r.flag("visible", s.visible);
    s.onFirstPage = r.flag("onFirstPage", s.onFirstPage);
    s.font = optionalFont(r, "font");
    if (const auto* controls = r.array("controls")) {
        for (std::size_t i = 0; i < controls->size(); ++i)
            s.controls.push_back(
                readControl((*controls)[i], r.at("controls") + "[" + std::to_string(i) + "]", depth));
    }
    s.extra = r.rest();
    return s;
}

FieldDef readField(const Json& json, const std::string& where) {
    Reader r(json, where);
    FieldDef f;
    f.name = r.text("name");
    if (f.name.empty()) failAt(r.at("name"), "a field needs a name");
    f.dbField = r.text("dbField");
    f.type = r.enumValue("type", f.type);
    f.format = r.text("format");
    f.extra = r.rest();
    return f;
}

Column readColumn(const Json& json, const std::string& where) {
    Reader r(json, where);
    Column c;
    c.name = r.text("name");
    c.width = r.length("width", c.width);
    if (const Json* t = r.take("title")) {
        Reader tr(*t, r.at("title"));
        c.title.text = tr.text("text");
        c.title.align = tr.enumValue("align", c.title.align);
        c.title.wordWrap = tr.flag("wordWrap", c.title.wordWrap);
        c.title.font = optionalFont(tr, "font");
        c.title.extra = tr.rest();
    }
    if (const Json* t = r.take("content")) {
        Reader cr(*t, r.at("content"));
        c.content.field = cr.text("field");
        if (cr.take("align")) c.content.align = cr.enumValue("align", HAlign::Left);
        c.content.valign = cr.enumValue("valign", c.content.valign);
        c.content.format = cr.text("format");
        c.content.wordWrap = cr.flag("wordWrap", c.content.wordWrap);
        c.content.canGrow = cr.flag("canGrow", c.content.canGrow);
        c.content.font = optionalFont(cr, "font");
        c.content.extra = cr.rest();
    }
    if (const Json* t = r.take("total")) {
        Reader tr(*t, r.at("total"));
        c.total.aggregate =
            tr.enumValue("aggregate", Aggregate::Sum); // a "total" object totals: Sum unless it says
        c.total.format = tr.text("format");
        c.total.extra = tr.rest();
    }
    c.extra = r.rest();
    return c;
}

DetailGridDef readGrid(const Json& json, const std::string& where) {
    Reader r(json, where);
    DetailGridDef g; // what a key left out means: the model's defaults, as the writer leaves them out
    g.left = r.length("left", g.left);
    g.titleHeight = r.length("titleHeight", g.titleHeight);
    g.rowHeight = r.length("rowHeight", g.rowHeight, 0.5);
    g.padding = r.length("padding", g.padding, 0, 50);
    g.lineWidth = r.number("lineWidth", g.lineWidth, 0, kMaxLineWidth, "mm");
    g.outerLineWidth = r.number("outerLineWidth", g.outerLineWidth, 0, kMaxLineWidth, "mm");
    g.titleFill = r.color("titleFill");
    g.font = optionalFont(r, "font");
    g.titleFont = optionalFont(r, "titleFont");
    g.repeatTitles = r.flag("repeatTitles", g.repeatTitles);
    g.pageTotals = r.flag("pageTotals", g.pageTotals);
    g.reportTotals = r.flag("reportTotals", g.reportTotals);
    g.carryForward = r.flag("carryForward", g.carryForward);
    g.fillEmptyRows = r.flag("fillEmptyRows", g.fillEmptyRows);
    g.pageTotalText = r.text("pageTotalText", g.pageTotalText);
    g.reportTotalText = r.text("reportTotalText", g.reportTotalText);
    g.carriedForwardText = r.text("carriedForwardText", g.carriedForwardText);
    g.broughtForwardText = r.text("broughtForwardText", g.broughtForwardText);
    if (const Json* rs = r.take("recordset")) {
        Reader rr(*rs, r.at("recordset"));
        g.recordset.querySQL = rr.text("querySQL");
        if (const auto* fields = rr.array("fields")) {
            for (std::size_t i = 0; i < fields->size(); ++i)
                g.recordset.fields.push_back(
                    readField((*fields)[i], rr.at("fields") + "[" + std::to_string(i) + "]"));
        }
        g.recordset.extra = rr.rest();
    }
    if (const auto* columns = r.array("columns")) {
        for (std::size_t i = 0; i < columns->size(); ++i)
            g.columns.push_back(readColumn((*columns)[i], r.at("columns") + "[" + std::to_string(i) + "]"));
    }
    g.extra = r.rest();
    return g;
}

PageSetup readPage(const Json& json, const std::string& where) {
    Reader r(json, where);
    PageSetup p;
    p.paper = r.enumValue("paper", p.paper);
    if (p.paper == PaperSize::Custom) {
        p.width = r.length("width", p.width, 10);
        p.height = r.length("height", p.height, 10);
    }
    p.orientation = r.enumValue("orientation", p.orientation);
    if (const Json* m = r.take("margins")) {
        Reader mr(*m, r.at("margins"));
        p.margins.left = mr.length("left", p.margins.left, 0, 1000);
        p.margins.top = mr.length("top", p.margins.top, 0, 1000);
        p.margins.right = mr.length("right", p.margins.right, 0, 1000);
        p.margins.bottom = mr.length("bottom", p.margins.bottom, 0, 1000);
        p.margins.extra = mr.rest();
    }
    p.continuous = r.flag("continuous", p.continuous);
    p.extra = r.rest();
    auto [w, h] = paperSizeMm(p);
    if (p.margins.left + p.margins.right >= w - 5 ||
        (!p.continuous && p.margins.top + p.margins.bottom >= h - 5))
        failAt(where + ".margins", "leave less than 5 mm of the paper to print on");
    return p;
}

// --- writing ------------------------------------------------------------------------------------

class Writer {
  public:
    void put(std::string key, Json value) { object_.emplace_back(std::move(key), std::move(value)); }
    void number(const char* key, double v, double def) {
        if (v != def) put(key, Json(v));
    }
    void text(const char* key, const std::string& v, const std::string& def = {}) {
        if (v != def) put(key, Json(v));
    }
    void flag(const char* key, bool v, bool def) {
        if (v != def) put(key, Json(v));
    }
    template <typename E> void enumValue(const char* key, E v, E def) {
        if (v != def) put(key, Json(std::string(nameOf(v))));
    }
    void color(const char* key, std::optional<Color> c) {
        if (!c) return;
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(*c & 0xFFFFFF));
        put(key, Json(buffer));
    }
    void font(const char* key, const Font& f) {
        Writer w;
        if (f.family) w.put("family", Json(*f.family));
        if (f.size) w.put("size", Json(*f.size));
        if (f.bold) w.put("bold", Json(*f.bold));
        if (f.italic) w.put("italic", Json(*f.italic));
        if (f.underline) w.put("underline", Json(*f.underline));
        Json j = w.finish(f.extra);
        if (!j.asObject().empty()) put(key, std::move(j));
    }
    void child(const char* key, Json j) {
        if (!j.asObject().empty()) put(key, std::move(j));
    }
    Json finish(const Json::Object& extra) {
        for (const auto& m : extra)
            object_.push_back(m);
        return Json(std::move(object_));
    }

  private:
    Json::Object object_;
};

Json borderJson(const Border& b) {
    if (b.left && b.top && b.right && b.bottom) return Json("All");
    Json::Array sides;
    if (b.left) sides.emplace_back("Left");
    if (b.top) sides.emplace_back("Top");
    if (b.right) sides.emplace_back("Right");
    if (b.bottom) sides.emplace_back("Bottom");
    return Json(std::move(sides));
}

Json controlJson(const ControlDef& c) {
    Writer w;
    w.put("type", Json(std::string(nameOf(c.type))));
    w.text("name", c.name);
    w.number("left", c.left, 0);
    w.number("top", c.top, 0);
    w.number("width", c.width, 0);
    w.number("height", c.height, 0);
    w.text("text", c.text);
    w.text("field", c.field);
    w.text("parameter", c.parameter);
    w.text("format", c.format);
    w.enumValue("aggregate", c.aggregate, Aggregate::None);
    w.enumValue("symbology", c.symbology, Symbology::Code128);
    w.flag("showText", c.showText, true);
    w.enumValue("fit", c.fit, ImageFit::Zoom);
    if (!c.png.empty()) w.put("png", Json(platform::base64Encode(c.png.str())));
    w.font("font", c.font);
    if (c.color != kBlack) w.color("color", c.color);
    w.color("fill", c.fill);
    w.enumValue("align", c.align, HAlign::Left);
    w.enumValue("valign", c.valign, VAlign::Middle);
    w.flag("wordWrap", c.wordWrap, false);
    if (c.border.any()) w.put("border", borderJson(c.border));
    w.number("lineWidth", c.lineWidth, 0.2);
    w.enumValue("lineStyle", c.lineStyle, LineStyle::Solid);
    if (c.subReport) w.put("report", reportToJson(**c.subReport));
    return w.finish(c.extra);
}

Json sectionJson(const Section& s) {
    Writer w;
    w.number("height", s.height, 0);
    w.flag("visible", s.visible, true);
    w.flag("onFirstPage", s.onFirstPage, true);
    w.font("font", s.font);
    if (!s.controls.empty()) {
        Json::Array controls;
        for (const auto& c : s.controls)
            controls.push_back(controlJson(c));
        w.put("controls", Json(std::move(controls)));
    }
    return w.finish(s.extra);
}

Json gridJson(const DetailGridDef& g) {
    const DetailGridDef d;
    Writer w;
    w.number("left", g.left, d.left);
    w.number("titleHeight", g.titleHeight, d.titleHeight);
    w.number("rowHeight", g.rowHeight, d.rowHeight);
    w.number("padding", g.padding, d.padding);
    w.number("lineWidth", g.lineWidth, d.lineWidth);
    w.number("outerLineWidth", g.outerLineWidth, d.outerLineWidth);
    w.color("titleFill", g.titleFill);
    w.font("font", g.font);
    w.font("titleFont", g.titleFont);
    w.flag("repeatTitles", g.repeatTitles, d.repeatTitles);
    w.flag("pageTotals", g.pageTotals, d.pageTotals);
    w.flag("reportTotals", g.reportTotals, d.reportTotals);
    w.flag("carryForward", g.carryForward, d.carryForward);
    w.flag("fillEmptyRows", g.fillEmptyRows, d.fillEmptyRows);
    w.text("pageTotalText", g.pageTotalText, d.pageTotalText);
    w.text("reportTotalText", g.reportTotalText, d.reportTotalText);
    w.text("carriedForwardText", g.carriedForwardText, d.carriedForwardText);
    w.text("broughtForwardText", g.broughtForwardText, d.broughtForwardText);
    {
        Writer rw;
        rw.text("querySQL", g.recordset.querySQL);
        if (!g.recordset.fields.empty()) {
            Json::Array fields;
            for (const auto& f : g.recordset.fields) {
                Writer fw;
                fw.put("name", Json(f.name));
                if (f.dbField != f.name) fw.text("dbField", f.dbField);
                fw.enumValue("type", f.type, DataType::Text);
                fw.text("format", f.format);
                fields.push_back(fw.finish(f.extra));
            }
            rw.put("fields", Json(std::move(fields)));
        }
        w.child("recordset", rw.finish(g.recordset.extra));
    }
    if (!g.columns.empty()) {
        Json::Array columns;
        for (const auto& c : g.columns) {
            Writer cw;
            cw.text("name", c.name);
            cw.number("width", c.width, 20);
            Writer tw;
            tw.text("text", c.title.text);
            tw.enumValue("align", c.title.align, HAlign::Center);
            tw.flag("wordWrap", c.title.wordWrap, true);
            tw.font("font", c.title.font);
            cw.child("title", tw.finish(c.title.extra));
            Writer ow;
            ow.text("field", c.content.field);
            if (c.content.align) ow.put("align", Json(std::string(nameOf(*c.content.align))));
            ow.enumValue("valign", c.content.valign, VAlign::Middle);
            ow.text("format", c.content.format);
            ow.flag("wordWrap", c.content.wordWrap, true);
            ow.flag("canGrow", c.content.canGrow, true);
            ow.font("font", c.content.font);
            cw.child("content", ow.finish(c.content.extra));
            if (c.total.aggregate != Aggregate::None || !c.total.extra.empty()) {
                Writer xw;
                xw.enumValue("aggregate", c.total.aggregate, Aggregate::Sum);
                xw.text("format", c.total.format);
                Json total = xw.finish(c.total.extra);
                cw.put("total", std::move(total));
            }
            columns.push_back(cw.finish(c.extra));
        }
        w.put("columns", Json(std::move(columns)));
    }
    return w.finish(g.extra);
}

Json pageJson(const PageSetup& p) {
    Writer w;
    w.enumValue("paper", p.paper, PaperSize::A4);
    if (p.paper == PaperSize::Custom) {
        w.put("width", Json(p.width));
        w.put("height", Json(p.height));
    }
    w.enumValue("orientation", p.orientation, Orientation::Portrait);
    Writer mw;
    mw.number("left", p.margins.left, 10);
    mw.number("top", p.margins.top, 10);
    mw.number("right", p.margins.right, 10);
    mw.number("bottom", p.margins.bottom, 10);
    w.child("margins", mw.finish(p.margins.extra));
    w.flag("continuous", p.continuous, false);
    return w.finish(p.extra);
}

} // namespace

ReportDefinition reportFromJson(const Json& json, const std::string& where, int depth) {
    Reader r(json, where);
    if (depth == 0) { // checked by readTemplate
        r.take("format");
        r.take("version");
    }
    ReportDefinition def;
    def.title = r.text("title");
    def.connectionString = r.text("connectionString");
    if (const Json* p = r.take("page")) def.page = readPage(*p, r.at("page"));
    def.font = optionalFont(r, "font");
    if (const auto* params = r.array("parameters")) {
        for (std::size_t i = 0; i < params->size(); ++i) {
            std::string at = r.at("parameters") + "[" + std::to_string(i) + "]";
            Reader pr((*params)[i], at);
            ParameterDef p;
            p.name = pr.text("name");
            if (p.name.empty()) failAt(pr.at("name"), "a parameter needs a name");
            p.type = pr.enumValue("type", p.type);
            if (const Json* v = pr.take("value")) p.value = readValue(*v, p.type, pr.at("value"));
            p.extra = pr.rest();
            def.parameters.push_back(std::move(p));
        }
    }
    static constexpr std::pair<const char*, std::optional<Section> ReportDefinition::*> kSections[] = {
        {"reportHeader", &ReportDefinition::reportHeader},
        {"pageHeader", &ReportDefinition::pageHeader},
        {"pageFooter", &ReportDefinition::pageFooter},
        {"reportFooter", &ReportDefinition::reportFooter},
    };
    for (const auto& [key, member] : kSections)
        if (const Json* s = r.take(key)) def.*member = readSection(*s, r.at(key), depth);
    if (const Json* g = r.take("detailGrid")) def.detailGrid = readGrid(*g, r.at("detailGrid"));
    def.extra = r.rest();
    return def;
}

Json reportToJson(const ReportDefinition& def) {
    Writer w;
    w.text("title", def.title);
    w.text("connectionString", def.connectionString);
    w.child("page", pageJson(def.page));
    w.font("font", def.font);
    if (!def.parameters.empty()) {
        Json::Array params;
        for (const auto& p : def.parameters) {
            Writer pw;
            pw.put("name", Json(p.name));
            pw.enumValue("type", p.type, DataType::Text);
            if (!p.value.isNull()) pw.put("value", writeValue(p.value));
            params.push_back(pw.finish(p.extra));
        }
        w.put("parameters", Json(std::move(params)));
    }
    if (def.reportHeader) w.put("reportHeader", sectionJson(*def.reportHeader));
    if (def.pageHeader) w.put("pageHeader", sectionJson(*def.pageHeader));
    if (def.detailGrid) w.put("detailGrid", gridJson(*def.detailGrid));
    if (def.pageFooter) w.put("pageFooter", sectionJson(*def.pageFooter));
    if (def.reportFooter) w.put("reportFooter", sectionJson(*def.reportFooter));
    return w.finish(def.extra);
}

ReportDefinition readTemplate(std::string_view text, std::vector<std::string>* warnings) {
    struct WarningSink {
        std::vector<std::string>* previous = tWarnings;
        explicit WarningSink(std::vector<std::string>* to) { tWarnings = to; }
        ~WarningSink() { tWarnings = previous; }
    } sink(warnings);
    Json json;
    try {
        json = parseJson(text);
    } catch (const JsonError& e) {
        throw TemplateError(std::string("not a valid template file (") + e.what() + ")");
    }
    if (!json.isObject()) throw TemplateError("not a valid template file (the text is not a JSON object)");
    const Json* format = json.find("format");
    if (!format || !format->isString() || format->asString() != kTemplateFormatName)
        throw TemplateError("not a report template: the \"format\" key must be \"" +
                            std::string(kTemplateFormatName) + "\"");
    const Json* version = json.find("version");
    if (!version || !version->isNumber() || version->asNumber() != std::trunc(version->asNumber()) ||
        version->asNumber() < 1)
        throw TemplateError("the template has no valid \"version\"");
    if (version->asNumber() > kTemplateFormatVersion)
        throw TemplateError("the template is of format version " + numberText(version->asNumber()) +
                            ", newer than this program reads (" + std::to_string(kTemplateFormatVersion) +
                            ")");
    return reportFromJson(json, "template", 0);
}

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
    platform::RegularFileRead file = platform::readRegularFile(path, JsonLimits{}.maxBytes);
    if (file.failure != platform::RegularFileRead::Failure::None)
        throw TemplateError(file.message("template file", path));
    const std::string& text = file.text;
    try {
        return readTemplate(text, warnings);
    } catch (const TemplateError& e) {
        throw TemplateError("template file " + path + ": " + e.what());
    }
}

void saveTemplateFile(const std::string& path, const ReportDefinition& def) {
    if (!platform::writeWholeFileAtomically(path, writeTemplate(def)))
        throw TemplateError("cannot write template file " + path);
}

} // namespace vx::report
