#pragma once
// The designer's edits as plain functions over a report definition: what a drag, a toolbox click, a
// drop or a menu command changes, without any widget. The designer runs each inside one undoable
// Edit(), so these only have to be right, not reversible.
//
// Controls are addressed by section and index; a control's index is also its painting order (later
// is in front). Functions ignore references that point nowhere, so a stale selection cannot corrupt
// the design.
#include "report/model/template_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

// The sections that hold controls, in page order.
// Label: the label of a label sheet (ReportDefinition::labels).
enum class SectionKind { ReportHeader, PageHeader, PageFooter, ReportFooter, Label = 8 };
inline constexpr SectionKind kSectionKinds[] = {SectionKind::ReportHeader, SectionKind::PageHeader,
                                                SectionKind::PageFooter, SectionKind::ReportFooter};
// The header and footer of each group of the detail grid are sections too, past the four: these
// name them by the group's level (outermost 0).
SectionKind groupSection(int level, bool footer);
// The group level of a group's section; nullopt for the four.
std::optional<int> groupLevelOf(SectionKind kind);
bool isGroupFooter(SectionKind kind);
// Every section kind the design may hold, in page order: the label of a label sheet, the report and
// page headers, each group's header (outermost first), each group's footer (innermost first), the
// page and report footers.
std::vector<SectionKind> sectionKindsOf(const ReportDefinition& def);
// A group's section that is not there (no such group) reads as none; what is put there is lost.
std::optional<Section>& sectionSlot(ReportDefinition& def, SectionKind kind);
const std::optional<Section>& sectionSlot(const ReportDefinition& def, SectionKind kind);
// The section, created (visible, 20 mm high) when the design has none yet.
Section& ensureSection(ReportDefinition& def, SectionKind kind);

struct ControlRef {
    SectionKind section = SectionKind::ReportHeader;
    int index = 0;
    friend bool operator==(const ControlRef&, const ControlRef&) = default;
};
ControlDef* findControl(ReportDefinition& def, ControlRef ref);
const ControlDef* findControl(const ReportDefinition& def, ControlRef ref);

// A control's box in its section, millimetres.
struct BoxMm {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    friend bool operator==(const BoxMm&, const BoxMm&) = default;
};
BoxMm boxOf(const ControlDef& control);
void setBox(ControlDef& control, const BoxMm& box);

// Lengths as the designer stores them: to a hundredth of a millimetre, the layout's unit, so that
// nudges and drags do not write 12.300000000000001 into the file.
double roundMm(double mm);

// How far a control may go left of and above its section's origin: into the margins up to the
// paper's edge (a pre-printed form's boxes may lie there), never past it.
double minLeftMm(const ReportDefinition& def);
double minTopMm(const ReportDefinition& def);

void moveControls(ReportDefinition& def, const std::vector<ControlRef>& refs, double dxMm, double dyMm);
void setControlBox(ReportDefinition& def, ControlRef ref, BoxMm box);
void setSectionHeight(ReportDefinition& def, SectionKind kind, double heightMm);

// A new control of `type` with the size and texts a template author starts from.
ControlDef newControl(ControlType type, double leftMm, double topMm);
// Appends the control to the section (created if absent) and returns where it went; its name is
// made unique in the design when it is empty or already taken.
ControlRef addControl(ReportDefinition& def, SectionKind kind, ControlDef control);
// Removes the controls; the indexes of the others in the same section move down.
void removeControls(ReportDefinition& def, std::vector<ControlRef> refs);
// "Text1", "Field3": the type's name with the lowest number no control of the design has.
std::string uniqueControlName(const ReportDefinition& def, ControlType type);

// Detail grid columns (created with the grid when the design has none).
DetailGridDef& ensureGrid(ReportDefinition& def);
// Inserts before `index` (clamped to the end); returns the index it went to.
int insertColumn(ReportDefinition& def, int index, Column column);
void removeColumn(ReportDefinition& def, int index);
// Moves the column at `from` so that it stands at `to` afterwards.
void moveColumn(ReportDefinition& def, int from, int to);
// At least 2 mm, so a border dragged too far still leaves a column to grab.
void setColumnWidth(ReportDefinition& def, int index, double widthMm);
inline constexpr double kMinColumnWidthMm = 2;

// Groups of the detail grid (the grid is created when the design has none). A new group is the
// innermost, keyed by `field`, with a header showing the key; returns its level.
int addGroup(ReportDefinition& def, std::string_view field); // turns fixed rows per page off
void removeGroup(ReportDefinition& def, int level);
// Moves the group at `from` so that it stands at `to` afterwards (0 outermost).
void moveGroup(ReportDefinition& def, int from, int to);
void setGroupField(ReportDefinition& def, int level, std::string_view field);

// The label sheet (undoable as any edit). makeLabelSheet gives the design a label layout that
// fits its paper (two columns, as many 50 mm rows as fit), the recordset's grid when it has none,
// and a label showing the report header's controls that fit the label; nothing when it has one.
// The other sections are kept but not printed while the layout is there.
void makeLabelSheet(ReportDefinition& def);
void removeLabelSheet(ReportDefinition& def);

// A field of the recordset dropped on a section: a Field box at the point, its caption in the
// name. Returns the new control.
ControlRef dropFieldOnSection(ReportDefinition& def, std::string_view field, SectionKind kind, double leftMm,
                              double topMm);
// A field dropped on the grid: a new column before `index` showing it, titled with its name, and
// summed when it is a number and the grid has total rows. Returns the column's index.
int dropFieldOnGrid(ReportDefinition& def, std::string_view field, int index);

enum class Alignment { Left, Right, Top, Bottom, CenterHorizontal, CenterVertical };
// Lines the controls up with the first one (the selection's anchor).
void alignControls(ReportDefinition& def, const std::vector<ControlRef>& refs, Alignment how);
// Gives every control the width or height of the first one.
void sameWidth(ReportDefinition& def, const std::vector<ControlRef>& refs);
void sameHeight(ReportDefinition& def, const std::vector<ControlRef>& refs);
// Spaces three or more controls evenly between the outermost two (equal gaps).
void distributeHorizontally(ReportDefinition& def, const std::vector<ControlRef>& refs);
void distributeVertically(ReportDefinition& def, const std::vector<ControlRef>& refs);

// Painting order inside each section. Returns the controls' new references, in the given order.
std::vector<ControlRef> bringToFront(ReportDefinition& def, const std::vector<ControlRef>& refs);
std::vector<ControlRef> sendToBack(ReportDefinition& def, const std::vector<ControlRef>& refs);

// The controls as template text: a template whose report header holds copies of them, so what is
// on the clipboard is a file any designer reads. Positions stay as they were in their sections.
std::string copyControlsText(const ReportDefinition& def, const std::vector<ControlRef>& refs);
// Adds the controls of such a text (its report header, then its other sections) to `kind`,
// shifted by the offset, with names made unique; the recordset fields they refer to are not
// added. Throws TemplateError for a text that is no template. Returns the new controls.
std::vector<ControlRef> pasteControlsText(ReportDefinition& def, std::string_view text, SectionKind kind,
                                          double dxMm, double dyMm);

} // namespace vx::report

namespace vx::report {

// What the designer can select: the report itself (title, page setup), a section, a control, the
// detail grid or one of its columns.
struct DesignItem {
    enum class Kind { Report, Section, Control, Grid, Column, Field }; // Field: a recordset field
    Kind kind = Kind::Report;
    SectionKind section = SectionKind::ReportHeader; // Section, Control
    int index = 0;                                   // Control, Column
    static DesignItem control(ControlRef ref) { return {Kind::Control, ref.section, ref.index}; }
    static DesignItem column(int index) { return {Kind::Column, SectionKind::ReportHeader, index}; }
    static DesignItem sectionOf(SectionKind kind) { return {Kind::Section, kind, 0}; }
    static DesignItem field(int index) { return {Kind::Field, SectionKind::ReportHeader, index}; }
    ControlRef controlRef() const { return {section, index}; }
    friend bool operator==(const DesignItem&, const DesignItem&) = default;
};
// The item exists in the design.
bool exists(const ReportDefinition& def, const DesignItem& item);
// The controls and grid columns of `to` that `from` has not the like of (moved, resized, edited,
// added), in page order: what undo or redo from `from` to `to` brings back into view.
std::vector<DesignItem> changedItems(const ReportDefinition& from, const ReportDefinition& to);

} // namespace vx::report
