/*
 * Implements the helpers declared with the report model: text names for each enum, colour text,
 * type codes, font inheritance, paper sizes, deep copies of nested reports and field lookup. Each
 * enum has one constexpr table of value–name pairs, and nameOf, parseName and enumNames all read
 * that same table. A value added to an enum therefore needs its pair added here too, or it writes
 * out with an empty name and cannot be read back. Field lookup tries every field's name before any
 * database name.
 */
#include "report/model/template_model.h"

#include <array>
#include <cstdio>
#include <utility>

namespace vx::report {

namespace {

// Pairs are listed in the enum's declaration order; enumNames hands them out in exactly that
// order.
template <typename E, std::size_t N> using NameTable = std::array<std::pair<E, std::string_view>, N>;

constexpr NameTable<DataType, 5> kDataTypes{{{DataType::Text, "Text"},
                                             {DataType::Integer, "Integer"},
                                             {DataType::Float, "Float"},
                                             {DataType::Boolean, "Boolean"},
                                             {DataType::DateTime, "DateTime"}}};
constexpr NameTable<PaperSize, 6> kPapers{{{PaperSize::A3, "A3"},
                                           {PaperSize::A4, "A4"},
                                           {PaperSize::A5, "A5"},
                                           {PaperSize::B5, "B5"},
                                           {PaperSize::Letter, "Letter"},
                                           {PaperSize::Custom, "Custom"}}};
constexpr NameTable<Orientation, 2> kOrientations{
    {{Orientation::Portrait, "Portrait"}, {Orientation::Landscape, "Landscape"}}};
constexpr NameTable<HAlign, 3> kHAligns{
    {{HAlign::Left, "Left"}, {HAlign::Center, "Center"}, {HAlign::Right, "Right"}}};
constexpr NameTable<VAlign, 3> kVAligns{
    {{VAlign::Top, "Top"}, {VAlign::Middle, "Middle"}, {VAlign::Bottom, "Bottom"}}};
constexpr NameTable<LineStyle, 3> kLineStyles{
    {{LineStyle::Solid, "Solid"}, {LineStyle::Dash, "Dash"}, {LineStyle::Dot, "Dot"}}};
constexpr NameTable<ImageFit, 3> kImageFits{
    {{ImageFit::Stretch, "Stretch"}, {ImageFit::Zoom, "Zoom"}, {ImageFit::Center, "Center"}}};
constexpr NameTable<LabelUnit, 2> kLabelUnits{
    {{LabelUnit::Record, "Record"}, {LabelUnit::Document, "Document"}}};
constexpr NameTable<Symbology, 3> kSymbologies{
    {{Symbology::Code128, "Code128"}, {Symbology::EAN13, "EAN13"}, {Symbology::QR, "QR"}}};
constexpr NameTable<Aggregate, 6> kAggregates{{{Aggregate::None, "None"},
                                               {Aggregate::Sum, "Sum"},
                                               {Aggregate::Count, "Count"},
                                               {Aggregate::Avg, "Avg"},
                                               {Aggregate::Min, "Min"},
                                               {Aggregate::Max, "Max"}}};
constexpr NameTable<ControlType, 11> kControlTypes{{{ControlType::Text, "Text"},
                                                    {ControlType::Field, "Field"},
                                                    {ControlType::Parameter, "Parameter"},
                                                    {ControlType::PageNumber, "PageNumber"},
                                                    {ControlType::PageCount, "PageCount"},
                                                    {ControlType::PrintDate, "PrintDate"},
                                                    {ControlType::Line, "Line"},
                                                    {ControlType::Rect, "Rect"},
                                                    {ControlType::Image, "Image"},
                                                    {ControlType::Barcode, "Barcode"},
                                                    {ControlType::SubReport, "SubReport"}}};

// Linear scan, which is fine for tables of at most 11 entries; a value missing from the table
// yields an empty view rather than failing.
template <typename E, std::size_t N> std::string_view lookupName(const NameTable<E, N>& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    return {};
}

// Matching is exact and case-sensitive, so "text" does not parse as "Text"; the first pair with
// that name wins.
template <typename E, std::size_t N>
std::optional<E> lookupValue(const NameTable<E, N>& table, std::string_view name) {
    for (const auto& [v, n] : table)
        if (n == name) return v;
    return std::nullopt;
}

} // namespace

std::string_view nameOf(DataType v) {
    return lookupName(kDataTypes, v);
}
std::string_view nameOf(PaperSize v) {
    return lookupName(kPapers, v);
}
std::string_view nameOf(Orientation v) {
    return lookupName(kOrientations, v);
}
std::string_view nameOf(HAlign v) {
    return lookupName(kHAligns, v);
}
std::string_view nameOf(VAlign v) {
    return lookupName(kVAligns, v);
}
std::string_view nameOf(LineStyle v) {
    return lookupName(kLineStyles, v);
}
std::string_view nameOf(ImageFit v) {
    return lookupName(kImageFits, v);
}
std::string_view nameOf(LabelUnit v) {
    return lookupName(kLabelUnits, v);
}
std::string_view nameOf(Symbology v) {
    return lookupName(kSymbologies, v);
}
std::string_view nameOf(Aggregate v) {
    return lookupName(kAggregates, v);
}
std::string_view nameOf(ControlType v) {
    return lookupName(kControlTypes, v);
}

// Explicit specialisations of the template declared in the header; the primary template has no
// definition, so parseName of any other type fails at link time.
template <> std::optional<DataType> parseName(std::string_view n) {
    return lookupValue(kDataTypes, n);
}
template <> std::optional<PaperSize> parseName(std::string_view n) {
    return lookupValue(kPapers, n);
}
template <> std::optional<Orientation> parseName(std::string_view n) {
    return lookupValue(kOrientations, n);
}
template <> std::optional<HAlign> parseName(std::string_view n) {
    return lookupValue(kHAligns, n);
}
template <> std::optional<VAlign> parseName(std::string_view n) {
    return lookupValue(kVAligns, n);
}
template <> std::optional<LineStyle> parseName(std::string_view n) {
    return lookupValue(kLineStyles, n);
}
template <> std::optional<ImageFit> parseName(std::string_view n) {
    return lookupValue(kImageFits, n);
}
template <> std::optional<LabelUnit> parseName(std::string_view n) {
    return lookupValue(kLabelUnits, n);
}
template <> std::optional<Symbology> parseName(std::string_view n) {
    return lookupValue(kSymbologies, n);
}
template <> std::optional<Aggregate> parseName(std::string_view n) {
    return lookupValue(kAggregates, n);
}
template <> std::optional<ControlType> parseName(std::string_view n) {
    return lookupValue(kControlTypes, n);
}

// The span views the namespace-scope constexpr table, so it stays valid for the whole program.
template <> std::span<const std::pair<DataType, std::string_view>> enumNames<DataType>() {
    return kDataTypes;
}
template <> std::span<const std::pair<PaperSize, std::string_view>> enumNames<PaperSize>() {
    return kPapers;
}
template <> std::span<const std::pair<Orientation, std::string_view>> enumNames<Orientation>() {
    return kOrientations;
}
template <> std::span<const std::pair<HAlign, std::string_view>> enumNames<HAlign>() {
    return kHAligns;
}
template <> std::span<const std::pair<VAlign, std::string_view>> enumNames<VAlign>() {
    return kVAligns;
}
template <> std::span<const std::pair<LineStyle, std::string_view>> enumNames<LineStyle>() {
    return kLineStyles;
}
template <> std::span<const std::pair<ImageFit, std::string_view>> enumNames<ImageFit>() {
    return kImageFits;
}
template <> std::span<const std::pair<LabelUnit, std::string_view>> enumNames<LabelUnit>() {
    return kLabelUnits;
}
template <> std::span<const std::pair<Symbology, std::string_view>> enumNames<Symbology>() {
    return kSymbologies;
}
template <> std::span<const std::pair<Aggregate, std::string_view>> enumNames<Aggregate>() {
    return kAggregates;
}
template <> std::span<const std::pair<ControlType, std::string_view>> enumNames<ControlType>() {
    return kControlTypes;
}

std::string colorName(Color c) {
    char buffer[8];
    // The mask drops any bits above 24, so 0xFF123456 prints as "#123456"; the buffer holds '#',
    // six digits and the terminator.
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(c & 0xFFFFFF));
    return buffer;
}

// Accepts only '#' followed by exactly six hex digits, for example "#1A2B3C" gives 0x1A2B3C;
// "#FFF" and "1A2B3C" are rejected.
std::optional<Color> parseColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    Color c = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int d = platform::hexDigitValue(text[i]);
        // A single character that is not a hex digit rejects the whole text, so no partial colour
        // is returned.
        if (d < 0) return std::nullopt;
        // Each digit shifts the earlier ones up four bits; six digits fill exactly 24 bits.
        c = (c << 4) | Color(d);
    }
    return c;
}

// Code 4 and any code other than the five below have no data type; the mapping matches the numbers
// given to the DataType enumerators.
std::optional<DataType> dataTypeFromCode(int code) {
    switch (code) {
    case 1:
        return DataType::Text;
    case 2:
        return DataType::Integer;
    case 3:
        return DataType::Float;
    case 5:
        return DataType::Boolean;
    case 6:
        return DataType::DateTime;
    default:
        return std::nullopt;
    }
}

// Member by member, an unset optional here is filled from base, while a set one is kept even if it
// holds an empty family or false; extra is always this font's own.
Font Font::over(const Font& base) const {
    Font f = *this;
    if (!f.family) f.family = base.family;
    if (!f.size) f.size = base.size;
    if (!f.bold) f.bold = base.bold;
    if (!f.italic) f.italic = base.italic;
    if (!f.underline) f.underline = base.underline;
    return f;
}

// Named papers take their fixed ISO or Letter dimensions and ignore the stored width and height,
// which only Custom uses.
std::pair<double, double> paperSizeMm(const PageSetup& page) {
    double w = page.width, h = page.height;
    switch (page.paper) {
    case PaperSize::A3:
        w = 297, h = 420;
        break;
    case PaperSize::A4:
        w = 210, h = 297;
        break;
    case PaperSize::A5:
        w = 148, h = 210;
        break;
    case PaperSize::B5:
        w = 176, h = 250;
        break; // ISO B5
    case PaperSize::Letter:
        w = 215.9, h = 279.4;
        break;
    // Custom keeps page.width and page.height as read from the definition.
    case PaperSize::Custom:
        break;
    }
    // Dimensions above are portrait, so landscape swaps them: A4 landscape gives {297, 210}.
    if (page.orientation == Orientation::Landscape) std::swap(w, h);
    return {w, h};
}

// Even the default constructor allocates, so a constructed NestedReport always has a definition to
// dereference.
NestedReport::NestedReport() : def_(std::make_unique<ReportDefinition>()) {}
NestedReport::NestedReport(ReportDefinition def) : def_(std::make_unique<ReportDefinition>(std::move(def))) {}
// Copies duplicate the whole definition, so an edited copy never changes the original's
// sub-report.
NestedReport::NestedReport(const NestedReport& other)
    : def_(std::make_unique<ReportDefinition>(*other.def_)) {}
// Self-assignment is skipped, which avoids reallocating and copying a definition onto itself.
NestedReport& NestedReport::operator=(const NestedReport& other) {
    if (this != &other) def_ = std::make_unique<ReportDefinition>(*other.def_);
    return *this;
}
// A moved-from object holds no definition, so it may only be assigned to or destroyed before
// anything dereferences it.
NestedReport::NestedReport(NestedReport&&) noexcept = default;
NestedReport& NestedReport::operator=(NestedReport&&) noexcept = default;
NestedReport::~NestedReport() = default;
// Compares the definitions themselves, not their addresses, so two separately allocated but
// identical sub-reports are equal.
bool operator==(const NestedReport& a, const NestedReport& b) {
    return *a.def_ == *b.def_;
}

// False for a grid with no columns; any single column with an aggregate other than None is enough.
bool DetailGridDef::hasTotals() const {
    for (const auto& c : columns)
        if (c.total.aggregate != Aggregate::None) return true;
    return false;
}

// A field's display name always wins over another field's database name. With fields {Qty, db
// "amount"} and {Amount}, looking up "amount" gives index 1 from the first pass. On duplicates the
// earliest index is returned, and -1 when nothing matches.
int findFieldIndex(const RecordsetDef& recordset, std::string_view name) {
    const auto& fields = recordset.fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (equalsIgnoreCase(fields[i].name, name)) return static_cast<int>(i);
    // dbName() falls back to name when dbField is empty, so those fields are compared against
    // their name again here.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (equalsIgnoreCase(fields[i].dbName(), name)) return static_cast<int>(i);
    return -1;
}

// The pointer refers into recordset.fields and stays valid only while that vector is neither
// resized nor destroyed; nullptr when no field matches.
const FieldDef* findField(const RecordsetDef& recordset, std::string_view name) {
    int i = findFieldIndex(recordset, name);
    return i < 0 ? nullptr : &recordset.fields[static_cast<std::size_t>(i)];
}

} // namespace vx::report
