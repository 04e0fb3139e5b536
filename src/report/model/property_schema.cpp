/*
 * Builds, for each model type, a table of Property lines. Each line gives a member's key in the
 * template file, its value kind, range and unit, an editor caption, when it applies and where the
 * editor shows it, plus the getter and setter that move the member to and from a PropertyValue.
 * The makers value, number, length, font, border and part fill these lines; toValue, take and
 * fromValue do the conversions, and choicesOf lists an enum's names with captions. Each schemaOf
 * builds its table once, on first call, in a function-local static, and returns a reference that
 * stays valid.
 */
#include "report/model/property_schema.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>

// The editor's captions and choices are English here and translated where the property editor shows
// them (context "vx::report::PropertyEditor"); the marker only lets lupdate find them, as Qt's does.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace vx::report {

namespace {

// Bounds of what a template file may ask for, kept modest so that a hostile or broken file cannot
// ask for absurd work or memory; the property editor offers the same.
constexpr double kMaxLengthMm = 5000; // about the largest page a PDF can hold
constexpr double kMaxFontSize = 400;  // points
constexpr double kMaxLineWidth = 20;  // millimetres
// Margins are capped at 1000 mm each, a fifth of the 5000 mm page bound.
constexpr double kMaxMargin = 1000;
constexpr double kMaxRowsPerPage = 1000; // rows of 0.5 mm on the longest page

// --- a member's value as a property value, and back ---

template <typename M> struct IsOptional : std::false_type {};
// Matches std::optional of any type. This lets toValue, fromValue and value treat an optional
// member as its held type plus an unset state.
template <typename X> struct IsOptional<std::optional<X>> : std::true_type {};
// The type of the value a member holds, optional or not.
template <typename M> struct Held { using type = M; };
// Strips one optional layer: Held<std::optional<double>>::type is double, and that is the type
// kindOf classifies.
template <typename X> struct Held<std::optional<X>> { using type = X; };

template <typename M> PropertyValue toValue(const M& m) {
    // An unset optional becomes a default-made PropertyValue; a set one recurses on its content.
    // An int goes out as double, so counts and lengths share one numeric alternative. Enums go out
    // by name, colours through colorName, and image bytes as a string.
    if constexpr (IsOptional<M>::value)
        return m ? toValue(*m) : PropertyValue();
    else if constexpr (std::is_same_v<M, Color>)
        return colorName(m);
    else if constexpr (std::is_enum_v<M>)
        return std::string(nameOf(m));
    else if constexpr (std::is_same_v<M, SharedBytes>)
        return m.str();
    else if constexpr (std::is_same_v<M, int>)
        return static_cast<double>(m);
    else
        return m;
}

// Sets `m` to the value when it can hold it.
template <typename X> bool take(X& m, PropertyValue& v) {
    // Taken before the branches so the last branch can move from it. A successful text take
    // consumes the string in `v`.
    auto* text = std::get_if<std::string>(&v);
    // double and bool need that exact alternative. A number given for a bool, or a bool for a
    // number, returns false and leaves `m` as it was.
    if constexpr (std::is_same_v<X, double> || std::is_same_v<X, bool>) {
        const auto* x = std::get_if<X>(&v);
        if (x) m = *x;
        return x;
    } else if constexpr (std::is_same_v<X, int>) { // a count: the nearest whole number in range
        const auto* x = std::get_if<double>(&v);
        // Clamped to ±1e9 before rounding, so the long that lround returns fits an int. lround
        // rounds halves away from zero: 2.5 gives 3, −2.5 gives −3, and 3e12 ends up as
        // 1000000000.
        if (x) m = static_cast<int>(std::lround(std::clamp(*x, -1e9, 1e9)));
        return x;
    } else if constexpr (std::is_same_v<X, Color>) {
        // A colour must arrive as text that parseColor accepts. Anything else returns false
        // without touching `m`.
        const auto c = text ? parseColor(*text) : std::nullopt;
        if (c) m = *c;
        return c.has_value();
    } else if constexpr (std::is_enum_v<X>) {
        // Enums are matched by name through parseName<X>, the reverse of the nameOf used in
        // toValue.
        const auto e = text ? parseName<X>(*text) : std::nullopt;
        if (e) m = *e;
        return e.has_value();
    } else { // a text or an image's bytes
        // Covers text members and SharedBytes, which toValue wrote out as a string. Both are built
        // straight from the moved text.
        if (text) m = X(std::move(*text));
        return text;
    }
}

template <typename M> void fromValue(M& m, PropertyValue& v) {
    // For an optional, the value is built in a fresh X, so a failed take resets the member to
    // unset instead of keeping the old value. A plain member keeps its old value when take fails.
    // Example: an optional colour given 42.0 becomes unset, while a plain Color keeps its colour.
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
    // int and double both map to Number, and value marks int members as whole to tell them apart.
    // Any type not listed here, std::string included, falls through to Text.
    if constexpr (std::is_same_v<X, double> || std::is_same_v<X, int>)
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
    // Captions are matched to names by index. A caption list must therefore have one entry per
    // name, in the order enumNames returns; an empty list shows the names themselves. A wrong
    // count throws logic_error, and since the static is then left unset, the next call tries
    // again.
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
    // No captions are given, so data types are shown by their model names. The vector is a
    // function-local static, so the returned span stays valid for the whole program.
    static const auto c = makeChoices<DataType>({});
    return c;
}
template <> std::span<const Choice> choicesOf<PaperSize>() {
    // Only Custom is marked for translation; the paper names are shown as written in every
    // language.
    static const auto c = makeChoices<PaperSize>(
        {"A3", "A4", "A5", "B5", "Letter", QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Custom")});
    return c;
}
template <> std::span<const Choice> choicesOf<Orientation>() {
    static const auto c =
        makeChoices<Orientation>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Portrait"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Landscape")});
    return c;
}
template <> std::span<const Choice> choicesOf<HAlign>() {
    static const auto c = makeChoices<HAlign>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Left"),
                                               QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Center"),
                                               QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Right")});
    return c;
}
template <> std::span<const Choice> choicesOf<VAlign>() {
    static const auto c = makeChoices<VAlign>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Top"),
                                               QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Middle"),
                                               QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Bottom")});
    return c;
}
template <> std::span<const Choice> choicesOf<LineStyle>() {
    static const auto c = makeChoices<LineStyle>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Solid"),
                                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Dashed"),
                                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Dotted")});
    return c;
}
template <> std::span<const Choice> choicesOf<ImageFit>() {
    static const auto c =
        makeChoices<ImageFit>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Stretch"),
                               QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Scale proportionally"),
                               QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Center")});
    return c;
}
template <> std::span<const Choice> choicesOf<Symbology>() {
    // Code 128 and EAN-13 are shown as written; only the QR code caption is marked for
    // translation.
    static const auto c = makeChoices<Symbology>(
        {"Code 128", "EAN-13", QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "QR code")});
    return c;
}
template <> std::span<const Choice> choicesOf<Aggregate>() {
    // Six captions with None first. They must follow the order of Aggregate's names, or the wrong
    // caption lands on a name.
    static const auto c =
        makeChoices<Aggregate>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "None"),
                                QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Sum"),
                                QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Count"),
                                QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Average"),
                                QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Minimum"),
                                QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Maximum")});
    return c;
}
template <> std::span<const Choice> choicesOf<ControlType>() {
    // Eleven captions, one for each ControlType name in order. A control type added to the enum's
    // names needs its caption at the same place here, or makeChoices throws while this list is
    // built.
    static const auto c =
        makeChoices<ControlType>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Text"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Field"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Parameter"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Page number"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Page count"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Print date"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Line"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Rectangle"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Image"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Barcode"),
                                  QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Sub-report")});
    return c;
}

template <> std::span<const Choice> choicesOf<LabelUnit>() {
    // Two captions, in the order of LabelUnit's names: one label per record, then one per
    // document.
    static const auto c =
        makeChoices<LabelUnit>({QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "One label per record"),
                                QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "One label per document")});
    return c;
}

namespace {

// --- the makers of the tables' lines ---

// A property held in member `m`; its kind follows the member's type, its default is the member's in
// a default-made object.
template <typename T, typename M> Property<T> value(std::string_view json, M T::*m) {
    // key and json start out equal. The tables call editorKey where the editor's key differs from
    // the file's, as with the border sides. The default is read from a default-made T once, while
    // the table is built, so T must be default-constructible.
    Property<T> p;
    p.key = p.json = json;
    p.kind = kindOf<M>();
    p.optional = IsOptional<M>::value;
    p.whole = std::is_same_v<M, int>;
    // The lambdas capture only the member pointer, so one Property<T> serves every object of T.
    // same compares the member with ==, which also compares an optional's unset state.
    p.get = [m](const T& t) { return toValue(t.*m); };
    p.set = [m](T& t, PropertyValue&& v) { fromValue(t.*m, v); };
    p.same = [m](const T& a, const T& b) { return a.*m == b.*m; };
    p.def = p.get(T{});
    // Only choice properties get a list. For an optional enum it is the held enum's list, which
    // calls choicesOf and can throw its logic_error while the table is being built.
    if constexpr (kindOf<M>() == ValueKind::Choice) p.choices = choicesOf<typename Held<M>::type>();
    return p;
}
template <typename T, typename M>
Property<T> number(std::string_view json, M T::*m, double min, double max, std::string_view unit) {
    // Builds on value and adds the bounds and unit. The unit text is empty for plain counts such
    // as rows per page or label columns.
    Property<T> p = value(json, m);
    p.min = min;
    p.max = max;
    p.unit = unit;
    return p;
}
template <typename T> Property<T> length(std::string_view json, double T::*m, double min = 0) {
    // Lengths have a floor of 0 mm by default. Callers pass a higher floor where zero makes no
    // sense: 0.5 mm for a grid row, 5 mm for a label, 10 mm for custom paper.
    return number(json, m, min, kMaxLengthMm, "mm");
}
// A position from an origin, which may lie before it.
template <typename T> Property<T> position(std::string_view json, double T::*m) {
    // The range is symmetric, −5000 to 5000 mm, so a control can start left of or above its
    // origin.
    return number(json, m, -kMaxLengthMm, kMaxLengthMm, "mm");
}
template <typename T> Property<T> lineWidth(std::string_view json, double T::*m) {
    return number(json, m, 0, kMaxLineWidth, "mm");
}
template <typename T> Property<T> font(std::string_view json, Font T::*m) {
    // A font property sets no getter, setter or default here; it points at the Font member, whose
    // parts are listed by schemaOf<Font>.
    Property<T> p;
    p.key = p.json = json;
    p.kind = ValueKind::Font;
    p.font = m;
    return p;
}
template <typename T> Property<T> border(std::string_view json, Border T::*m) {
    // Like font, it only points at the Border member; the four sides are listed by
    // schemaOf<Border>.
    Property<T> p;
    p.key = p.json = json;
    p.kind = ValueKind::Border;
    p.border = m;
    return p;
}
template <typename T> Property<T> part(std::string_view json) {
    // A part carries only a key and the Part kind. This file gives it no conversion, range or
    // caption.
    Property<T> p;
    p.key = p.json = json;
    p.kind = ValueKind::Part;
    return p;
}

// Which control types use a property.
template <ControlType... Types> bool isOneOf(const ControlDef& c) {
    // A fold over ||, so isOneOf<CT::Field, CT::Image> is true for either type. It takes a
    // ControlDef, which lets it serve directly as a `when` predicate in the control table.
    return ((c.type == Types) || ...);
}
bool isTextLike(const ControlDef& c) {
    // Written as a list of exclusions, so any control type not named here counts as text-like.
    // Such a type gets the font, alignment and word-wrap lines.
    return !isOneOf<ControlType::Line, ControlType::Rect, ControlType::Image, ControlType::SubReport>(c);
}
bool hasBorder(const ControlDef& c) {
    // Every control except lines and rectangles gets the border line.
    return !isOneOf<ControlType::Line, ControlType::Rect>(c);
}

using ET = EditorKind;
using CT = ControlType;

} // namespace

// ------------------------------------------------------------------------------------------------
// The tables: one line a property, in the order of the file.

template <> const Schema<Font>& schemaOf<Font>() {
    // These lines describe the parts of a Font member that font() properties in other tables point
    // at. Size runs from 1 to 400 pt; family is text, and the three styles are bools.
    static const Schema<Font> s = [] {
        Schema<Font> t;
        t.push_back(
            value("family", &Font::family).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Font")));
        t.push_back(number("size", &Font::size, 1, kMaxFontSize, "pt")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Font size")));
        t.push_back(value("bold", &Font::bold).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Bold")));
        t.push_back(
            value("italic", &Font::italic).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Italic")));
        t.push_back(value("underline", &Font::underline)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Underline")));
        return t;
    }();
    return s;
}

// The file names a side by the name written here.
template <> const Schema<Border>& schemaOf<Border>() {
    // Each side's key in the file is capitalised, while its editor key is lower case: "Left" in
    // the file, "left" in the editor.
    static const Schema<Border> s = [] {
        Schema<Border> t;
        t.push_back(value("Left", &Border::left)
                        .editorKey("left")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Left border")));
        t.push_back(value("Top", &Border::top)
                        .editorKey("top")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Top border")));
        t.push_back(value("Right", &Border::right)
                        .editorKey("right")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Right border")));
        t.push_back(value("Bottom", &Border::bottom)
                        .editorKey("bottom")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Bottom border")));
        return t;
    }();
    return s;
}

template <> const Schema<ControlDef>& schemaOf<ControlDef>() {
    static const Schema<ControlDef> s = [] {
        using C = ControlDef;
        Schema<C> t;
        // The type is always written, and "missing" is the fault text given for its absence. The
        // `when` predicates below read c.type, so the type decides which other lines apply.
        t.push_back(value("type", &C::type).writtenAlways().requiredAs("missing"));
        t.push_back(value("name", &C::name).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Name")));
        // Negative: above or left of its section's origin, into the margins, as a form's boxes need.
        t.push_back(
            position("left", &C::left).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Left (mm)")));
        t.push_back(
            position("top", &C::top).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Top (mm)")));
        t.push_back(
            length("width", &C::width).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Width (mm)")));
        t.push_back(length("height", &C::height)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Height (mm)")));
        // Only Text and Barcode controls have text, and it is edited in the long-text editor.
        t.push_back(value("text", &C::text)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Text"), ET::LongText)
                        .when(isOneOf<CT::Text, CT::Barcode>));
        // field and parameter are each shared with Image, so an image control has both lines
        // beside its png bytes.
        t.push_back(value("field", &C::field)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Field"), ET::Field)
                        .when(isOneOf<CT::Field, CT::Image>));
        t.push_back(value("parameter", &C::parameter)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Parameter"), ET::Parameter)
                        .when(isOneOf<CT::Parameter, CT::Image>));
        t.push_back(
            value("format", &C::format)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Format"), ET::Format)
                .when(isOneOf<CT::Field, CT::Parameter, CT::PageNumber, CT::PageCount, CT::PrintDate>));
        // showAfter moves a line only in the editor; the file keeps the table order. For a Field
        // control the editor shows field, then aggregate, then expression, which is listed near
        // the end but anchored after aggregate.
        t.push_back(value("aggregate", &C::aggregate)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Aggregate"))
                        .when(isOneOf<CT::Field>)
                        .showAfter("field"));
        // symbology is anchored after lineStyle, showText after symbology, png after showText and
        // fit after png. Through this chain the editor shows fit after png, although fit is listed
        // first here.
        t.push_back(value("symbology", &C::symbology)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Barcode type"))
                        .when(isOneOf<CT::Barcode>)
                        .showAfter("lineStyle"));
        t.push_back(value("showText", &C::showText)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Show barcode text"))
                        .when(isOneOf<CT::Barcode>)
                        .showAfter("symbology"));
        t.push_back(value("fit", &C::fit)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Image fit"))
                        .when(isOneOf<CT::Image>)
                        .showAfter("png"));
        t.push_back(value("png", &C::png)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Image"))
                        .when(isOneOf<CT::Image>)
                        .showAfter("showText"));
        // The font line uses the same isTextLike test as alignment and word wrap, so lines,
        // rectangles, images and sub-reports have none.
        t.push_back(font("font", &C::font).edit("").when(isTextLike));
        t.push_back(value("color", &C::color).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Color")));
        t.push_back(value("fill", &C::fill).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Fill")));
        t.push_back(value("align", &C::align)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Horizontal alignment"))
                        .when(isTextLike));
        t.push_back(value("valign", &C::valign)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Vertical alignment"))
                        .when(isTextLike));
        t.push_back(value("wordWrap", &C::wordWrap)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Word wrap"))
                        .when(isTextLike));
        // Images, barcodes and sub-reports get a border here even though they have no font.
        t.push_back(border("border", &C::border).edit("").when(hasBorder));
        t.push_back(lineWidth("lineWidth", &C::lineWidth)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Line width (mm)")));
        t.push_back(value("lineStyle", &C::lineStyle)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Line style")));
        // Nested data under the "report" key. The "rules" part near the end is likewise nested,
        // and is written after expression.
        t.push_back(part<C>("report")); // a sub-report's definition
        t.push_back(value("expression", &C::expression)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Expression"), ET::Expression)
                        .when(isOneOf<CT::Field, CT::Text>)
                        .showAfter("aggregate"));
        t.push_back(part<C>("rules")); // conditional formats
        return t;
    }();
    return s;
}

template <> const Schema<Section>& schemaOf<Section>() {
    static const Schema<Section> s = [] {
        Schema<Section> t;
        // A section's height is a length from 0 to 5000 mm.
        t.push_back(length("height", &Section::height)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Height (mm)")));
        t.push_back(value("visible", &Section::visible)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Visible")));
        t.push_back(
            value("onFirstPage", &Section::onFirstPage)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Show on first page (page header)")));
        t.push_back(font("font", &Section::font).edit(""));
        t.push_back(part<Section>("controls"));
        // Listed last, so the file writes it after the controls part, while the editor shows it
        // right after onFirstPage.
        t.push_back(value("shrinkEmptyLines", &Section::shrinkEmptyLines)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Shrink hidden lines"))
                        .showAfter("onFirstPage"));
        return t;
    }();
    return s;
}

template <> const Schema<TitleCell>& schemaOf<TitleCell>() {
    static const Schema<TitleCell> s = [] {
        Schema<TitleCell> t;
        t.push_back(
            value("text", &TitleCell::text).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Title")));
        t.push_back(value("align", &TitleCell::align)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Title alignment")));
        // wordWrap and font have no edit call, unlike text and align above them.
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
        // In the editor, field, format and expression each follow the one before, whatever their
        // order here.
        t.push_back(value("field", &C::field)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Content field"), ET::Field));
        t.push_back(value("align", &C::align)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor",
                                                "Content alignment"))); // unset: numbers right, the rest left
        t.push_back(value("valign", &C::valign));
        t.push_back(value("format", &C::format)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Content format"), ET::Format)
                        .showAfter("field"));
        t.push_back(value("wordWrap", &C::wordWrap)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Word wrap")));
        t.push_back(value("canGrow", &C::canGrow)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Row grows to fit")));
        t.push_back(font("font", &C::font));
        t.push_back(
            value("expression", &C::expression)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Content expression"), ET::Expression)
                .showAfter("format"));
        t.push_back(part<C>("rules")); // conditional formats
        return t;
    }();
    return s;
}

// In the file a "total" object means a total: there the aggregate left out is Sum.
template <> const Schema<TotalCell>& schemaOf<TotalCell>() {
    static const Schema<TotalCell> s = [] {
        Schema<TotalCell> t;
        // The aggregate line uses the Aggregate choices built earlier, with None as the first
        // caption.
        t.push_back(value("aggregate", &TotalCell::aggregate)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Total")));
        t.push_back(value("format", &TotalCell::format)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Total format"), ET::Format));
        return t;
    }();
    return s;
}

template <> const Schema<Column>& schemaOf<Column>() {
    static const Schema<Column> s = [] {
        Schema<Column> t;
        t.push_back(
            value("name", &Column::name).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Name")));
        t.push_back(length("width", &Column::width)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Width (mm)")));
        // A column's title, content and total are parts, written in this order after its name and
        // width.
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
        // Always written, with requiredAs holding the fault text for a field without a name.
        t.push_back(value("name", &FieldDef::name)
                        .writtenAlways()
                        .requiredAs("a field needs a name")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Name")));
        // Left out when it is the name, which is what it defaults to.
        t.push_back(value("dbField", &FieldDef::dbField)
                        .onlyWhen([](const FieldDef& f) { return f.dbField != f.name; })
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Database field")));
        t.push_back(
            value("type", &FieldDef::type).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Type")));
        t.push_back(value("format", &FieldDef::format)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Format"), ET::Format));
        return t;
    }();
    return s;
}

template <> const Schema<RecordsetDef>& schemaOf<RecordsetDef>() {
    static const Schema<RecordsetDef> s = [] {
        Schema<RecordsetDef> t;
        // The query text has no edit call. The field list follows it as a part.
        t.push_back(value("querySQL", &RecordsetDef::querySQL));
        t.push_back(part<RecordsetDef>("fields"));
        return t;
    }();
    return s;
}

template <> const Schema<GroupDef>& schemaOf<GroupDef>() {
    static const Schema<GroupDef> s = [] {
        using G = GroupDef;
        Schema<G> t;
        // The grouping field is always written and must be present; the totals, texts and paging
        // lines follow it.
        t.push_back(value("field", &G::field)
                        .writtenAlways()
                        .requiredAs("a group needs a field")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Group by field"), ET::Field));
        t.push_back(value("totals", &G::totals)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Group totals")));
        t.push_back(value("totalText", &G::totalText)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Group total text")));
        t.push_back(value("newPage", &G::newPage)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "New page per group")));
        t.push_back(
            value("restartPageNumbers", &G::restartPageNumbers)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Page numbers restart per group")));
        t.push_back(value("repeatTitles", &G::repeatTitles)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor",
                                                "Column titles after the group header")));
        t.push_back(part<G>("header"));
        t.push_back(part<G>("footer"));
        return t;
    }();
    return s;
}

template <> const Schema<DetailGridDef>& schemaOf<DetailGridDef>() {
    static const Schema<DetailGridDef> s = [] {
        using G = DetailGridDef;
        Schema<G> t;
        t.push_back(
            length("left", &G::left).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Left (mm)")));
        t.push_back(length("titleHeight", &G::titleHeight)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Title row height (mm)")));
        // Row height has a floor of 0.5 mm, where the other lengths in this table start at 0.
        t.push_back(length("rowHeight", &G::rowHeight, 0.5)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Row height (mm)")));
        // Padding has its own bound of 0 to 50 mm, not the page-length bound.
        t.push_back(number("padding", &G::padding, 0, 50, "mm")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Cell padding (mm)")));
        t.push_back(lineWidth("lineWidth", &G::lineWidth)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Inner line width (mm)")));
        t.push_back(lineWidth("outerLineWidth", &G::outerLineWidth)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Outer line width (mm)")));
        t.push_back(value("titleFill", &G::titleFill)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Title fill")));
        // Both fonts come last in the editor: font after broughtForwardText, titleFont after font.
        // titleFont's editor key is "titlefont".
        t.push_back(font("font", &G::font)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Content"))
                        .showAfter("broughtForwardText"));
        t.push_back(font("titleFont", &G::titleFont)
                        .editorKey("titlefont")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Title"))
                        .showAfter("font"));
        t.push_back(
            value("repeatTitles", &G::repeatTitles)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Repeat titles on every page")));
        t.push_back(value("pageTotals", &G::pageTotals)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Page totals")));
        t.push_back(value("reportTotals", &G::reportTotals)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Report totals")));
        t.push_back(value("carryForward", &G::carryForward)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Carry forward")));
        t.push_back(
            value("fillEmptyRows", &G::fillEmptyRows)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Fill the last page with empty rows")));
        // A whole count from 0 to 1000. The `when` test hides it whenever the grid has any group.
        t.push_back(number("rowsPerPage", &G::rowsPerPage, 0, kMaxRowsPerPage, "")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Fixed rows per page (0: off)"))
                        .when([](const G& g) { return g.groups.empty(); }) // the file refuses both
                        .showAfter("fillEmptyRows"));
        t.push_back(value("pageTotalText", &G::pageTotalText)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Page total text")));
        t.push_back(value("reportTotalText", &G::reportTotalText)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Report total text")));
        t.push_back(value("carriedForwardText", &G::carriedForwardText)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Carried forward text")));
        t.push_back(value("broughtForwardText", &G::broughtForwardText)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Brought forward text")));
        // recordset, columns and groups are written last, after all the scalar lines of the grid.
        t.push_back(part<G>("recordset"));
        t.push_back(part<G>("columns"));
        t.push_back(part<G>("groups"));
        return t;
    }();
    return s;
}

template <> const Schema<ParameterDef>& schemaOf<ParameterDef>() {
    static const Schema<ParameterDef> s = [] {
        Schema<ParameterDef> t;
        // name is always written and required; type comes before the value part in the file.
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
        // Each margin is a number from 0 to 1000 mm.
        t.push_back(number("left", &Margins::left, 0, kMaxMargin, "mm")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Left margin (mm)")));
        t.push_back(number("top", &Margins::top, 0, kMaxMargin, "mm")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Top margin (mm)")));
        t.push_back(number("right", &Margins::right, 0, kMaxMargin, "mm")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Right margin (mm)")));
        t.push_back(number("bottom", &Margins::bottom, 0, kMaxMargin, "mm")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Bottom margin (mm)")));
        return t;
    }();
    return s;
}

template <> const Schema<PageSetup>& schemaOf<PageSetup>() {
    static const Schema<PageSetup> s = [] {
        using P = PageSetup;
        Schema<P> t;
        // custom ties the paper width and height lines to PaperSize::Custom; for the named sizes
        // onlyWhen(custom) is false.
        constexpr auto custom = [](const P& p) { return p.paper == PaperSize::Custom; };
        t.push_back(value("paper", &P::paper).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Paper")));
        // Custom paper is at least 10 mm and at most 5000 mm on each side.
        t.push_back(length("width", &P::width, 10)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Paper width (mm)"))
                        .onlyWhen(custom)
                        .writtenAlways());
        t.push_back(length("height", &P::height, 10)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Paper height (mm)"))
                        .onlyWhen(custom)
                        .writtenAlways());
        // Listed after width and height, but shown right after paper.
        t.push_back(value("orientation", &P::orientation)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Orientation"))
                        .showAfter("paper"));
        t.push_back(part<P>("margins"));
        t.push_back(value("continuous", &P::continuous)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Continuous paper (roll)")));
        return t;
    }();
    return s;
}

template <> const Schema<ReportDefinition>& schemaOf<ReportDefinition>() {
    static const Schema<ReportDefinition> s = [] {
        using R = ReportDefinition;
        Schema<R> t;
        // The title has a caption; connectionString below it has none. The parts follow in file
        // order: page, font, parameters, the headers, the detail grid, the footers, then
        // watermark, copies, labels and background.
        t.push_back(
            value("title", &R::title).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Report title")));
        t.push_back(value("connectionString", &R::connectionString));
        t.push_back(part<R>("page"));
        t.push_back(font("font", &R::font).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Report")));
        t.push_back(part<R>("parameters"));
        t.push_back(part<R>("reportHeader"));
        t.push_back(part<R>("pageHeader"));
        t.push_back(part<R>("detailGrid"));
        t.push_back(part<R>("pageFooter"));
        t.push_back(part<R>("reportFooter"));
        t.push_back(part<R>("watermark"));
        t.push_back(part<R>("copies")); // a list of CopyDef
        t.push_back(part<R>("labels"));
        t.push_back(part<R>("background"));
        return t;
    }();
    return s;
}

template <> const Schema<FormatRule>& schemaOf<FormatRule>() {
    static const Schema<FormatRule> s = [] {
        using F = FormatRule;
        Schema<F> t;
        // The condition is always written and required, and it is edited with the expression
        // editor.
        t.push_back(value("condition", &F::condition)
                        .writtenAlways()
                        .requiredAs("a conditional format needs a condition")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Condition"), ET::Expression));
        t.push_back(value("color", &F::color).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Color")));
        t.push_back(value("fill", &F::fill).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Fill")));
        t.push_back(font("font", &F::font));
        t.push_back(
            value("visible", &F::visible).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Visible")));
        return t;
    }();
    return s;
}

template <> const Schema<Watermark>& schemaOf<Watermark>() {
    static const Schema<Watermark> s = [] {
        using W = Watermark;
        Schema<W> t;
        t.push_back(value("text", &W::text)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Watermark"), ET::LongText));
        // The angle runs from −360° to 360°, a full turn either way. Size shares the font bound of
        // 1 to 400 pt, and opacity runs from 0 to 1.
        t.push_back(number("angle", &W::angle, -360, 360, "°")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Watermark angle")));
        t.push_back(number("size", &W::size, 1, kMaxFontSize, "pt")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Watermark size")));
        t.push_back(value("color", &W::color)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Watermark color")));
        t.push_back(number("opacity", &W::opacity, 0, 1, "")
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Watermark opacity")));
        return t;
    }();
    return s;
}

template <> const Schema<CopyDef>& schemaOf<CopyDef>() {
    static const Schema<CopyDef> s = [] {
        using C = CopyDef;
        Schema<C> t;
        t.push_back(value("caption", &C::caption)
                        .writtenAlways()
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Copy caption")));
        return t;
    }();
    return s;
}

// Whether the sheet fits the paper is checked with the page (template_file.cpp).
template <> const Schema<LabelLayout>& schemaOf<LabelLayout>() {
    static const Schema<LabelLayout> s = [] {
        using L = LabelLayout;
        Schema<L> t;
        // Sheet bounds are 1–100 columns and 1–200 rows, with labels at least 5 mm on each side.
        // All four are marked writtenAlways.
        t.push_back(number("columns", &L::columns, 1, 100, "")
                        .writtenAlways()
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Label columns")));
        t.push_back(number("rows", &L::rows, 1, 200, "")
                        .writtenAlways()
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Label rows")));
        t.push_back(length("width", &L::width, 5)
                        .writtenAlways()
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Label width (mm)")));
        t.push_back(length("height", &L::height, 5)
                        .writtenAlways()
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Label height (mm)")));
        t.push_back(length("columnGap", &L::columnGap)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Gap between columns (mm)")));
        t.push_back(length("rowGap", &L::rowGap)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Gap between rows (mm)")));
        // A whole count from 0 to 20000.
        t.push_back(
            number("skip", &L::skip, 0, 20000, "")
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Labels to skip on the first sheet")));
        t.push_back(value("per", &L::per).edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Labels")));
        // Offered only when per is LabelUnit::Record; with one label per document the line is
        // hidden.
        t.push_back(value("countField", &L::countField)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Number of labels from field"),
                              ET::Field)
                        .when([](const L& l) { return l.per == LabelUnit::Record; }));
        t.push_back(part<L>("label"));
        return t;
    }();
    return s;
}

template <> const Schema<PageBackground>& schemaOf<PageBackground>() {
    static const Schema<PageBackground> s = [] {
        using B = PageBackground;
        Schema<B> t;
        t.push_back(
            value("picture", &B::picture)
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Page background (form scan)")));
        t.push_back(value("print", &B::print)
                        .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Print the background")));
        // Opacity runs from 0 to 1, like the watermark's.
        t.push_back(
            number("opacity", &B::opacity, 0, 1, "")
                .edit(QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Background opacity on screen")));
        return t;
    }();
    return s;
}

} // namespace vx::report
