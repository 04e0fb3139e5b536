#pragma once
// The report definition as a template file holds it: page setup, parameters, sections with their
// controls, the detail grid with its recordset fields and columns. Plain values, copied freely.
// Lengths are millimetres; unset optional values inherit (fonts) or take the documented default.
// `extra` members keep the keys this version does not know, so they survive load and save.
#include "platform/ascii.h"
#include "platform/variant.h"
#include "report/model/json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

// Field and parameter data types; the numbers are the type codes of AddField and AddParameter.
enum class DataType { Text = 1, Integer = 2, Float = 3, Boolean = 5, DateTime = 6 };
enum class PaperSize { A3, A4, A5, B5, Letter, Custom };
enum class Orientation { Portrait, Landscape };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class LineStyle { Solid, Dash, Dot };
enum class ImageFit { Stretch, Zoom, Center };
enum class Symbology { Code128, EAN13, QR };
enum class Aggregate { None, Sum, Count, Avg, Min, Max };
enum class LabelUnit { Record, Document }; // what one label of a label sheet shows
enum class ControlType {
    Text,       // static text; may embed [#name#] references
    Field,      // a recordset field's value
    Parameter,  // a report parameter's value
    PageNumber, // the current page number
    PageCount,  // the number of pages
    PrintDate,  // the date and time the report was generated
    Line,       // from (left, top) to (left + width, top + height)
    Rect,
    Image,     // a PNG or JPEG picture: from a field, a parameter or embedded
    Barcode,   // Code 128, EAN-13 or QR code
    SubReport, // a nested report whose grid flows across pages
};

// Text name of each enum value as written in template files; parse functions return nullopt for
// an unknown name.
std::string_view nameOf(DataType v);
std::string_view nameOf(PaperSize v);
std::string_view nameOf(Orientation v);
std::string_view nameOf(HAlign v);
std::string_view nameOf(VAlign v);
std::string_view nameOf(LineStyle v);
std::string_view nameOf(ImageFit v);
std::string_view nameOf(Symbology v);
std::string_view nameOf(Aggregate v);
std::string_view nameOf(ControlType v);
std::string_view nameOf(LabelUnit v);
template <typename E> std::optional<E> parseName(std::string_view name);
template <> std::optional<DataType> parseName<DataType>(std::string_view name);
template <> std::optional<PaperSize> parseName<PaperSize>(std::string_view name);
template <> std::optional<Orientation> parseName<Orientation>(std::string_view name);
template <> std::optional<HAlign> parseName<HAlign>(std::string_view name);
template <> std::optional<VAlign> parseName<VAlign>(std::string_view name);
template <> std::optional<LineStyle> parseName<LineStyle>(std::string_view name);
template <> std::optional<ImageFit> parseName<ImageFit>(std::string_view name);
template <> std::optional<Symbology> parseName<Symbology>(std::string_view name);
template <> std::optional<Aggregate> parseName<Aggregate>(std::string_view name);
template <> std::optional<ControlType> parseName<ControlType>(std::string_view name);
template <> std::optional<LabelUnit> parseName<LabelUnit>(std::string_view name);
// Every value of an enum with its name, in the enum's order.
template <typename E> std::span<const std::pair<E, std::string_view>> enumNames();
template <> std::span<const std::pair<DataType, std::string_view>> enumNames<DataType>();
template <> std::span<const std::pair<PaperSize, std::string_view>> enumNames<PaperSize>();
template <> std::span<const std::pair<Orientation, std::string_view>> enumNames<Orientation>();
template <> std::span<const std::pair<HAlign, std::string_view>> enumNames<HAlign>();
template <> std::span<const std::pair<VAlign, std::string_view>> enumNames<VAlign>();
template <> std::span<const std::pair<LineStyle, std::string_view>> enumNames<LineStyle>();
template <> std::span<const std::pair<ImageFit, std::string_view>> enumNames<ImageFit>();
template <> std::span<const std::pair<Symbology, std::string_view>> enumNames<Symbology>();
template <> std::span<const std::pair<Aggregate, std::string_view>> enumNames<Aggregate>();
template <> std::span<const std::pair<ControlType, std::string_view>> enumNames<ControlType>();
template <> std::span<const std::pair<LabelUnit, std::string_view>> enumNames<LabelUnit>();
// Type code of AddField/AddParameter (1, 2, 3, 5, 6) to a data type; nullopt for other codes.
std::optional<DataType> dataTypeFromCode(int code);

// Colour as 0xRRGGBB.
using Color = std::uint32_t;
constexpr Color kBlack = 0x000000;
// "#RRGGBB" (upper-case digits), as template files and the designer write colours.
std::string colorName(Color c);
// "#RRGGBB" or "#rrggbb" to a colour; nullopt for any other text.
std::optional<Color> parseColor(std::string_view text);

struct Font {
    std::optional<std::string> family; // empty text: the kit's default family
    std::optional<double> size;        // points
    std::optional<bool> bold, italic, underline;
    Json::Object extra;
    // This font with every unset member taken from `base`.
    Font over(const Font& base) const;
    friend bool operator==(const Font&, const Font&) = default;
};

struct Margins {
    double left = 10, top = 10, right = 10, bottom = 10;
    Json::Object extra;
    friend bool operator==(const Margins&, const Margins&) = default;
};

struct PageSetup {
    PaperSize paper = PaperSize::A4;
    double width = 210, height = 297; // the paper in portrait; written only for Custom
    Orientation orientation = Orientation::Portrait;
    Margins margins;
    bool continuous = false; // roll paper: no fixed height, the page is as long as its content
    Json::Object extra;
    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};
// Width and height of the paper as it lies (orientation applied), millimetres.
std::pair<double, double> paperSizeMm(const PageSetup& page);

struct ParameterDef {
    std::string name;
    DataType type = DataType::Text;
    platform::Variant value;
    Json::Object extra;
    friend bool operator==(const ParameterDef&, const ParameterDef&) = default;
};

struct FieldDef {
    std::string name;    // what columns and field boxes refer to
    std::string dbField; // what FieldByDBName finds; empty means the same as name
    DataType type = DataType::Text;
    std::string format; // display format, see display_format.h
    Json::Object extra;
    const std::string& dbName() const { return dbField.empty() ? name : dbField; }
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

struct RecordsetDef {
    std::string querySQL; // kept for the designer; the kit runs no queries
    std::vector<FieldDef> fields;
    Json::Object extra;
    friend bool operator==(const RecordsetDef&, const RecordsetDef&) = default;
};

struct Border {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
    friend bool operator==(const Border&, const Border&) = default;
};

struct ReportDefinition;

// Deep-copying owner of a nested report definition (sub-reports).
class NestedReport {
  public:
    NestedReport();
    explicit NestedReport(ReportDefinition def);
    NestedReport(const NestedReport& other);
    NestedReport& operator=(const NestedReport& other);
    NestedReport(NestedReport&&) noexcept;
    NestedReport& operator=(NestedReport&&) noexcept;
    ~NestedReport();
    ReportDefinition& operator*() { return *def_; }
    const ReportDefinition& operator*() const { return *def_; }
    ReportDefinition* operator->() { return def_.get(); }
    const ReportDefinition* operator->() const { return def_.get(); }
    friend bool operator==(const NestedReport& a, const NestedReport& b);

  private:
    std::unique_ptr<ReportDefinition> def_;
};

// Image bytes: shared by every copy of a definition and by the pages that show them, never changed
// in place, so copies behave as values; equal when the bytes are. Outputs key their caches by
// `shared()` (the identity of the bytes), not by the bytes.
class SharedBytes {
  public:
    SharedBytes() = default;
    SharedBytes(std::string bytes)
        : bytes_(bytes.empty() ? nullptr : std::make_shared<const std::string>(std::move(bytes))) {}
    bool empty() const { return !bytes_; }
    std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
    const char* data() const { return str().data(); }
    const std::string& str() const {
        static const std::string none;
        return bytes_ ? *bytes_ : none;
    }
    const std::shared_ptr<const std::string>& shared() const { return bytes_; }
    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return a.bytes_ == b.bytes_ || a.str() == b.str();
    }

  private:
    std::shared_ptr<const std::string> bytes_;
};

// A conditional format: when `condition` (an expression, see expression.h) holds for the record
// shown, what it sets replaces the control's or cell's own; unset members leave those as they are.
// The first rule that holds sets a member; later rules set only what earlier ones left.
struct FormatRule {
    std::string condition;
    Font font;
    std::optional<Color> color, fill;
    std::optional<bool> visible; // false: the control or the cell's text is not printed
    Json::Object extra;
    friend bool operator==(const FormatRule&, const FormatRule&) = default;
};

// A text across each page under its content ("作废", "副本", "样张"); `text` may hold `[#...#]`
// references and expressions, so a cancelled bill can print 作废. No text: no watermark.
struct Watermark {
    std::string text;
    double angle = 30; // degrees, counter-clockwise
    double size = 72;  // points
    Color color = 0xC00000;
    double opacity = 0.3; // 0 to 1, as a tint on white paper
    Json::Object extra;
    friend bool operator==(const Watermark&, const Watermark&) = default;
};

// One copy of a multi-part form (联次): the report prints once per copy, collated, each with its
// caption ("第一联 存根"), which texts and expressions name as CopyCaption.
struct CopyDef {
    std::string caption;
    Json::Object extra;
    friend bool operator==(const CopyDef&, const CopyDef&) = default;
};

// A picture under every page, spanning the paper from its top-left corner (not the margins): the
// scan of a pre-printed form the report prints onto. Shown on screen (designer, preview) at
// `opacity`; printed only when `print` is set, since the paper already carries the form.
struct PageBackground {
    SharedBytes picture; // PNG or JPEG; none: no background
    bool print = false;
    double opacity = 0.5; // on screen, 0 to 1; what prints is the picture as it is
    Json::Object extra;
    friend bool operator==(const PageBackground&, const PageBackground&) = default;
};

struct ControlDef {
    ControlType type = ControlType::Text;
    std::string name;
    double left = 0, top = 0, width = 0, height = 0;
    Font font;
    Color color = kBlack;
    std::optional<Color> fill;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wordWrap = false;
    Border border;
    double lineWidth = 0.2; // border, line and rectangle pen, millimetres
    LineStyle lineStyle = LineStyle::Solid;
    std::string text;                      // Text, Barcode
    std::string field;                     // Field, Image: a recordset field's name or database name
    std::string parameter;                 // Parameter, Image
    std::string format;                    // Field, Parameter, PageNumber, PageCount, PrintDate
    Aggregate aggregate = Aggregate::None; // Field: over all records instead of one
    SharedBytes png;                       // Image: its own PNG or JPEG, when no field or parameter has one
    ImageFit fit = ImageFit::Zoom;
    Symbology symbology = Symbology::Code128;
    bool showText = true;                  // Barcode: human-readable text under linear symbols
    std::optional<NestedReport> subReport; // SubReport
    std::string expression;                // Field, Text: shown instead of the field or the text when set
    std::vector<FormatRule> rules;         // conditional formats
    Json::Object extra;
    friend bool operator==(const ControlDef&, const ControlDef&) = default;
};

struct Section {
    double height = 0;
    bool visible = true;
    bool onFirstPage = true; // page header only
    // A line (controls sharing a vertical band) that a conditional format hides everywhere gives up
    // its height: the lines below it move up and the section shrinks.
    bool shrinkEmptyLines = false;
    Font font;
    std::vector<ControlDef> controls;
    Json::Object extra;
    friend bool operator==(const Section&, const Section&) = default;
};

struct TitleCell {
    std::string text;
    HAlign align = HAlign::Center;
    bool wordWrap = true;
    Font font;
    Json::Object extra;
    friend bool operator==(const TitleCell&, const TitleCell&) = default;
};

struct ContentCell {
    std::string field;           // recordset field name (or database field name); empty: a blank cell
    std::optional<HAlign> align; // unset: numbers right, everything else left
    VAlign valign = VAlign::Middle;
    std::string format; // overrides the field's display format
    bool wordWrap = true;
    bool canGrow = true; // the row grows to show every wrapped line
    Font font;
    std::string expression;        // shown instead of the field when set, in `format`
    std::vector<FormatRule> rules; // conditional formats of the row's cell
    Json::Object extra;
    friend bool operator==(const ContentCell&, const ContentCell&) = default;
};

struct TotalCell {
    Aggregate aggregate = Aggregate::None;
    std::string format; // unset: the content's format
    Json::Object extra;
    friend bool operator==(const TotalCell&, const TotalCell&) = default;
};

struct Column {
    std::string name;
    double width = 20;
    TitleCell title;
    ContentCell content;
    TotalCell total;
    Json::Object extra;
    friend bool operator==(const Column&, const Column&) = default;
};

// A group of consecutive records of the detail grid that share the value of `field`. The records
// arrive in order; a group ends where the value changes (or where an outer group's does).
struct GroupDef {
    std::string field;             // recordset field name (or database field name) the group is keyed by
    std::optional<Section> header; // before the group's first row; fields show its first record
    std::optional<Section> footer; // after its last row; fields show its last record
    bool totals = false;           // a total row of the grid's total columns after the group's rows
    std::string totalText = "小计";
    bool newPage = false; // each group after the first starts a new page
    bool restartPageNumbers =
        false;                 // page number and page count count this group's pages (starts a new page)
    bool repeatTitles = false; // the column titles again after the group's header
    Json::Object extra;
    friend bool operator==(const GroupDef&, const GroupDef&) = default;
};

struct DetailGridDef {
    double left = 0; // offset from the left margin
    double titleHeight = 8;
    double rowHeight = 6; // the least height of a row
    double padding = 1;   // inside each cell, left and right; half of it top and bottom
    double lineWidth = 0.2;
    double outerLineWidth = 0.4;
    std::optional<Color> titleFill;
    Font font; // content rows
    Font titleFont;
    bool repeatTitles = true;
    bool pageTotals = false; // a total row at the foot of each page
    bool reportTotals = false;
    bool carryForward =
        false; // "carried forward" at the foot of a page, "brought forward" at the top of the next
    bool fillEmptyRows = false; // fill the last page with empty ruled rows
    // Every page's grid takes exactly this many rows of rowHeight (records, then empty ruled rows),
    // so what follows lands at the same place on each page, as on a pre-printed form; 0: off.
    int rowsPerPage = 0;
    std::string pageTotalText = "本页小计";
    std::string reportTotalText = "合计";
    std::string carriedForwardText = "过次页";
    std::string broughtForwardText = "承前页";
    RecordsetDef recordset;
    std::vector<Column> columns;
    std::vector<GroupDef> groups; // outermost first
    Json::Object extra;
    bool hasTotals() const;
    friend bool operator==(const DetailGridDef&, const DetailGridDef&) = default;
};

// A sheet of labels: the page holds `columns` × `rows` equal cells, the first at the page's top-left
// margins, `columnGap` and `rowGap` apart. Each cell prints the label section for one record of the
// detail grid's recordset (or once for the document), across then down, sheet after sheet. The
// report and page headers and footers and the grid's rows are not printed on a label sheet; the
// grid still holds the recordset the labels show.
struct LabelLayout {
    int columns = 2, rows = 5;
    double width = 90, height = 50; // one label, millimetres
    double columnGap = 0, rowGap = 0;
    int skip = 0; // cells of the first sheet left empty (a sheet already partly used)
    LabelUnit per = LabelUnit::Record;
    // Record: the field holding how many labels a record gets (goods labels by quantity); none: one.
    std::string countField;
    std::optional<Section> label; // the label's design; its own height is not used (the label's is)
    Json::Object extra;
    int cellsPerSheet() const { return columns * rows; }
    friend bool operator==(const LabelLayout&, const LabelLayout&) = default;
};
// At most this many labels for one record, whatever its count field says (the layout warns).
inline constexpr int kMaxLabelsPerRecord = 1000;

struct ReportDefinition {
    std::string title;
    std::string connectionString; // kept for the designer; the kit opens no connections
    PageSetup page;
    Font font;
    std::vector<ParameterDef> parameters;
    std::optional<Section> reportHeader, pageHeader, pageFooter, reportFooter;
    std::optional<DetailGridDef> detailGrid;
    Watermark watermark;
    std::vector<CopyDef> copies;       // none: the report prints once, CopyCaption empty
    std::optional<LabelLayout> labels; // set: the report prints as a sheet of labels
    PageBackground background;
    Json::Object extra;
    friend bool operator==(const ReportDefinition&, const ReportDefinition&) = default;
};

// Every field of a recordset found by name or database field name, without regard to ASCII case.
const FieldDef* findField(const RecordsetDef& recordset, std::string_view name);
int findFieldIndex(const RecordsetDef& recordset, std::string_view name);
using platform::equalsIgnoreCase;

} // namespace vx::report
