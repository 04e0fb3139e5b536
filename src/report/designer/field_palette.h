#pragma once
// Public API of the report kit.
// The fields a designer knows of beyond the design's own recordset (the document type's field
// catalogue, or a sample document), and what naming or dropping them does to a design: a field
// the design names is always declared in its recordset, so a template never prints blank for a
// field that was typed but not declared.
#include "report/designer/design_edits.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

struct KnownField {
    std::string name;    // the recordset field's name once declared
    std::string dbField; // what the print data calls it; empty: the same as name
    std::string title;   // what a reader calls it: a column's title, a label's text
    DataType type = DataType::Text;
    std::string format;
    bool header = false; // one value per document (printed in a band), not one per row
    friend bool operator==(const KnownField&, const KnownField&) = default;
};
// By name or database name, without regard to ASCII case; nullptr when none.
const KnownField* findKnownField(const std::vector<KnownField>& known, std::string_view name);

// The names the design reads as data, in order of first mention, without repeats: the grid
// columns' fields, the field boxes' fields, the `[#name#]` references of texts (also inside an
// aggregate, "Sum(amount)"), the names and totals inside expressions and rule conditions, and the
// groups' keys — in every section, the groups' headers and footers too — that no parameter or
// built-in name answers.
std::vector<std::string> referencedFieldNames(const ReportDefinition& def);
// The names one text's `[#name#]` references read as data, as the whole design's are read.
std::vector<std::string> referencedFieldNames(const ReportDefinition& def, std::string_view text);

// Declares in the recordset every referenced name it lacks: as the known field of that name, else
// as Text. Returns the names declared as Text for want of a known field.
std::vector<std::string> declareReferencedFields(ReportDefinition& def, const std::vector<KnownField>& known);

// A grid column's width for a field of this type, millimetres.
double columnWidthFor(DataType type);

// Known fields dropped on the grid: one column each before `index`, in the given order, titled
// with the field's title and as wide as its type needs; numbers summed when the grid has total
// rows. Returns the first new column's index.
int dropKnownFieldsOnGrid(ReportDefinition& def, const std::vector<KnownField>& fields, int index);

// A known field dropped on a section: a label with its title and a field box beside it, on one
// line at the point. Returns the label and the box.
std::vector<ControlRef> dropFieldPair(ReportDefinition& def, const KnownField& field, SectionKind kind,
                                      double leftMm, double topMm);
// Width of a label and of its field box in a pair.
inline constexpr double kPairLabelWidthMm = 20, kPairFieldWidthMm = 50, kPairHeightMm = 6;

// Where the next pair goes in a section: right of the last line's controls when it fits in the
// printable width, else at the left under everything.
struct PointMm {
    double x = 0, y = 0;
    friend bool operator==(const PointMm&, const PointMm&) = default;
};
PointMm nextFreePlace(const ReportDefinition& def, SectionKind kind, double widthMm);

// "第1页 共3页" at the foot of a page: a text box, right-aligned, ready to place.
ControlDef pageOfPagesControl();

// Paper a new template starts on.
enum class NewPaper { A4Portrait, A4Landscape, A5Landscape, A5Portrait };
// A blank design on `paper`: the title in a bold line at the top of the report header, an empty
// detail grid, a page footer; the recordset fields and parameters of `from` are kept, so what binds
// the design to its data survives.
ReportDefinition blankTemplate(const ReportDefinition& from, NewPaper paper, const std::string& title);

} // namespace vx::report
