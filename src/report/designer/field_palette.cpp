/*
 * Works out which data names a design reads, declares the ones its recordset lacks, and places
 * dropped known fields as grid columns or as label-and-box pairs. `referencedFieldNames` walks
 * every section's controls and then the detail grid. It collects names in first-mention order
 * without case-insensitive repeats, sending text references through `addReferences` and
 * expressions and rule conditions through `addExpressionNames`. `declareReferencedFields` appends
 * a `FieldDef` for each collected name missing from the recordset, copied from a matching
 * `KnownField` or else left as Text. The drop functions insert their columns or controls first and
 * call `declareReferencedFields` afterwards, so the names they add are declared in the same step.
 */
#include "report/designer/field_palette.h"
#include "report/model/expression.h"

#include <algorithm>

namespace vx::report {

namespace {

// Names a text answers without data (field_text.cpp resolves them).
constexpr std::string_view kBuiltInNames[] = {"PageNumber", "PageCount", "PrintDate",
                                              "PrintTime",  "Title",     "CopyCaption"};

// A reference that is a name, not an expression: anything with an operator, a blank or a quote in
// it is left to whatever evaluates it.
bool isPlainName(std::string_view name) {
    // An empty reference is never a plain name.
    if (name.empty()) return false;
    return name.find_first_of(" \t+-*/<>=!&|,;:'\"()[]{}?%") == std::string_view::npos;
}

void addName(std::vector<std::string>& names, std::string_view name) {
    // Duplicates are found without regard to case, and the first spelling seen is the one kept.
    if (name.empty()) return;
    for (const std::string& n : names)
        if (equalsIgnoreCase(n, name)) return;
    names.emplace_back(name);
}

// A name no data answers: a built-in or a parameter.
bool answeredWithoutData(const ReportDefinition& def, std::string_view name) {
    // Built-in names must match exactly, while parameters match without regard to case.
    return std::any_of(std::begin(kBuiltInNames), std::end(kBuiltInNames),
                       [&](std::string_view b) { return b == name; }) ||
           std::any_of(def.parameters.begin(), def.parameters.end(),
                       [&](const ParameterDef& p) { return equalsIgnoreCase(p.name, name); });
}

void addDataName(const ReportDefinition& def, std::string_view name, std::vector<std::string>& names) {
    if (!answeredWithoutData(def, name)) addName(names, name);
}

// The fields an expression reads: its names and what its totals add up. One that does not parse
// names nothing (it was refused when the template was read, or is being typed).
void addExpressionNames(const ReportDefinition& def, std::string_view text, std::vector<std::string>& names) {
    // An empty expression is skipped without being parsed.
    if (text.empty()) return;
    auto parsed = Expression::parse(text);
    const auto* e = std::get_if<Expression>(&parsed);
    if (!e) return;
    for (const std::string& name : e->names())
        addDataName(def, name, names);
    // A total's field is read as data too, e.g. the field a sum adds up.
    for (const Expression::Total& total : e->totals())
        addDataName(def, total.field, names);
}

void addReferences(const ReportDefinition& def, std::string_view text, std::vector<std::string>& names) {
    // Each reference is given as begin and end offsets into `text`.
    for (const TextReference& ref : textReferences(text)) {
        std::string_view name = text.substr(ref.begin, ref.end - ref.begin);
        // An aggregate wrapper is unwrapped when the text before the first "(" parses as an
        // `Aggregate` and the text ends with ")". For "Sum(amount)", open is 3 and the size is 11,
        // so substr(4, 6) yields "amount". A reference that is neither a plain, parameter,
        // built-in nor declared name is parsed as an expression from the original reference text,
        // not the unwrapped one.
        if (const std::size_t open = name.find('('); open != std::string_view::npos && name.back() == ')')
            if (parseName<Aggregate>(name.substr(0, open)))
                name = name.substr(open + 1, name.size() - open - 2);
        // A name of a parameter or a field stays that name, as the layout reads it ("order-no").
        if (isPlainName(name) || answeredWithoutData(def, name) ||
            (def.detailGrid && findField(def.detailGrid->recordset, name)))
            addDataName(def, name, names);
        else
            addExpressionNames(def, text.substr(ref.begin, ref.end - ref.begin), names);
    }
}

void addRules(const ReportDefinition& def, const std::vector<FormatRule>& rules,
              std::vector<std::string>& names) {
    for (const FormatRule& rule : rules)
        addExpressionNames(def, rule.condition, names);
}

// What a drop refers to: a field the recordset already has under the known field's database
// name (a template's own "itemno"), else the known field's name, declared with the drop.
std::string referenceFor(const ReportDefinition& def, const KnownField& k) {
    // Looks the recordset up by the database name when one is set, else by the name, and returns
    // the recordset's own spelling.
    if (def.detailGrid)
        if (const FieldDef* f = findField(def.detailGrid->recordset, k.dbField.empty() ? k.name : k.dbField))
            return f->name;
    // Otherwise the drop uses the known field's name, which `declareReferencedFields` then
    // declares.
    return k.name;
}

double printableWidth(const ReportDefinition& def) {
    // Paper width from `paperSizeMm` minus the left and right margins.
    return paperSizeMm(def.page).first - def.page.margins.left - def.page.margins.right;
}

void growToFit(Section& section, double bottomMm) {
    // Only ever grows the section, to 1 mm below the given bottom. For a pair at top 10 with a
    // height of 6, the section becomes at least `roundMm(17)`.
    section.height = std::max(section.height, roundMm(bottomMm + 1));
}

} // namespace

// All names are tried before any database name, so a name match wins over an earlier entry's
// database-name match.
const KnownField* findKnownField(const std::vector<KnownField>& known, std::string_view name) {
    for (const KnownField& k : known)
        if (equalsIgnoreCase(k.name, name)) return &k;
    for (const KnownField& k : known)
        if (!k.dbField.empty() && equalsIgnoreCase(k.dbField, name)) return &k;
    return nullptr;
}

std::vector<std::string> referencedFieldNames(const ReportDefinition& def) {
    std::vector<std::string> names;
    // Sections that are absent from the design are skipped.
    for (SectionKind kind : sectionKindsOf(def)) { // the groups' headers and footers too
        const auto& section = sectionSlot(def, kind);
        if (!section) continue;
        for (const ControlDef& c : section->controls) {
            // Field boxes contribute their field. Texts and barcodes contribute their `[#...#]`
            // references. Field and text boxes contribute their expressions, and every control
            // contributes its rules.
            if (c.type == ControlType::Field) addName(names, c.field);
            if (c.type == ControlType::Text || c.type == ControlType::Barcode)
                addReferences(def, c.text, names);
            if (c.type == ControlType::Field || c.type == ControlType::Text)
                addExpressionNames(def, c.expression, names);
            addRules(def, c.rules, names);
        }
    }
    // The grid is read after all sections: each column's field, expression, rules and title
    // references, then the group keys.
    if (def.detailGrid) {
        for (const Column& column : def.detailGrid->columns) {
            addName(names, column.content.field);
            addExpressionNames(def, column.content.expression, names);
            addRules(def, column.content.rules, names);
            addReferences(def, column.title.text, names);
        }
        for (const GroupDef& group : def.detailGrid->groups)
            addName(names, group.field);
    }
    return names;
}

std::vector<std::string> referencedFieldNames(const ReportDefinition& def, std::string_view text) {
    std::vector<std::string> names;
    addReferences(def, text, names);
    return names;
}

std::vector<std::string> declareReferencedFields(ReportDefinition& def,
                                                 const std::vector<KnownField>& known) {
    std::vector<std::string> unresolved;
    const std::vector<std::string> names = referencedFieldNames(def);
    for (const std::string& name : names) {
        // A name already declared in the recordset is left alone.
        if (def.detailGrid && findField(def.detailGrid->recordset, name)) continue;
        FieldDef field;
        if (const KnownField* k = findKnownField(known, name)) {
            field.name = k->name;
            // The database name is stored only when it differs from the name other than by case;
            // otherwise it stays empty.
            field.dbField = equalsIgnoreCase(k->dbField, k->name) ? std::string() : k->dbField;
            field.type = k->type;
            field.format = k->format;
        } else {
            field.name = name;
            unresolved.push_back(name);
        }
        // `ensureGrid` creates the grid if the design has none, so a declaration always has a
        // recordset to go into.
        ensureGrid(def).recordset.fields.push_back(std::move(field));
    }
    return unresolved;
}

double columnWidthFor(DataType type) {
    switch (type) {
    case DataType::Boolean:
        return 12;
    case DataType::Integer:
        return 15;
    case DataType::Float:
    case DataType::DateTime:
        return 24;
    case DataType::Text:
        break;
    }
    // Text falls through to the widest default.
    return 40;
}

// Returns -1 when `fields` is empty.
int dropKnownFieldsOnGrid(ReportDefinition& def, const std::vector<KnownField>& fields, int index) {
    DetailGridDef& grid = ensureGrid(def);
    int first = -1;
    for (const KnownField& k : fields) {
        Column column;
        column.name = k.name;
        column.title.text = k.title.empty() ? k.name : k.title;
        column.content.field = referenceFor(def, k);
        column.width = columnWidthFor(k.type);
        const bool numeric = k.type == DataType::Integer || k.type == DataType::Float;
        // A Sum is preset only for integer or float columns, and only when the grid already shows
        // page or report totals.
        if (numeric && (grid.pageTotals || grid.reportTotals)) column.total.aggregate = Aggregate::Sum;
        const int at = insertColumn(def, index, std::move(column));
        if (first < 0) first = at;
        // Each column goes after the one just inserted, so the fields keep their order. `first`
        // holds the first insertion point.
        index = at + 1;
    }
    // Declaring after the columns are inserted picks up every field the new columns name.
    declareReferencedFields(def, fields);
    return first;
}

std::vector<ControlRef> dropFieldPair(ReportDefinition& def, const KnownField& field, SectionKind kind,
                                      double leftMm, double topMm) {
    ControlDef label = newControl(ControlType::Text, leftMm, topMm);
    // The label's text is the title, or the name when there is no title, followed by a full-width
    // colon.
    label.text = (field.title.empty() ? field.name : field.title) + "：";
    label.width = kPairLabelWidthMm;
    label.height = kPairHeightMm;
    // The box starts where the label ends, on the same top.
    ControlDef box = newControl(ControlType::Field, leftMm + kPairLabelWidthMm, topMm);
    box.field = referenceFor(def, field);
    box.width = kPairFieldWidthMm;
    box.height = kPairHeightMm;
    std::vector<ControlRef> refs{addControl(def, kind, std::move(label)),
                                 addControl(def, kind, std::move(box))};
    growToFit(ensureSection(def, kind), topMm + kPairHeightMm);
    declareReferencedFields(def, {field});
    return refs;
}

// An absent or empty section puts the pair at the origin.
PointMm nextFreePlace(const ReportDefinition& def, SectionKind kind, double widthMm) {
    const auto& section = sectionSlot(def, kind);
    if (!section || section->controls.empty()) return {};
    double lastTop = 0, bottom = 0;
    for (const ControlDef& c : section->controls) {
        lastTop = std::max(lastTop, c.top);
        bottom = std::max(bottom, c.top + c.height);
    }
    double right = 0;
    // Only controls that reach below the highest top count as the last line. With controls at top
    // 0 and top 8, both 6 high, `lastTop` is 8; the first ends at 6, so only the second sets
    // `right`.
    for (const ControlDef& c : section->controls)
        if (c.top + c.height > lastTop) right = std::max(right, c.left + c.width); // on the last line
    const double gap = 4;
    // A label section uses the label's width when the design has labels; every other section uses
    // the printable width.
    const double width = kind == SectionKind::Label && def.labels ? def.labels->width : printableWidth(def);
    // For example, with right at 70, a gap of 4, a pair 70 wide and a 190 mm printable width, 144
    // ≤ 190, so the pair goes at (74, lastTop).
    if (right + gap + widthMm <= width) return {roundMm(right + gap), roundMm(lastTop)};
    // Otherwise the pair starts a new line at the left, 1 mm below the lowest bottom.
    return {0, roundMm(bottom + 1)};
}

ControlDef pageOfPagesControl() {
    ControlDef c = newControl(ControlType::Text, 0, 0);
    // The `[#...#]` references inside this text are resolved when printing.
    c.text = "第[#PageNumber#]页 共[#PageCount#]页"; // the template's content, not translated
    c.width = 40;
    c.align = HAlign::Right;
    return c;
}

// Only the title, the parameters and the recordset carry over from `from`; everything else starts
// at its defaults.
ReportDefinition blankTemplate(const ReportDefinition& from, NewPaper paper, const std::string& title) {
    ReportDefinition def;
    def.title = title;
    def.parameters = from.parameters;
    // A5 for either A5 choice, else A4. Landscape only for the two landscape choices.
    def.page.paper =
        paper == NewPaper::A5Landscape || paper == NewPaper::A5Portrait ? PaperSize::A5 : PaperSize::A4;
    def.page.orientation = paper == NewPaper::A4Landscape || paper == NewPaper::A5Landscape
                               ? Orientation::Landscape
                               : Orientation::Portrait;
    Section& header = ensureSection(def, SectionKind::ReportHeader);
    ControlDef heading = newControl(ControlType::Text, 0, 0);
    heading.name = "Title";
    heading.text = title;
    // Computed after the paper and orientation are set, so the heading spans the new page's
    // printable width.
    heading.width = roundMm(printableWidth(def));
    heading.height = 10;
    heading.align = HAlign::Center;
    heading.font.size = 16;
    heading.font.bold = true;
    // 12 mm leaves room for the 10 mm heading.
    header.height = 12;
    addControl(def, SectionKind::ReportHeader, std::move(heading));
    ensureSection(def, SectionKind::PageFooter).height = 8;
    DetailGridDef& grid = ensureGrid(def);
    // The grid is created even when `from` has none; only then does it stay without recordset
    // fields.
    if (from.detailGrid) grid.recordset = from.detailGrid->recordset;
    return def;
}

} // namespace vx::report
