#pragma once
// Every type of the template model described once, property by property: the key, the name in
// template files, the kind of value, the default, the range or the choices, the property editor's
// caption and editor, and how to get and set it on the model. The template reader and writer
// (template_file.cpp) and the designer's property editor are driven by these tables, so a new
// property is one line in its type's table (property_schema.cpp).
#include "report/model/template_model.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx::report {

// A property's value apart from its object: a number, a flag or a text (a choice's name, a colour
// "#RRGGBB", an image's bytes); none for an optional property that is unset.
using PropertyValue = std::variant<std::monostate, double, bool, std::string>;

enum class ValueKind {
    Number, // from `min` to `max`, in `unit`
    Bool,
    Text,
    Choice, // one of `choices`, by name
    Color,  // "#RRGGBB"
    Image,  // PNG or JPEG bytes, base64 in the file
    Font,   // a font: the properties of schemaOf<Font>(), an object of its own in the file
    Border, // the sides of schemaOf<Border>(): "All" or a list of the set sides' names in the file
    Part,   // an object or a list of its own, read and written by hand at this place
};

enum class EditorKind {
    None,      // not offered by the property editor
    Number,    // millimetres or points
    Text,      // one line
    LongText,  // several lines (a text control's text)
    Bool,      // a check box
    Choice,    // one of the choices, shown by caption
    Color,     // "#RRGGBB"
    OptColor,  // "#RRGGBB" or empty for none
    Field,     // a recordset field's name; the editor offers the recordset's fields
    Parameter, // a report parameter's name
    Format,    // a display format; the editor shows a live sample
    Image,     // PNG or JPEG bytes; the editor loads a PNG or JPEG file
    Group,     // a font's or the border's own properties, each a row, captions after this caption
    // An expression (expression.h): the editor offers the names and functions and shows its fault.
    Expression,
};

struct Choice {
    std::string_view name;    // as template files write it
    std::string_view caption; // English; the property editor shows its translation
};

// What a property is, whatever its object.
struct PropertyInfo {
    std::string_view key;  // the editor's (a member object's properties get its key and a dot before)
    std::string_view json; // the key in the object of the template file
    ValueKind kind = ValueKind::Text;
    PropertyValue def; // the model's default, which the file leaves out
    double min = 0, max = 0;
    std::string_view unit;           // of a number: "mm" or "pt"
    bool whole = false;              // a number that takes whole numbers only (a count)
    std::span<const Choice> choices; // in the editor's order
    bool optional = false;           // may be unset: then left out of the file
    bool always = false;             // written even when it is the default
    std::string_view required;       // a missing or empty value is refused with this message
    std::string_view caption;        // the editor's, English; shown translated
    EditorKind editor = EditorKind::None;
    std::string_view after; // the editor shows it after the property of this key, not in file order
};

template <typename T> struct Property : PropertyInfo {
    std::function<PropertyValue(const T&)> get;
    // A value the property cannot take (of another kind, an unknown name, no colour) unsets an
    // optional property and leaves any other as it was.
    std::function<void(T&, PropertyValue&&)> set;
    std::function<bool(const T&, const T&)> same; // the two hold the same value of it
    bool (*applies)(const T&) = nullptr;          // the editor offers it only when this holds
    bool (*only)(const T&) = nullptr; // it exists (in the file and the editor) only when this holds
    Font T::*font = nullptr;          // ValueKind::Font
    Border T::*border = nullptr;      // ValueKind::Border

    bool existsIn(const T& t) const { return !only || only(t); }
    bool offeredFor(const T& t) const { return existsIn(t) && (!applies || applies(t)); }

    // Builders for the tables' lines.
    Property edit(std::string_view caption, EditorKind editor = EditorKind::None) && {
        this->caption = caption;
        this->editor = editor != EditorKind::None ? editor : defaultEditor();
        return std::move(*this);
    }
    Property showAfter(std::string_view key) && {
        after = key;
        return std::move(*this);
    }
    Property when(bool (*predicate)(const T&)) && {
        applies = predicate;
        return std::move(*this);
    }
    Property onlyWhen(bool (*predicate)(const T&)) && {
        only = predicate;
        return std::move(*this);
    }
    Property writtenAlways() && {
        always = true;
        return std::move(*this);
    }
    Property requiredAs(std::string_view message) && {
        required = message;
        return std::move(*this);
    }
    Property editorKey(std::string_view k) && {
        key = k;
        return std::move(*this);
    }

  private:
    EditorKind defaultEditor() const {
        switch (kind) {
        case ValueKind::Number:
            return EditorKind::Number;
        case ValueKind::Bool:
            return EditorKind::Bool;
        case ValueKind::Choice:
            return EditorKind::Choice;
        case ValueKind::Color:
            return optional ? EditorKind::OptColor : EditorKind::Color;
        case ValueKind::Image:
            return EditorKind::Image;
        case ValueKind::Font:
        case ValueKind::Border:
        case ValueKind::Part:
            return EditorKind::Group;
        case ValueKind::Text:
            break;
        }
        return EditorKind::Text;
    }
};

// The choices of an enum property: every value's name, with its caption.
template <typename E> std::span<const Choice> choicesOf();
template <> std::span<const Choice> choicesOf<DataType>();
template <> std::span<const Choice> choicesOf<PaperSize>();
template <> std::span<const Choice> choicesOf<Orientation>();
template <> std::span<const Choice> choicesOf<HAlign>();
template <> std::span<const Choice> choicesOf<VAlign>();
template <> std::span<const Choice> choicesOf<LineStyle>();
template <> std::span<const Choice> choicesOf<ImageFit>();
template <> std::span<const Choice> choicesOf<Symbology>();
template <> std::span<const Choice> choicesOf<Aggregate>();
template <> std::span<const Choice> choicesOf<ControlType>();
template <> std::span<const Choice> choicesOf<LabelUnit>();

// A type's properties in the order of the file.
template <typename T> using Schema = std::vector<Property<T>>;
template <typename T> const Schema<T>& schemaOf();
template <> const Schema<Font>& schemaOf<Font>();
template <> const Schema<Border>& schemaOf<Border>();
template <> const Schema<ControlDef>& schemaOf<ControlDef>();
template <> const Schema<Section>& schemaOf<Section>();
template <> const Schema<TitleCell>& schemaOf<TitleCell>();
template <> const Schema<ContentCell>& schemaOf<ContentCell>();
template <> const Schema<TotalCell>& schemaOf<TotalCell>();
template <> const Schema<Column>& schemaOf<Column>();
template <> const Schema<FieldDef>& schemaOf<FieldDef>();
template <> const Schema<RecordsetDef>& schemaOf<RecordsetDef>();
template <> const Schema<GroupDef>& schemaOf<GroupDef>();
template <> const Schema<DetailGridDef>& schemaOf<DetailGridDef>();
template <> const Schema<ParameterDef>& schemaOf<ParameterDef>();
template <> const Schema<Margins>& schemaOf<Margins>();
template <> const Schema<PageSetup>& schemaOf<PageSetup>();
template <> const Schema<ReportDefinition>& schemaOf<ReportDefinition>();
template <> const Schema<FormatRule>& schemaOf<FormatRule>();
template <> const Schema<Watermark>& schemaOf<Watermark>();
template <> const Schema<CopyDef>& schemaOf<CopyDef>();
template <> const Schema<LabelLayout>& schemaOf<LabelLayout>();
template <> const Schema<PageBackground>& schemaOf<PageBackground>();

// A schema in the property editor's order: the file's, except that a property with `after` follows
// the property of that key.
template <typename T> std::vector<const Property<T>*> editorOrder(const Schema<T>& schema) {
    std::vector<const Property<T>*> out, moved;
    for (const auto& p : schema)
        (p.after.empty() ? out : moved).push_back(&p);
    while (!moved.empty()) {
        const std::size_t before = moved.size();
        std::erase_if(moved, [&](const Property<T>* p) {
            for (auto it = out.begin(); it != out.end(); ++it)
                if ((*it)->key == p->after) {
                    out.insert(it + 1, p);
                    return true;
                }
            return false;
        });
        if (moved.size() == before) break; // after a key that is not there: at the end
    }
    out.insert(out.end(), moved.begin(), moved.end());
    return out;
}

} // namespace vx::report
