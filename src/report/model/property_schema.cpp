#include "report/model/property_schema.h"

#include <stdexcept>
#include <type_traits>

namespace vx::report {

namespace {

// Bounds of what a template file may ask for, kept modest so that a hostile or broken file cannot
// ask for absurd work or memory; the property editor offers the same.
constexpr double kMaxLengthMm = 5000; // about the largest page a PDF can hold
constexpr double kMaxFontSize = 400;  // points
constexpr double kMaxLineWidth = 20;  // millimetres
constexpr double kMaxMargin = 1000;

// --- a member's value as a property value, and back ---

template <typename M> struct IsOptional : std::false_type {};
template <typename X> struct IsOptional<std::optional<X>> : std::true_type {};
// The type of the value a member holds, optional or not.
template <typename M> struct Held { using type = M; };
template <typename X> struct Held<std::optional<X>> { using type = X; };

template <typename M> PropertyValue toValue(const M& m) {
    if constexpr (IsOptional<M>::value)
        return m ? toValue(*m) : PropertyValue();
    else if constexpr (std::is_same_v<M, Color>)
        return colorName(m);
    else if constexpr (std::is_enum_v<M>)
        return std::string(nameOf(m));
    else if constexpr (std::is_same_v<M, SharedBytes>)
        return m.str();
    else
        return m;
}

// Sets `m` to the value when it can hold it.
template <typename X> bool take(X& m, PropertyValue& v) {
    auto* text = std::get_if<std::string>(&v);
    if constexpr (std::is_same_v<X, double> || std::is_same_v<X, bool>) {
        const auto* x = std::get_if<X>(&v);
        if (x) m = *x;
        return x;
    } else if constexpr (std::is_same_v<X, Color>) {
        const auto c = text ? parseColor(*text) : std::nullopt;
        if (c) m = *c;
        return c.has_value();
    } else if constexpr (std::is_enum_v<X>) {
        const auto e = text ? parseName<X>(*text) : std::nullopt;
        if (e) m = *e;
        return e.has_value();
    } else { // a text or an image's bytes
        if (text) m = X(std::move(*text));
        return text;
    }
}

template <typename M> void fromValue(M& m, PropertyValue& v) {
    if constexpr (IsOptional<M>::value) {
        typename M::value_type x{};
        if (take(x, v))
            m = std::move(x);
        else
            m.reset();
    } else {
        take(m, v);
    }
}

template <typename M> constexpr ValueKind kindOf() {
    using X = typename Held<M>::type;
    if constexpr (std::is_same_v<X, double>)
        return ValueKind::Number;
    else if constexpr (std::is_same_v<X, bool>)
        return ValueKind::Bool;
    else if constexpr (std::is_same_v<X, Color>)
        return ValueKind::Color;
    else if constexpr (std::is_enum_v<X>)
        return ValueKind::Choice;
    else if constexpr (std::is_same_v<X, SharedBytes>)
        return ValueKind::Image;
    else
        return ValueKind::Text;
}

// The choices of an enum: its names (the model's), with the editor's captions in the enum's order.
template <typename E> std::vector<Choice> makeChoices(std::initializer_list<std::string_view> captions) {
    const auto names = enumNames<E>();
    if (captions.size() != 0 && captions.size() != names.size())
        throw std::logic_error("choice captions do not match the enum");
    std::vector<Choice> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back({names[i].second, captions.size() ? captions.begin()[i] : names[i].second});
    return out;
}

} // namespace

template <> std::span<const Choice> choicesOf<DataType>() {
    static const auto c = makeChoices<DataType>({});
    return c;
}
template <> std::span<const Choice> choicesOf<PaperSize>() {
    static const auto c = makeChoices<PaperSize>({"A3", "A4", "A5", "B5", "Letter", "自定义"});
    return c;
}
template <> std::span<const Choice> choicesOf<Orientation>() {
    static const auto c = makeChoices<Orientation>({"纵向", "横向"});
    return c;
}
template <> std::span<const Choice> choicesOf<HAlign>() {
    static const auto c = makeChoices<HAlign>({"左", "居中", "右"});
    return c;
}
template <> std::span<const Choice> choicesOf<VAlign>() {
    static const auto c = makeChoices<VAlign>({"上", "居中", "下"});
    return c;
}
template <> std::span<const Choice> choicesOf<LineStyle>() {
    static const auto c = makeChoices<LineStyle>({"实线", "虚线", "点线"});
    return c;
}
template <> std::span<const Choice> choicesOf<ImageFit>() {
    static const auto c = makeChoices<ImageFit>({"拉伸", "等比缩放", "居中"});
    return c;
}
template <> std::span<const Choice> choicesOf<Symbology>() {
    static const auto c = makeChoices<Symbology>({"Code 128", "EAN-13", "二维码 (QR)"});
    return c;
}
template <> std::span<const Choice> choicesOf<Aggregate>() {
    static const auto c = makeChoices<Aggregate>({"无", "合计", "计数", "平均", "最小", "最大"});
    return c;
}
template <> std::span<const Choice> choicesOf<ControlType>() {
    static const auto c = makeChoices<ControlType>(
        {"文本", "字段", "参数", "页号", "页数", "打印日期", "线条", "矩形", "图片", "条码", "子报表"});
    return c;
}

namespace {

// --- the makers of the tables' lines ---

// A property held in member `m`; its kind follows the member's type, its default is the member's in
// a default-made object.
template <typename T, typename M> Property<T> value(std::string_view json, M T::*m) {
    Property<T> p;
    p.key = p.json = json;
    p.kind = kindOf<M>();
    p.optional = IsOptional<M>::value;
    p.get = [m](const T& t) { return toValue(t.*m); };
    p.set = [m](T& t, PropertyValue&& v) { fromValue(t.*m, v); };
    p.same = [m](const T& a, const T& b) { return a.*m == b.*m; };
    p.def = p.get(T{});
    if constexpr (kindOf<M>() == ValueKind::Choice) p.choices = choicesOf<typename Held<M>::type>();
    return p;
}
template <typename T, typename M>
Property<T> number(std::string_view json, M T::*m, double min, double max, std::string_view unit) {
    Property<T> p = value(json, m);
    p.min = min;
    p.max = max;
    p.unit = unit;
    return p;
}
template <typename T> Property<T> length(std::string_view json, double T::*m, double min = 0) {
    return number(json, m, min, kMaxLengthMm, "mm");
}
template <typename T> Property<T> lineWidth(std::string_view json, double T::*m) {
    return number(json, m, 0, kMaxLineWidth, "mm");
}
template <typename T> Property<T> font(std::string_view json, Font T::*m) {
    Property<T> p;
    p.key = p.json = json;
    p.kind = ValueKind::Font;
    p.font = m;
    return p;
}
template <typename T> Property<T> border(std::string_view json, Border T::*m) {
    Property<T> p;
    p.key = p.json = json;
    p.kind = ValueKind::Border;
    p.border = m;
    return p;
}
template <typename T> Property<T> part(std::string_view json) {
    Property<T> p;
    p.key = p.json = json;
    p.kind = ValueKind::Part;
    return p;
}

// Which control types use a property.
template <ControlType... Types> bool isOneOf(const ControlDef& c) {
    return ((c.type == Types) || ...);
}
bool isTextLike(const ControlDef& c) {
    return !isOneOf<ControlType::Line, ControlType::Rect, ControlType::Image, ControlType::SubReport>(c);
}
bool hasBorder(const ControlDef& c) {
    return !isOneOf<ControlType::Line, ControlType::Rect>(c);
}

using ET = EditorKind;
using CT = ControlType;

} // namespace

// ------------------------------------------------------------------------------------------------
// The tables: one line a property, in the order of the file.

template <> const Schema<Font>& schemaOf<Font>() {
    static const Schema<Font> s = [] {
        Schema<Font> t;
        t.push_back(value("family", &Font::family).edit("字体"));
        t.push_back(number("size", &Font::size, 1, kMaxFontSize, "pt").edit("字号"));
        t.push_back(value("bold", &Font::bold).edit("粗体"));
        t.push_back(value("italic", &Font::italic).edit("斜体"));
        t.push_back(value("underline", &Font::underline).edit("下划线"));
        return t;
    }();
    return s;
}

// The file names a side by the name written here.
template <> const Schema<Border>& schemaOf<Border>() {
    static const Schema<Border> s = [] {
        Schema<Border> t;
        t.push_back(value("Left", &Border::left).editorKey("left").edit("左边框"));
        t.push_back(value("Top", &Border::top).editorKey("top").edit("上边框"));
        t.push_back(value("Right", &Border::right).editorKey("right").edit("右边框"));
        t.push_back(value("Bottom", &Border::bottom).editorKey("bottom").edit("下边框"));
        return t;
    }();
    return s;
}

template <> const Schema<ControlDef>& schemaOf<ControlDef>() {
    static const Schema<ControlDef> s = [] {
        using C = ControlDef;
        Schema<C> t;
        t.push_back(value("type", &C::type).writtenAlways().requiredAs("missing"));
        t.push_back(value("name", &C::name).edit("名称"));
        t.push_back(length("left", &C::left).edit("左 (mm)"));
        t.push_back(length("top", &C::top).edit("上 (mm)"));
        t.push_back(length("width", &C::width).edit("宽 (mm)"));
        t.push_back(length("height", &C::height).edit("高 (mm)"));
        t.push_back(value("text", &C::text).edit("文本", ET::LongText).when(isOneOf<CT::Text, CT::Barcode>));
        t.push_back(value("field", &C::field).edit("字段", ET::Field).when(isOneOf<CT::Field>));
        t.push_back(
            value("parameter", &C::parameter).edit("参数", ET::Parameter).when(isOneOf<CT::Parameter>));
        t.push_back(
            value("format", &C::format)
                .edit("格式", ET::Format)
                .when(isOneOf<CT::Field, CT::Parameter, CT::PageNumber, CT::PageCount, CT::PrintDate>));
        t.push_back(
            value("aggregate", &C::aggregate).edit("统计").when(isOneOf<CT::Field>).showAfter("field"));
        t.push_back(value("symbology", &C::symbology)
                        .edit("条码类型")
                        .when(isOneOf<CT::Barcode>)
                        .showAfter("lineStyle"));
        t.push_back(value("showText", &C::showText)
                        .edit("显示条码文字")
                        .when(isOneOf<CT::Barcode>)
                        .showAfter("symbology"));
        t.push_back(value("fit", &C::fit).edit("图片适应").when(isOneOf<CT::Image>).showAfter("png"));
        t.push_back(value("png", &C::png).edit("图片").when(isOneOf<CT::Image>).showAfter("showText"));
        t.push_back(font("font", &C::font).edit("").when(isTextLike));
        t.push_back(value("color", &C::color).edit("颜色"));
        t.push_back(value("fill", &C::fill).edit("填充"));
        t.push_back(value("align", &C::align).edit("水平对齐").when(isTextLike));
        t.push_back(value("valign", &C::valign).edit("垂直对齐").when(isTextLike));
        t.push_back(value("wordWrap", &C::wordWrap).edit("自动换行").when(isTextLike));
        t.push_back(border("border", &C::border).edit("").when(hasBorder));
        t.push_back(lineWidth("lineWidth", &C::lineWidth).edit("线宽 (mm)"));
        t.push_back(value("lineStyle", &C::lineStyle).edit("线型"));
        t.push_back(part<C>("report")); // a sub-report's definition
        return t;
    }();
    return s;
}

template <> const Schema<Section>& schemaOf<Section>() {
    static const Schema<Section> s = [] {
        Schema<Section> t;
        t.push_back(length("height", &Section::height).edit("高 (mm)"));
        t.push_back(value("visible", &Section::visible).edit("显示"));
        t.push_back(value("onFirstPage", &Section::onFirstPage).edit("首页显示 (页眉)"));
        t.push_back(font("font", &Section::font).edit(""));
        t.push_back(part<Section>("controls"));
        return t;
    }();
    return s;
}

template <> const Schema<TitleCell>& schemaOf<TitleCell>() {
    static const Schema<TitleCell> s = [] {
        Schema<TitleCell> t;
        t.push_back(value("text", &TitleCell::text).edit("标题"));
        t.push_back(value("align", &TitleCell::align).edit("标题对齐"));
        t.push_back(value("wordWrap", &TitleCell::wordWrap));
        t.push_back(font("font", &TitleCell::font));
        return t;
    }();
    return s;
}

template <> const Schema<ContentCell>& schemaOf<ContentCell>() {
    static const Schema<ContentCell> s = [] {
        using C = ContentCell;
        Schema<C> t;
        t.push_back(value("field", &C::field).edit("内容字段", ET::Field));
        t.push_back(value("align", &C::align).edit("内容对齐")); // unset: numbers right, the rest left
        t.push_back(value("valign", &C::valign));
        t.push_back(value("format", &C::format).edit("内容格式", ET::Format).showAfter("field"));
        t.push_back(value("wordWrap", &C::wordWrap).edit("自动换行"));
        t.push_back(value("canGrow", &C::canGrow).edit("行高自动增长"));
        t.push_back(font("font", &C::font));
        return t;
    }();
    return s;
}

// In the file a "total" object means a total: there the aggregate left out is Sum.
template <> const Schema<TotalCell>& schemaOf<TotalCell>() {
    static const Schema<TotalCell> s = [] {
        Schema<TotalCell> t;
        t.push_back(value("aggregate", &TotalCell::aggregate).edit("合计"));
        t.push_back(value("format", &TotalCell::format).edit("合计格式", ET::Format));
        return t;
    }();
    return s;
}

template <> const Schema<Column>& schemaOf<Column>() {
    static const Schema<Column> s = [] {
        Schema<Column> t;
        t.push_back(value("name", &Column::name).edit("名称"));
        t.push_back(length("width", &Column::width).edit("宽 (mm)"));
        t.push_back(part<Column>("title"));
        t.push_back(part<Column>("content"));
        t.push_back(part<Column>("total"));
        return t;
    }();
    return s;
}

template <> const Schema<FieldDef>& schemaOf<FieldDef>() {
    static const Schema<FieldDef> s = [] {
        Schema<FieldDef> t;
        t.push_back(value("name", &FieldDef::name).writtenAlways().requiredAs("a field needs a name"));
        // Left out when it is the name, which is what it defaults to.
        t.push_back(value("dbField", &FieldDef::dbField).onlyWhen([](const FieldDef& f) {
            return f.dbField != f.name;
        }));
        t.push_back(value("type", &FieldDef::type));
        t.push_back(value("format", &FieldDef::format));
        return t;
    }();
    return s;
}

template <> const Schema<RecordsetDef>& schemaOf<RecordsetDef>() {
    static const Schema<RecordsetDef> s = [] {
        Schema<RecordsetDef> t;
        t.push_back(value("querySQL", &RecordsetDef::querySQL));
        t.push_back(part<RecordsetDef>("fields"));
        return t;
    }();
    return s;
}

template <> const Schema<DetailGridDef>& schemaOf<DetailGridDef>() {
    static const Schema<DetailGridDef> s = [] {
        using G = DetailGridDef;
        Schema<G> t;
        t.push_back(length("left", &G::left).edit("左 (mm)"));
        t.push_back(length("titleHeight", &G::titleHeight).edit("标题行高 (mm)"));
        t.push_back(length("rowHeight", &G::rowHeight, 0.5).edit("内容行高 (mm)"));
        t.push_back(number("padding", &G::padding, 0, 50, "mm").edit("单元格边距 (mm)"));
        t.push_back(lineWidth("lineWidth", &G::lineWidth).edit("内框线宽 (mm)"));
        t.push_back(lineWidth("outerLineWidth", &G::outerLineWidth).edit("外框线宽 (mm)"));
        t.push_back(value("titleFill", &G::titleFill).edit("标题填充"));
        t.push_back(font("font", &G::font).edit("内容").showAfter("broughtForwardText"));
        t.push_back(font("titleFont", &G::titleFont).editorKey("titlefont").edit("标题").showAfter("font"));
        t.push_back(value("repeatTitles", &G::repeatTitles).edit("每页重复标题"));
        t.push_back(value("pageTotals", &G::pageTotals).edit("每页小计"));
        t.push_back(value("reportTotals", &G::reportTotals).edit("总计"));
        t.push_back(value("carryForward", &G::carryForward).edit("过次页/承前页"));
        t.push_back(value("fillEmptyRows", &G::fillEmptyRows).edit("空行补满末页"));
        t.push_back(value("pageTotalText", &G::pageTotalText).edit("小计文字"));
        t.push_back(value("reportTotalText", &G::reportTotalText).edit("总计文字"));
        t.push_back(value("carriedForwardText", &G::carriedForwardText).edit("过次页文字"));
        t.push_back(value("broughtForwardText", &G::broughtForwardText).edit("承前页文字"));
        t.push_back(part<G>("recordset"));
        t.push_back(part<G>("columns"));
        return t;
    }();
    return s;
}

template <> const Schema<ParameterDef>& schemaOf<ParameterDef>() {
    static const Schema<ParameterDef> s = [] {
        Schema<ParameterDef> t;
        t.push_back(
            value("name", &ParameterDef::name).writtenAlways().requiredAs("a parameter needs a name"));
        t.push_back(value("type", &ParameterDef::type));
        t.push_back(part<ParameterDef>("value")); // of the parameter's type
        return t;
    }();
    return s;
}

template <> const Schema<Margins>& schemaOf<Margins>() {
    static const Schema<Margins> s = [] {
        Schema<Margins> t;
        t.push_back(number("left", &Margins::left, 0, kMaxMargin, "mm").edit("左边距 (mm)"));
        t.push_back(number("top", &Margins::top, 0, kMaxMargin, "mm").edit("上边距 (mm)"));
        t.push_back(number("right", &Margins::right, 0, kMaxMargin, "mm").edit("右边距 (mm)"));
        t.push_back(number("bottom", &Margins::bottom, 0, kMaxMargin, "mm").edit("下边距 (mm)"));
        return t;
    }();
    return s;
}

template <> const Schema<PageSetup>& schemaOf<PageSetup>() {
    static const Schema<PageSetup> s = [] {
        using P = PageSetup;
        Schema<P> t;
        constexpr auto custom = [](const P& p) { return p.paper == PaperSize::Custom; };
        t.push_back(value("paper", &P::paper).edit("纸张"));
        t.push_back(length("width", &P::width, 10).edit("纸宽 (mm)").onlyWhen(custom).writtenAlways());
        t.push_back(length("height", &P::height, 10).edit("纸高 (mm)").onlyWhen(custom).writtenAlways());
        t.push_back(value("orientation", &P::orientation).edit("方向").showAfter("paper"));
        t.push_back(part<P>("margins"));
        t.push_back(value("continuous", &P::continuous).edit("连续纸 (卷纸)"));
        return t;
    }();
    return s;
}

template <> const Schema<ReportDefinition>& schemaOf<ReportDefinition>() {
    static const Schema<ReportDefinition> s = [] {
        using R = ReportDefinition;
        Schema<R> t;
        t.push_back(value("title", &R::title).edit("报表标题"));
        t.push_back(value("connectionString", &R::connectionString));
        t.push_back(part<R>("page"));
        t.push_back(font("font", &R::font).edit("报表"));
        t.push_back(part<R>("parameters"));
        t.push_back(part<R>("reportHeader"));
        t.push_back(part<R>("pageHeader"));
        t.push_back(part<R>("detailGrid"));
        t.push_back(part<R>("pageFooter"));
        t.push_back(part<R>("reportFooter"));
        return t;
    }();
    return s;
}

} // namespace vx::report
