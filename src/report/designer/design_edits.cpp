/*
 * Edits and lookups on a ReportDefinition with no widget or history of their own: each function
 * changes the definition passed by reference, so it can serve as the change given to
 * DesignDocument::edit(). Sections are reached through sectionSlot(), which maps a SectionKind to
 * the report's fixed bands, the label or a group level's header or footer. Controls are named by
 * ControlRef (section plus index), and the functions that reorder controls return the new refs.
 * Geometry is kept in hundredths of a millimetre by roundMm. changedItems() and exists() let the
 * document keep its selection in step after an undo or redo.
 */
#include "report/designer/design_edits.h"

#include "report/model/template_file.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vx::report {

namespace {
// Group kinds are numbered from here: level L's header is 16 + 2L and its footer 16 + 2L + 1.
constexpr int kFirstGroupSection = 16; // past the four; two a level
} // namespace

// Example: level 1's footer is 16 + 2 + 1 = 19.
SectionKind groupSection(int level, bool footer) {
    return static_cast<SectionKind>(kFirstGroupSection + 2 * level + (footer ? 1 : 0));
}

std::optional<int> groupLevelOf(SectionKind kind) {
    const int k = static_cast<int>(kind);
    // Kinds below the first group number are the fixed bands; for 19 this gives (19 - 16) / 2 = 1.
    if (k < kFirstGroupSection) return std::nullopt;
    return (k - kFirstGroupSection) / 2;
}

bool isGroupFooter(SectionKind kind) {
    // Headers are even offsets from the first group number and footers odd: 19 is offset 3, a
    // footer.
    return groupLevelOf(kind) && (static_cast<int>(kind) - kFirstGroupSection) % 2 == 1;
}

// Print order: group headers run outermost first and footers innermost first, so two levels give
// 16, 18, then 19, 17.
std::vector<SectionKind> sectionKindsOf(const ReportDefinition& def) {
    std::vector<SectionKind> out;
    if (def.labels) out.push_back(SectionKind::Label);
    out.push_back(SectionKind::ReportHeader);
    out.push_back(SectionKind::PageHeader);
    const int levels = def.detailGrid ? static_cast<int>(def.detailGrid->groups.size()) : 0;
    for (int l = 0; l < levels; ++l)
        out.push_back(groupSection(l, false));
    // Counts down from the innermost level, nesting the footers inside-out around the detail rows.
    for (int l = levels; l-- > 0;)
        out.push_back(groupSection(l, true));
    out.push_back(SectionKind::PageFooter);
    out.push_back(SectionKind::ReportFooter);
    return out;
}

// The slot is returned by reference, so a caller can emplace or reset the section in place.
std::optional<Section>& sectionSlot(ReportDefinition& def, SectionKind kind) {
    if (const auto level = groupLevelOf(kind)) {
        if (def.detailGrid && *level < static_cast<int>(def.detailGrid->groups.size())) {
            GroupDef& g = def.detailGrid->groups[static_cast<std::size_t>(*level)];
            return isGroupFooter(kind) ? g.footer : g.header;
        }
        // A group level or label the design lacks answers with a spare, empty slot, reset on each
        // call so nothing put in it earlier shows through.
        thread_local std::optional<Section> none;
        none.reset();
        return none;
    }
    if (kind == SectionKind::Label) {
        if (def.labels) return def.labels->label;
        thread_local std::optional<Section> none;
        none.reset();
        return none;
    }
    switch (kind) {
    case SectionKind::Label:
    case SectionKind::ReportHeader:
        return def.reportHeader;
    case SectionKind::PageHeader:
        return def.pageHeader;
    case SectionKind::PageFooter:
        return def.pageFooter;
    case SectionKind::ReportFooter:
        break;
    }
    return def.reportFooter;
}

// The lookup only reads the definition and the spare slot, so the cast does not change `def`.
const std::optional<Section>& sectionSlot(const ReportDefinition& def, SectionKind kind) {
    return sectionSlot(const_cast<ReportDefinition&>(def), kind);
}

// Asking for the label creates a label sheet first; any other missing section is created empty
// with a 20 mm height.
Section& ensureSection(ReportDefinition& def, SectionKind kind) {
    if (kind == SectionKind::Label && !def.labels) makeLabelSheet(def);
    auto& slot = sectionSlot(def, kind);
    if (!slot) {
        slot.emplace();
        slot->height = 20;
    }
    return *slot;
}

ControlDef* findControl(ReportDefinition& def, ControlRef ref) {
    auto& slot = sectionSlot(def, ref.section);
    // A stale or negative index, or a missing section, gives null rather than an out-of-range
    // element.
    if (!slot || ref.index < 0 || ref.index >= static_cast<int>(slot->controls.size())) return nullptr;
    return &slot->controls[static_cast<std::size_t>(ref.index)];
}

const ControlDef* findControl(const ReportDefinition& def, ControlRef ref) {
    return findControl(const_cast<ReportDefinition&>(def), ref);
}

BoxMm boxOf(const ControlDef& control) {
    return {control.left, control.top, control.width, control.height};
}

// Rounds to hundredths of a millimetre: 12.3456 becomes 12.35.
double roundMm(double mm) {
    return std::round(mm * 100) / 100;
}

// Every box written through here is rounded, so positions stored in the design stay at 0.01 mm.
void setBox(ControlDef& control, const BoxMm& box) {
    control.left = roundMm(box.left);
    control.top = roundMm(box.top);
    control.width = roundMm(box.width);
    control.height = roundMm(box.height);
}

namespace {

template <typename Each>
void forEachControl(ReportDefinition& def, const std::vector<ControlRef>& refs, Each each) {
    for (const ControlRef& ref : refs)
        if (ControlDef* c = findControl(def, ref)) each(*c);
}

std::vector<ControlDef*> resolve(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    std::vector<ControlDef*> out;
    for (const ControlRef& ref : refs)
        if (ControlDef* c = findControl(def, ref)) out.push_back(c);
    return out;
}

void collectNames(const ReportDefinition& def, std::set<std::string>& names) {
    for (SectionKind kind : sectionKindsOf(def))
        if (const auto& s = sectionSlot(def, kind))
            for (const auto& c : s->controls) {
                names.insert(c.name);
                if (c.subReport) collectNames(**c.subReport, names);
            }
}

} // namespace

double minLeftMm(const ReportDefinition& def) {
    // Control positions are measured from the margin, so the furthest left a control may go is the
    // margin's width left of the origin.
    return -def.page.margins.left;
}

double minTopMm(const ReportDefinition& def) {
    return -def.page.margins.top;
}

void moveControls(ReportDefinition& def, const std::vector<ControlRef>& refs, double dxMm, double dyMm) {
    const double minLeft = minLeftMm(def), minTop = minTopMm(def);
    forEachControl(def, refs, [&](ControlDef& c) {
        BoxMm box = boxOf(c);
        // Clamps at the minimum, but a control already past it is never pulled back: at -12 with a
        // limit of -10 and dx -3 it stays at -12, while one at 0 with dx -15 stops at -10.
        box.left = std::max(std::min(c.left, minLeft), box.left + dxMm); // already past: not further
        box.top = std::max(std::min(c.top, minTop), box.top + dyMm);
        setBox(c, box);
    });
}

void setControlBox(ReportDefinition& def, ControlRef ref, BoxMm box) {
    if (ControlDef* c = findControl(def, ref)) {
        // A drag of a handle past the opposite edge gives a negative size; it is held at zero.
        box.width = std::max(0.0, box.width);
        box.height = std::max(0.0, box.height);
        setBox(*c, box);
    }
}

void setSectionHeight(ReportDefinition& def, SectionKind kind, double heightMm) {
    // The label's height lives in the label layout, not in a section.
    if (kind == SectionKind::Label) { // the label's own height (at least the schema's 5 mm)
        if (def.labels) def.labels->height = roundMm(std::max(5.0, heightMm));
        return;
    }
    // A section the design lacks is left alone.
    if (auto& s = sectionSlot(def, kind)) s->height = roundMm(std::max(0.0, heightMm));
}

void makeLabelSheet(ReportDefinition& def) {
    // A design that is already a label sheet keeps its layout.
    if (def.labels) return;
    LabelLayout l;
    const auto [paperW, paperH] = paperSizeMm(def.page);
    const Margins& m = def.page.margins;
    l.columns = 2;
    // Two labels across the printable width: 210 mm paper with 10 mm margins gives floor(190 / 2)
    // = 95 mm each.
    l.width = std::max(5.0, std::floor((paperW - m.left - m.right) / l.columns));
    l.height = 50;
    // As many 50 mm rows as fit, at least one: 297 mm paper with 10 mm margins gives 277 / 50, so
    // 5 rows.
    l.rows = std::max(1, static_cast<int>((paperH - m.top - m.bottom) / l.height));
    // On paper shorter than a label, its height shrinks to what lies below the top margin.
    l.height = std::min(l.height, std::floor(paperH - m.top));
    // When the 5 mm floor on width makes two labels overrun the paper, the sheet has one column.
    if (l.width * l.columns + m.left > paperW) l.columns = 1;
    l.label.emplace();
    if (def.reportHeader) {
        l.label->font = def.reportHeader->font;
        // The report header's font and the controls that fit inside one label carry over;
        // sub-reports never do.
        for (const ControlDef& c : def.reportHeader->controls)
            if (c.type != ControlType::SubReport && c.left + c.width <= l.width &&
                c.top + c.height <= l.height)
                l.label->controls.push_back(c);
    }
    // Continuous paper is turned off because a label sheet needs a fixed page height.
    def.page.continuous = false; // a sheet has its height
    ensureGrid(def);
    def.labels = std::move(l);
}

void removeLabelSheet(ReportDefinition& def) {
    def.labels.reset();
}

namespace {
struct SizeMm {
    double width, height;
};
// A new control's size: what its kind usually needs on a form.
SizeMm newControlSize(ControlType type) {
    // Sizes are in millimetres; a line has no height.
    switch (type) {
    case ControlType::PageNumber:
    case ControlType::PageCount:
        return {15, 6};
    case ControlType::PrintDate:
        return {25, 6};
    case ControlType::Line:
        return {40, 0};
    case ControlType::Rect:
        return {40, 15};
    case ControlType::Image:
        return {25, 25};
    case ControlType::Barcode:
        return {40, 12};
    case ControlType::SubReport:
        return {120, 20};
    default:
        return {30, 6};
    }
}
} // namespace

ControlDef newControl(ControlType type, double leftMm, double topMm) {
    ControlDef c;
    c.type = type;
    c.left = roundMm(leftMm);
    c.top = roundMm(topMm);
    const SizeMm size = newControlSize(type);
    c.width = size.width;
    c.height = size.height;
    // Text and barcode controls start with sample content so they show something on the canvas.
    if (type == ControlType::Text) c.text = "文本"; // the template's content, not translated
    if (type == ControlType::Barcode) c.text = "123456";
    // A sub-report starts with an empty definition of its own.
    if (type == ControlType::SubReport) c.subReport.emplace();
    return c;
}

// Names are unique across every section and every nested sub-report: with Text1 and Text2 taken, a
// new text control gets Text3.
std::string uniqueControlName(const ReportDefinition& def, ControlType type) {
    std::set<std::string> names;
    collectNames(def, names);
    const std::string base(nameOf(type));
    for (int n = 1;; ++n)
        if (std::string name = base + std::to_string(n); !names.count(name)) return name;
}

ControlRef addControl(ReportDefinition& def, SectionKind kind, ControlDef control) {
    std::set<std::string> names;
    collectNames(def, names);
    // A name is kept unless it is empty or already used, as with a pasted copy beside its
    // original.
    if (control.name.empty() || names.count(control.name))
        control.name = uniqueControlName(def, control.type);
    // The section is created on demand, so adding to a band the design lacks brings the band in
    // with a 20 mm height.
    Section& section = ensureSection(def, kind);
    section.controls.push_back(std::move(control));
    // The ref is the control's place at the end of its section, the topmost in paint order.
    return {kind, static_cast<int>(section.controls.size()) - 1};
}

void removeControls(ReportDefinition& def, std::vector<ControlRef> refs) {
    // From the highest index down, so the indexes still to remove stay valid.
    std::sort(refs.begin(), refs.end(), [](const ControlRef& a, const ControlRef& b) {
        // Within a section, higher indexes come first; the sort also puts equal refs side by side
        // for unique.
        return a.section != b.section ? a.section < b.section : a.index > b.index;
    });
    // Duplicate refs are dropped so one control is not erased twice, which would take its
    // neighbour.
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    for (const ControlRef& ref : refs)
        if (findControl(def, ref)) {
            auto& controls = sectionSlot(def, ref.section)->controls;
            controls.erase(controls.begin() + ref.index);
        }
}

DetailGridDef& ensureGrid(ReportDefinition& def) {
    if (!def.detailGrid) def.detailGrid.emplace();
    return *def.detailGrid;
}

int insertColumn(ReportDefinition& def, int index, Column column) {
    auto& columns = ensureGrid(def).columns;
    // An index out of range puts the column at an end: with 3 columns, 7 appends it as the fourth
    // and -1 puts it first.
    index = std::clamp(index, 0, static_cast<int>(columns.size()));
    columns.insert(columns.begin() + index, std::move(column));
    return index;
}

void removeColumn(ReportDefinition& def, int index) {
    if (!def.detailGrid) return;
    auto& columns = def.detailGrid->columns;
    if (index >= 0 && index < static_cast<int>(columns.size())) columns.erase(columns.begin() + index);
}

void moveColumn(ReportDefinition& def, int from, int to) {
    if (!def.detailGrid) return;
    auto& columns = def.detailGrid->columns;
    const int n = static_cast<int>(columns.size());
    if (from < 0 || from >= n) return;
    // `to` counts positions in the list after the column is taken out: columns A B C D, from 0 to
    // 2, give B C A D.
    to = std::clamp(to, 0, n - 1);
    Column moving = std::move(columns[static_cast<std::size_t>(from)]);
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, std::move(moving));
}

void setColumnWidth(ReportDefinition& def, int index, double widthMm) {
    if (!def.detailGrid || index < 0 || index >= static_cast<int>(def.detailGrid->columns.size())) return;
    // Widths are held at kMinColumnWidthMm at least, so a border dragged past its column cannot
    // collapse it.
    def.detailGrid->columns[static_cast<std::size_t>(index)].width =
        roundMm(std::max(kMinColumnWidthMm, widthMm));
}

ControlRef dropFieldOnSection(ReportDefinition& def, std::string_view field, SectionKind kind, double leftMm,
                              double topMm) {
    // The dropped field becomes a Field control with the standard size at the drop point.
    ControlDef c = newControl(ControlType::Field, leftMm, topMm);
    c.field = std::string(field);
    return addControl(def, kind, std::move(c));
}

int addGroup(ReportDefinition& def, std::string_view field) {
    DetailGridDef& grid = ensureGrid(def);
    GroupDef group;
    group.field = std::string(field);
    Section header;
    header.height = 8;
    // The new header shows the group's key: a Text control holding the field in the [#...#] form,
    // one millimetre below the header's top.
    ControlDef key = newControl(ControlType::Text, 0, 1);
    key.text = "[#" + group.field + "#]";
    // Named against the design before the group is added; the group has no other controls, so this
    // name is still free.
    key.name = uniqueControlName(def, ControlType::Text);
    header.controls.push_back(std::move(key));
    group.header = std::move(header);
    grid.groups.push_back(std::move(group));
    grid.rowsPerPage = 0; // fixed rows and groups exclude each other: a template file holds not both
    // The returned level is the innermost, since the new group goes to the end.
    return static_cast<int>(grid.groups.size()) - 1;
}

void removeGroup(ReportDefinition& def, int level) {
    if (!def.detailGrid || level < 0 || level >= static_cast<int>(def.detailGrid->groups.size())) return;
    def.detailGrid->groups.erase(def.detailGrid->groups.begin() + level);
}

void moveGroup(ReportDefinition& def, int from, int to) {
    if (!def.detailGrid) return;
    auto& groups = def.detailGrid->groups;
    const int n = static_cast<int>(groups.size());
    // Unlike moveColumn, an out-of-range `to` is not clamped; the call does nothing.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    GroupDef moved = std::move(groups[static_cast<std::size_t>(from)]);
    groups.erase(groups.begin() + from);
    groups.insert(groups.begin() + to, std::move(moved));
}

void setGroupField(ReportDefinition& def, int level, std::string_view field) {
    if (!def.detailGrid || level < 0 || level >= static_cast<int>(def.detailGrid->groups.size())) return;
    def.detailGrid->groups[static_cast<std::size_t>(level)].field = std::string(field);
}

int dropFieldOnGrid(ReportDefinition& def, std::string_view field, int index) {
    DetailGridDef& grid = ensureGrid(def);
    Column column;
    column.name = std::string(field);
    column.title.text = std::string(field);
    // The column's name, title and content all take the field name.
    column.content.field = std::string(field);
    const FieldDef* fd = findField(grid.recordset, field);
    const bool numeric = fd && (fd->type == DataType::Integer || fd->type == DataType::Float);
    // A numeric field gets a sum in its total row, but only when the grid prints page or report
    // totals.
    if (numeric && (grid.pageTotals || grid.reportTotals)) column.total.aggregate = Aggregate::Sum;
    return insertColumn(def, index, std::move(column));
}

void alignControls(ReportDefinition& def, const std::vector<ControlRef>& refs, Alignment how) {
    auto controls = resolve(def, refs);
    // With fewer than two controls there is nothing to align to.
    if (controls.size() < 2) return;
    // The first control that still exists is the anchor; with refs in selection order it is the
    // first one selected.
    const BoxMm anchor = boxOf(*controls.front());
    for (ControlDef* c : controls) {
        BoxMm box = boxOf(*c);
        switch (how) {
        case Alignment::Left:
            box.left = anchor.left;
            break;
        case Alignment::Right:
            // Right edges meet: an anchor at 10 mm, 30 mm wide, ends at 40, so a 20 mm control
            // moves to 20.
            box.left = anchor.right() - box.width;
            break;
        case Alignment::Top:
            box.top = anchor.top;
            break;
        case Alignment::Bottom:
            box.top = anchor.bottom() - box.height;
            break;
        case Alignment::CenterHorizontal:
            // Centres meet: the control is offset by half the difference of the widths.
            box.left = anchor.left + (anchor.width - box.width) / 2;
            break;
        case Alignment::CenterVertical:
            box.top = anchor.top + (anchor.height - box.height) / 2;
            break;
        }
        setBox(*c, box);
    }
}

void sameWidth(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    auto controls = resolve(def, refs);
    for (ControlDef* c : controls)
        c->width = controls.front()->width;
}

void sameHeight(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    auto controls = resolve(def, refs);
    for (ControlDef* c : controls)
        c->height = controls.front()->height;
}

namespace {
// Equal gaps between neighbours along one axis; the outermost two stay where they are.
void distribute(ReportDefinition& def, const std::vector<ControlRef>& refs, double ControlDef::*pos,
                double ControlDef::*size) {
    // Refs that no longer name a control are left out before the gap is worked out.
    auto controls = resolve(def, refs);
    // Two controls have no gap between them to share out.
    if (controls.size() < 3) return;
    // Stable, so controls at the same position keep their order in `refs`.
    std::stable_sort(controls.begin(), controls.end(),
                     [&](const ControlDef* a, const ControlDef* b) { return a->*pos < b->*pos; });
    const double start = controls.front()->*pos;
    const double end = controls.back()->*pos + controls.back()->*size;
    double used = 0;
    for (const ControlDef* c : controls)
        used += c->*size;
    // Example: lefts 0, 30 and 50 with widths 10, 10 and 20 span 0 to 70 and use 40 mm, so each of
    // the 2 gaps is 15 and the lefts become 0, 25 and 50.
    const double gap = (end - start - used) / static_cast<double>(controls.size() - 1);
    double at = start;
    for (ControlDef* c : controls) {
        // Positions are rounded, but `at` carries on from the unrounded value so rounding does not
        // add up along the row.
        c->*pos = roundMm(at);
        at += c->*size + gap;
    }
}

// Moves the referenced controls of each section to one end, keeping their order among themselves.
std::vector<ControlRef> restack(ReportDefinition& def, const std::vector<ControlRef>& refs, bool front) {
    std::vector<ControlRef> result(refs.size());
    for (SectionKind kind : sectionKindsOf(def)) {
        auto& slot = sectionSlot(def, kind);
        if (!slot) continue;
        auto& controls = slot->controls;
        std::vector<bool> picked(controls.size(), false);
        for (const ControlRef& ref : refs)
            if (ref.section == kind && findControl(def, ref))
                picked[static_cast<std::size_t>(ref.index)] = true;
        std::vector<ControlDef> moved, kept;
        std::vector<int> newIndex(controls.size());
        const int pickedCount = static_cast<int>(std::count(picked.begin(), picked.end(), true));
        // Picked controls fill the top of the section's order (its end) or the bottom (its start);
        // the rest keep their order in the other part.
        int nextMoved = front ? static_cast<int>(controls.size()) - pickedCount : 0;
        int nextKept = front ? 0 : pickedCount;
        for (std::size_t i = 0; i < controls.size(); ++i)
            newIndex[i] = picked[i] ? nextMoved++ : nextKept++;
        std::vector<ControlDef> reordered(controls.size());
        for (std::size_t i = 0; i < controls.size(); ++i)
            reordered[static_cast<std::size_t>(newIndex[i])] = std::move(controls[i]);
        controls = std::move(reordered);
        // The result lines up with `refs`; a ref whose index lay outside its section keeps a
        // default-constructed ControlRef.
        for (std::size_t r = 0; r < refs.size(); ++r)
            if (refs[r].section == kind && refs[r].index >= 0 &&
                refs[r].index < static_cast<int>(newIndex.size()))
                result[r] = {kind, newIndex[static_cast<std::size_t>(refs[r].index)]};
    }
    return result;
}
} // namespace

void distributeHorizontally(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    distribute(def, refs, &ControlDef::left, &ControlDef::width);
}

void distributeVertically(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    distribute(def, refs, &ControlDef::top, &ControlDef::height);
}

std::vector<ControlRef> bringToFront(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    return restack(def, refs, true);
}

std::vector<ControlRef> sendToBack(ReportDefinition& def, const std::vector<ControlRef>& refs) {
    return restack(def, refs, false);
}

std::string copyControlsText(const ReportDefinition& def, const std::vector<ControlRef>& refs) {
    ReportDefinition clip;
    // The clipboard is a whole template, with the copied controls in a report header.
    Section& header = ensureSection(clip, SectionKind::ReportHeader);
    header.height = 0;
    for (const ControlRef& ref : refs)
        if (const ControlDef* c = findControl(def, ref)) {
            header.controls.push_back(*c);
            // The header's height grows to the lowest bottom edge among the copies, so none of
            // them prints cut off.
            header.height = std::max(header.height, c->top + c->height);
        }
    return writeTemplate(clip);
}

std::vector<ControlRef> pasteControlsText(ReportDefinition& def, std::string_view text, SectionKind kind,
                                          double dxMm, double dyMm) {
    // The text is read as a template; controls from every section of it go into the one target
    // section.
    const ReportDefinition clip = readTemplate(text);
    std::vector<ControlRef> added;
    for (SectionKind from : kSectionKinds)
        if (const auto& s = sectionSlot(clip, from))
            for (ControlDef c : s->controls) {
                c.left = roundMm(c.left + dxMm);
                // The offset applies to both axes, but only the top is held at the upper margin's
                // limit.
                c.top = roundMm(std::max(minTopMm(def), c.top + dyMm));
                // addControl renames any control whose name the design already uses, so pasting
                // the same text twice yields distinct names; refs come back in the order added.
                added.push_back(addControl(def, kind, std::move(c)));
            }
    return added;
}

} // namespace vx::report

namespace vx::report {

bool exists(const ReportDefinition& def, const DesignItem& item) {
    switch (item.kind) {
    case DesignItem::Kind::Report:
        // The report itself is always there.
        return true;
    case DesignItem::Kind::Section:
        // A section counts only when its slot is filled, so a missing group level answers false
        // through the spare slot.
        return sectionSlot(def, item.section).has_value();
    case DesignItem::Kind::Control:
        return findControl(def, item.controlRef()) != nullptr;
    case DesignItem::Kind::Grid:
        return def.detailGrid.has_value();
    case DesignItem::Kind::Column:
        return def.detailGrid && item.index >= 0 &&
               item.index < static_cast<int>(def.detailGrid->columns.size());
    case DesignItem::Kind::Field:
        // A field item indexes the grid's recordset fields, not its columns.
        return def.detailGrid && item.index >= 0 &&
               item.index < static_cast<int>(def.detailGrid->recordset.fields.size());
    }
    return false;
}

namespace {
// The indexes of `to` whose element has no equal in `from`; each element of `from` answers once,
// so a copy added beside its original still counts as new.
template <typename T> std::vector<int> unmatched(const std::vector<T>& from, const std::vector<T>& to) {
    std::vector<bool> used(from.size());
    std::vector<int> out;
    for (std::size_t i = 0; i < to.size(); ++i) {
        bool found = false;
        // Most edits leave an element where it was: try its own place first.
        if (i < from.size() && !used[i] && from[i] == to[i]) {
            used[i] = found = true;
        } else {
            for (std::size_t j = 0; j < from.size() && !found; ++j)
                if (!used[j] && from[j] == to[i]) used[j] = found = true;
        }
        // Example: from [A, B] to [A, A, B] gives [1], since the second A has no unused original
        // and B is matched by search.
        if (!found) out.push_back(static_cast<int>(i));
    }
    return out;
}
} // namespace

// Lists only what `to` added or changed; an element removed leaves no index, which is why undoing
// an addition selects nothing.
std::vector<DesignItem> changedItems(const ReportDefinition& from, const ReportDefinition& to) {
    std::vector<DesignItem> out;
    static const std::vector<ControlDef> kNone;
    for (SectionKind kind : sectionKindsOf(to)) {
        const auto& a = sectionSlot(from, kind);
        const auto& b = sectionSlot(to, kind);
        // Only sections present in `to` are searched; for a section that `from` lacks, each
        // control counts as new.
        if (!b) continue;
        for (int i : unmatched(a ? a->controls : kNone, b->controls))
            out.push_back(DesignItem::control({kind, i}));
    }
    if (to.detailGrid) {
        static const std::vector<Column> kNoColumns;
        for (int i :
             unmatched(from.detailGrid ? from.detailGrid->columns : kNoColumns, to.detailGrid->columns))
            out.push_back(DesignItem::column(i));
    }
    return out;
}

} // namespace vx::report
