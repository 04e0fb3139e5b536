// The paginator: walks the flow of bodies and decides, unit by unit, where each goes; and the
// layout job that drives it.
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vx::report {

namespace {

// On continuous paper the flow limit is the content top plus this length, so a roll page breaks
// like cut paper once the flow passes it. finishPage then sizes that page from where the flow
// actually ended.
constexpr Lu kMaxRollLength = 500000; // 5 m: a roll page longer than this starts a new page
// startPage throws once this many pages exist. setUpLabels checks the label sheets it would need
// against the same cap before any page is made.
constexpr std::size_t kMaxPages = 200000;

} // namespace

// Walks the bodies' flow items with a stack of frames, one per body entered: the main body is at
// the bottom, and a frame for a sub-report body is pushed above its owner. Each call to advance
// places one unit: a static block, one grid row, the opening or closing of a grid, or an entry
// into or exit from a sub-report. On a label sheet, advanceLabels replaces the walk and places one
// label a call.
class LayoutJob::Paginator {
  public:
    // labels_ must be set before setUpPage, which reads it to leave out the page header and
    // footer. On a label sheet, setUpLabels builds body 0 itself and no frame is pushed.
    Paginator(std::shared_ptr<DocumentState> state, const LayoutOptions& options) : s_(std::move(state)) {
        const ReportDefinition& def = *s_->data->def;
        if (def.labels) labels_ = &*def.labels;
        // A page override in the options replaces the definition's page setup as a whole.
        setUpPage(options.pageOverride ? *options.pageOverride : def.page);
        // The resolved date is kept as a civil date; LayoutJob reads it back so later copies print
        // the same date.
        s_->printDate =
            options.printDate ? platform::civilFromDateTime(*options.printDate) : platform::localNow();
        if (labels_) {
            setUpLabels(options);
            return;
        }
        // Built first with no parent (-1), the main body gets index 0. Its sub-report bodies get
        // higher indexes while it is being built.
        buildBody(s_->data.get(), -1, s_->contentLeft, s_->contentRight - s_->contentLeft, Font{});
        stack_.push_back(Frame{0, 0, Phase::Start, 0});
    }

    bool done() const { return finished_; }

    // On a label sheet, progress is the share of records already taken; otherwise it is the share
    // of main-grid rows placed, capped at 1. For example, 250 of 1000 rows gives 0.25. A main body
    // with no grid or no rows reports 0 until finished.
    double progress() const {
        if (finished_) return 1;
        if (labels_) return labelRecords_ > 0 ? static_cast<double>(nextRecord_) / labelRecords_ : 0;
        const Body& main = s_->bodies.front();
        if (!main.grid || main.records->rows == 0) return 0;
        return std::min(1.0, static_cast<double>(mainRowsPlaced_) / main.records->rows);
    }

    bool step(int maxPages) {
        // A maxPages of 0 or less still asks for one more page. The loop checks the page count
        // only between units, so it stops as soon as the target is reached or the walk ends.
        const std::size_t target = s_->pages.size() + static_cast<std::size_t>(std::max(1, maxPages));
        while (!finished_ && s_->pages.size() < target)
            labels_ ? advanceLabels() : advance();
        return finished_;
    }

  private:
    // The states of a grid item in its frame: Start opens the grid, Rows places one record per
    // call, and End closes it.
    enum class Phase { Start, Rows, End };
    // body indexes s_->bodies, item indexes that body's items, and row is the next record while
    // phase is Rows.
    struct Frame {
        int body;
        std::size_t item;
        Phase phase;
        int row;
    };

    // Sets the page geometry and limit_, the lowest y the flow may reach. On cut paper this is the
    // content bottom minus the footer height. For example, 297 mm paper with a 10 mm bottom margin
    // and a 15 mm footer leaves the flow ending at 272 mm.
    void setUpPage(const PageSetup& page) {
        const ReportDefinition& def = *s_->data->def;
        auto [w, h] = paperSizeMm(page);
        s_->pageWidth = toLu(w);
        s_->pageHeight = toLu(h);
        s_->contentLeft = toLu(page.margins.left);
        s_->contentTop = toLu(page.margins.top);
        s_->contentRight = s_->pageWidth - toLu(page.margins.right);
        s_->contentBottom = s_->pageHeight - toLu(page.margins.bottom);
        s_->bottomMargin = toLu(page.margins.bottom);
        s_->continuous = page.continuous;
        const Font base = def.font;
        if (labels_) { // a sheet holds labels only; its page header and footer are not printed
            // With no footer on a sheet, the labels may use the page down to the bottom margin.
            limit_ = s_->contentBottom;
            return;
        }
        // A section that is hidden is treated as absent, and its font is laid over the report's
        // font.
        if (def.pageHeader && def.pageHeader->visible) {
            s_->pageHeader = &*def.pageHeader;
            s_->pageHeaderFont = def.pageHeader->font.over(base);
        }
        if (def.pageFooter && def.pageFooter->visible) {
            s_->pageFooter = &*def.pageFooter;
            s_->pageFooterFont = def.pageFooter->font.over(base);
        }
        // With no page footer, nothing is held back at the foot of the page.
        footerHeight_ = s_->pageFooter ? toLu(s_->pageFooter->height) : 0;
        limit_ = s_->continuous ? s_->contentTop + kMaxRollLength : s_->contentBottom - footerHeight_;
        // Their places on the page are fixed, so the paper's top and bottom edges are checked too.
        if (s_->pageHeader)
            checkControls(def, *s_->pageHeader, "page header", s_->contentLeft, s_->contentTop);
        // On continuous paper the footer has no fixed y, so only its left and right edges are
        // checked.
        if (s_->pageFooter)
            checkControls(def, *s_->pageFooter, "page footer", s_->contentLeft,
                          s_->continuous ? std::optional<Lu>() : limit_);
    }

    // Formats a length with one decimal, for example "12.5 mm"; the 32-byte buffer bounds the
    // text.
    static std::string mmText(Lu v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f mm", toMm(v));
        return buffer;
    }

    // The warning text is copied before the cut-off is moved into the list, so this order keeps
    // the text intact.
    void addCutOff(CutOff cutOff) {
        s_->warnings.push_back(cutOff.text);
        s_->cutOffs.push_back(std::move(cutOff));
    }

    // A control that reaches off the paper is printed cut off; the template's author hears of it.
    // Into the margins is where a pre-printed form's boxes may be: that is no finding. `originY`:
    // where the section's top lies on every page, for a section whose place is fixed.
    void checkControls(const ReportDefinition& report, const Section& section, std::string_view sectionName,
                       Lu originX, std::optional<Lu> originY = std::nullopt) {
        // A control that overruns sideways is reported once, and its vertical check is skipped.
        // The amount given is the larger overshoot: a control from -5 mm to 200 mm on a 210 mm
        // page is 5 mm past.
        for (const auto& c : section.controls) {
            const Lu left = originX + toLu(c.left), right = left + toLu(c.width);
            if (left < 0 || right > s_->pageWidth) {
                addCutOff({CutOff::Kind::ControlOffPage, &report, &c,
                           toMm(std::max<Lu>(-left, right - s_->pageWidth)),
                           "control \"" + c.name + "\" of the " + std::string(sectionName) +
                               " lies outside the page (" + mmText(left) + " to " + mmText(right) +
                               " on a page " + mmText(s_->pageWidth) + " wide): it prints cut off"});
                continue;
            }
            // Sections that flow have no fixed top, so only the width can be checked for them.
            if (!originY) continue;
            const Lu top = *originY + toLu(c.top), bottom = top + toLu(c.height);
            if (top >= 0 && bottom <= s_->pageHeight) continue;
            addCutOff({CutOff::Kind::ControlOffPage, &report, &c,
                       toMm(std::max<Lu>(-top, bottom - s_->pageHeight)),
                       "control \"" + c.name + "\" of the " + std::string(sectionName) +
                           " lies outside the page (" + mmText(top) + " to " + mmText(bottom) +
                           " down a page " + mmText(s_->pageHeight) + " high): it prints cut off"});
        }
    }

    // Splits a section into static regions and the sub-reports between them.
    void addSection(int bodyIndex, const Section& section, const Font& baseFont, bool footer,
                    std::string_view sectionName) {
        // A hidden section adds no items and no findings.
        if (!section.visible) return;
        checkControls(*s_->bodies[static_cast<std::size_t>(bodyIndex)].def, section, sectionName,
                      s_->bodies[static_cast<std::size_t>(bodyIndex)].x);
        // A section with n sub-reports yields n + 1 regions. Region i lies above sub-report i, and
        // the last region lies below the last sub-report.
        SectionFlow flow = sectionFlow(section);
        const std::vector<const ControlDef*>& subs = flow.subReports;
        const Font font = section.font.over(baseFont);
        std::vector<FlowItem> regions(flow.regions.size());
        for (std::size_t i = 0; i < regions.size(); ++i) {
            FlowItem& r = regions[i];
            r.kind = FlowKind::Static;
            r.font = font;
            r.footer = footer;
            r.shrink = section.shrinkEmptyLines;
            r.y0 = flow.regions[i].y0;
            r.height = flow.regions[i].height;
            r.controls = std::move(flow.regions[i].controls);
        }
        // Bodies are added while this runs (sub-reports), so the owner is looked up each time.
        for (std::size_t i = 0; i < regions.size(); ++i) {
            // A region with no height and no controls, such as two sub-reports that touch, adds no
            // item.
            if (regions[i].height > 0 || !regions[i].controls.empty())
                s_->bodies[static_cast<std::size_t>(bodyIndex)].items.push_back(std::move(regions[i]));
            if (i < subs.size()) {
                FlowItem sub;
                sub.kind = FlowKind::SubReport;
                // When the data holds no filling for this control, subReportFor yields nothing,
                // and the sub-report is built from its definition with no records.
                const ReportData* data =
                    s_->bodies[static_cast<std::size_t>(bodyIndex)].data->subReportFor(subs[i]);
                // x, width and font are copied out of the owner before building. buildBody's
                // emplace_back may move the bodies, and that would leave this reference pointing
                // at the old storage.
                const Body& owner = s_->bodies[static_cast<std::size_t>(bodyIndex)];
                Lu x = owner.x + toLu(subs[i]->left);
                Lu width = toLu(subs[i]->width);
                Font ownerFont = owner.baseFont;
                if (data) {
                    // The new body's index is kept in the item; advance pushes a frame for it when
                    // the walk reaches the item.
                    sub.subBody = buildBody(data, bodyIndex, x, width, ownerFont);
                } else {
                    sub.subBody =
                        buildBodyFromDefinition(&**subs[i]->subReport, bodyIndex, x, width, ownerFont);
                }
                s_->bodies[static_cast<std::size_t>(bodyIndex)].items.push_back(std::move(sub));
            }
        }
    }

    // A sub-report nobody fills: its definition with no records.
    int buildBodyFromDefinition(const ReportDefinition* def, int parent, Lu x, Lu width,
                                const Font& inherited) {
        // The aliasing shared_ptr shares ownership with the root definition while pointing at the
        // nested one. ownedData keeps the new ReportData alive, because bodies hold raw pointers
        // to it.
        auto data = std::make_shared<ReportData>();
        data->def = std::shared_ptr<const ReportDefinition>(s_->data->def, def); // kept alive by the root
        data->records = std::make_shared<RecordTable>();
        s_->ownedData.push_back(data);
        return buildBody(data.get(), parent, x, width, inherited);
    }

    int buildBody(const ReportData* data, int parent, Lu x, Lu width, const Font& inherited) {
        // The cap of 1000 counts every body, the main one included, so a body index always fits
        // the 16-bit field that place writes.
        if (s_->bodies.size() >= 1000) throw std::runtime_error("the report has too many sub-reports");
        const int index = static_cast<int>(s_->bodies.size());
        // The body is added before its sections so its index is fixed. Sub-report bodies created
        // by addSection come after it.
        s_->bodies.emplace_back();
        {
            // The reference is only used inside this block, because later emplace_back calls could
            // move the body.
            Body& b = s_->bodies.back();
            b.data = data;
            b.def = data->def.get();
            b.records = data->records.get();
            b.parent = parent;
            b.x = x;
            b.width = width;
            b.baseFont = b.def->font.over(inherited);
        }
        const ReportDefinition& def = *data->def;
        const Font base = s_->bodies[static_cast<std::size_t>(index)].baseFont;
        // Items are added in print order: report header regions and sub-reports, then the grid,
        // then the report footer.
        if (def.reportHeader) addSection(index, *def.reportHeader, base, false, "report header");
        if (def.detailGrid) {
            setUpGrid(s_->bodies[static_cast<std::size_t>(index)]);
            FlowItem grid;
            grid.kind = FlowKind::Grid;
            s_->bodies[static_cast<std::size_t>(index)].items.push_back(std::move(grid));
        }
        if (def.reportFooter) addSection(index, *def.reportFooter, base, true, "report footer");
        return index;
    }

    // colX holds the column edges, so n columns give n + 1 entries. With a grid left of 10 mm and
    // widths of 20 and 30 mm, the edges are x+10, x+30 and x+60 mm.
    void setUpGrid(Body& b) {
        const DetailGridDef& g = *b.def->detailGrid;
        b.grid = &g;
        const Font gridFont = g.font.over(b.baseFont);
        b.gridFont = toSpec(gridFont);
        Font titleBase = gridFont;
        titleBase.bold = true;
        titleBase = g.titleFont.over(titleBase);
        Lu x = b.x + toLu(g.left);
        b.colX.push_back(x);
        b.labelSpanEnd = static_cast<int>(totalLabelEnd(g));
        for (std::size_t c = 0; c < g.columns.size(); ++c) {
            const Column& col = g.columns[c];
            x += toLu(col.width);
            b.colX.push_back(x);
            // A column with no field, or with a field the recordset does not yield, is set to -1
            // here.
            int field = col.content.field.empty() ? -1 : findFieldIndex(g.recordset, col.content.field);
            b.columnField.push_back(field);
            const FieldDef* fd = field >= 0 ? &g.recordset.fields[static_cast<std::size_t>(field)] : nullptr;
            // A format is chosen in this order: the column's own, then the field's, then an empty
            // one.
            b.columnFormat.push_back(!col.content.format.empty() ? col.content.format
                                     : fd                        ? fd->format
                                                                 : std::string());
            bool numeric = fd && (fd->type == DataType::Integer || fd->type == DataType::Float);
            // Without an explicit alignment, integer and float fields align right and everything
            // else aligns left.
            b.columnAlign.push_back(col.content.align.value_or(numeric ? HAlign::Right : HAlign::Left));
            b.cellFont.push_back(toSpec(col.content.font.over(gridFont)));
            b.titleFont.push_back(toSpec(col.title.font.over(titleBase)));
        }
        // Only the right edge is compared, and it is compared with the content's right edge, not
        // the paper's.
        if (b.colX.back() > s_->contentRight)
            addCutOff({CutOff::Kind::GridTooWide, b.def, nullptr, toMm(b.colX.back() - s_->contentRight),
                       "the detail grid is " + mmText(b.colX.back() - b.colX.front()) + " wide and reaches " +
                           mmText(b.colX.back() - s_->contentRight) +
                           " past the printable width: it prints cut off"});
        b.rowHeight = toLu(g.rowHeight);
        b.padH = toLu(g.padding);
        // Vertical padding is half the grid's padding.
        b.padV = toLu(g.padding / 2);
        b.titleRowHeight = s_->measureTitleRow(b);
        // One total per column, filled by closeGrid.
        b.reportTotals.assign(g.columns.size(), AggState{});
        // Expressions and conditional formats compiled once for every row.
        if (std::any_of(g.columns.begin(), g.columns.end(), [](const Column& col) {
                return !col.content.expression.empty() || !col.content.rules.empty();
            }))
            for (const Column& col : g.columns)
                b.columnCode.push_back(s_->compileCell(b, col.content.expression, col.content.rules));
        setUpGroups(b);
    }

    // The group levels of the body's grid: their keys, their sections as static blocks (sub-reports
    // in them are not flowed) and the aggregates those show, which the groups keep while laid out.
    void setUpGroups(Body& b) {
        // One GroupLevel for each group definition, in definition order, which is outermost first.
        const DetailGridDef& g = *b.grid;
        for (const GroupDef& def : g.groups) {
            GroupLevel level;
            level.def = &def;
            level.field = def.field.empty() ? -1 : findFieldIndex(g.recordset, def.field);
            // The warning counts groups from 1. A level keyed at -1 never breaks in groupBreaks.
            if (level.field < 0 && !def.field.empty())
                s_->warnings.push_back("group " + std::to_string(b.groups.size() + 1) + " of the " +
                                       (b.parent < 0 ? "" : "sub-report's ") + "detail grid is keyed by \"" +
                                       def.field +
                                       "\", a field its recordset lacks: all its records print as one group");
            // The block's height is the larger of the section's height and the lowest control's
            // bottom. Sub-report controls are left out because group sections do not flow.
            auto setUp = [&](const std::optional<Section>& section, FlowItem& item, bool& has,
                             std::string_view name) {
                if (!section || !section->visible) return;
                checkControls(*b.def, *section, name, b.x);
                has = true;
                item.kind = FlowKind::Static;
                item.font = section->font.over(b.baseFont);
                item.height = toLu(section->height);
                for (const auto& c : section->controls) {
                    if (c.type == ControlType::SubReport) continue;
                    item.controls.push_back(&c);
                    item.height = std::max(item.height, toLu(c.top + c.height));
                    for (const auto& [aggregate, field] : aggregatesShownBy(c)) {
                        // A key is a field plus whether it is counted or summed. Unknown fields
                        // are skipped, and duplicates are tracked once, so run.fields matches
                        // tracked by index.
                        const AggKey key{findFieldIndex(g.recordset, field), aggregate == Aggregate::Count};
                        if (key.field >= 0 &&
                            std::find(level.tracked.begin(), level.tracked.end(), key) == level.tracked.end())
                            level.tracked.push_back(key);
                    }
                }
            };
            setUp(def.header, level.header, level.hasHeader, "group header");
            setUp(def.footer, level.footer, level.hasFooter, "group footer");
            b.groups.push_back(std::move(level));
        }
    }

    // --- pages ---

    int currentMainRecord() const {
        // mainRecord_ is one past the last main row placed, so after the final row it is clamped
        // back to the last record; an empty table gives 0.
        const Body& main = s_->bodies.front();
        if (main.records->rows == 0) return 0;
        return std::clamp(mainRecord_, 0, main.records->rows - 1);
    }

    // Places a band or row of `body` at the current position; `shows` names what it shows.
    void place(PlaceKind kind, int body, Lu height, Placement shows = {}) {
        shows.kind = kind;
        shows.body = static_cast<std::uint16_t>(body);
        shows.y = y_;
        shows.height = height;
        page_.items.push_back(shows);
        y_ += height;
    }

    // numberingRunPages needs at least one run here, because back() is read. A restart opens a new
    // run, except before the first page.
    void startPage() {
        if (s_->pages.size() >= kMaxPages)
            throw std::runtime_error("the report has more than " + std::to_string(kMaxPages) + " pages");
        page_ = PagePlan{};
        page_.height = s_->pageHeight;
        if (restartPending_ && !s_->pages.empty()) s_->numberingRunPages.push_back(0);
        restartPending_ = false;
        page_.numberingRun = static_cast<std::int32_t>(s_->numberingRunPages.size() - 1);
        page_.number = ++s_->numberingRunPages.back();
        y_ = s_->contentTop;
        pageOpen_ = true;
        // The page header is left off the first page unless it is asked for there, and shows the
        // main record the page starts with.
        if (s_->pageHeader && (s_->pageHeader->onFirstPage || !s_->pages.empty()))
            place(PlaceKind::PageHeader, 0, toLu(s_->pageHeader->height), {.record = currentMainRecord()});
        // flowTop_ marks where the flow begins below the header; pageHasFlow compares against it.
        flowTop_ = y_;
    }

    // On cut paper the footer is pinned at limit_, the content bottom less its height. On a roll
    // it follows the flow directly.
    void finishPage() {
        if (s_->pageFooter) {
            if (!s_->continuous) y_ = limit_;
            place(PlaceKind::PageFooter, 0, footerHeight_,
                  {.record = pageLastMainRecord_ >= 0 ? pageLastMainRecord_ : currentMainRecord()});
        }
        if (s_->continuous) page_.height = y_ + s_->bottomMargin;
        s_->pages.push_back(std::move(page_));
        page_ = PagePlan{};
        pageOpen_ = false;
        pageLastMainRecord_ = -1;
    }

    void ensurePage() {
        if (!pageOpen_) startPage();
    }

    // Breaking is only allowed when the page already holds flow, so a block taller than a page is
    // placed on a fresh page instead of breaking again and again.
    bool pageHasFlow() const { return y_ > flowTop_; }

    // --- grid ---

    Lu totalRowHeight(const Body& b) const { return b.rowHeight; }

    // A nonzero count means the grid prints a set number of rows per page.
    static int fixedRows(const Body& b) { return b.fixedRows(); }
    // Rows of the page's grid taken so far: the records, and the brought-forward row, which is the
    // first of the fixed rows on the pages after the first (so all below stays in place).
    int rowsTaken() const { return rowsOnPage_ + (broughtTakesRow_ ? 1 : 0); }

    // A row's height; a fixed row stays rowHeight, what it would need beyond is counted for the
    // findings (its text is shrunk, then cut, as a cell that may not grow).
    Lu rowHeightOf(const Body& b, int record) {
        const Lu h = s_->rowHeight(b, record);
        if (!fixedRows(b)) return h;
        if (h > b.rowHeight) ++fixedRowsCut_;
        return b.rowHeight;
    }

    // What the foot of each mid-grid page keeps free: a page-total row and a carried-forward row,
    // each one row high. With 6 mm rows and both shown, that is 12 mm.
    Lu midReserve(const Body& b) const {
        return (hasPageTotals(b) ? totalRowHeight(b) : 0) + (hasCarry(b) ? totalRowHeight(b) : 0);
    }
    // Room kept after the last row: the page total and the report total, when the grid has totals
    // at all.
    Lu finalReserve(const Body& b) const {
        if (!b.grid->hasTotals()) return 0;
        return (b.grid->pageTotals ? totalRowHeight(b) : 0) + (b.grid->reportTotals ? totalRowHeight(b) : 0);
    }
    bool hasPageTotals(const Body& b) const { return b.grid->pageTotals && b.grid->hasTotals(); }
    bool hasCarry(const Body& b) const { return b.grid->carryForward && b.grid->hasTotals(); }

    // Returns the index of the stored copy, which placements refer to.
    int snapshot(const AggRow& row) {
        s_->snapshots.push_back(row);
        return static_cast<int>(s_->snapshots.size() - 1);
    }

    // Adds the record to the page's column totals and to the run of every open group level. This
    // relies on openGroups having set groupRun_ for each level, which groupBreaks does in placeRow
    // before this is called.
    void addToAggregates(const Body& b, int record) {
        const auto& columns = b.grid->columns;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            Aggregate agg = columns[c].total.aggregate;
            if (agg != Aggregate::None) pageAgg_[c].take(b.records->at(record, b.columnField[c]), agg);
        }
        for (std::size_t l = 0; l < b.groups.size(); ++l) {
            GroupRun& run = s_->groupRuns[static_cast<std::size_t>(groupRun_[l])];
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (const Aggregate agg = columns[c].total.aggregate; agg != Aggregate::None)
                    run.columns[c].take(b.records->at(record, b.columnField[c]), agg);
            const auto& tracked = b.groups[l].tracked;
            for (std::size_t k = 0; k < tracked.size(); ++k)
                run.fields[k].take(b.records->at(record, tracked[k].field),
                                   tracked[k].counting ? Aggregate::Count : Aggregate::Sum);
        }
    }

    // Keeps the titles, the first row and the foot reserve together. A grid of at most one row
    // reserves the final totals rather than the mid-page ones.
    void openGrid(int bodyIndex) {
        Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        ensurePage();
        const int rows = b.records->rows;
        Lu first = rows > 0 ? (fixedRows(b) ? b.rowHeight : s_->rowHeight(b, 0)) : 0;
        Lu need = b.titleRowHeight + first + (rows <= 1 ? finalReserve(b) : midReserve(b));
        // A page with nothing flowed yet is not broken, even when the grid does not fit.
        if (y_ + need > limit_ && pageHasFlow()) {
            finishPage();
            startPage();
        }
        gridBody_ = bodyIndex;
        // Totals, group runs and fixed-row counts are reset for each grid, since only one grid is
        // open at a time.
        cumulative_.assign(b.grid->columns.size(), AggState{});
        pageAgg_.assign(b.grid->columns.size(), AggState{});
        earlierRuns_.assign(b.grid->columns.size(), AggState{});
        groupRun_.assign(b.groups.size(), -1);
        pageFirstRow_ = 0;
        rowsOnPage_ = 0;
        broughtTakesRow_ = false;
        fixedRowsCut_ = 0;
        fixedRowsShort_ = 0;
        // Grouped, the first group's header comes before the titles.
        titlesPending_ = true;
        // Without groups the titles go out at once; with groups they wait for placeRow or
        // closeGrid to flush them after the first headers.
        if (b.groups.empty()) flushPending(bodyIndex);
    }

    // What starts a page of the grid and waits for the group headers there: the titles, then what
    // was brought forward as the first body row.
    Lu pendingHeight(const Body& b) const {
        // Counts as pending the height that flushPending would place before the next band.
        return (titlesPending_ ? b.titleRowHeight : 0) + (broughtPending_ ? totalRowHeight(b) : 0);
    }
    void flushPending(int bodyIndex) {
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        if (titlesPending_) place(PlaceKind::GridTitle, bodyIndex, b.titleRowHeight);
        // The brought-forward row shows the latest snapshot, which breakPageInGrid pushed with the
        // carried totals just before.
        if (broughtPending_)
            place(PlaceKind::GridBrought, bodyIndex, totalRowHeight(b),
                  {.snapshot = static_cast<std::int32_t>(s_->snapshots.size() - 1)});
        titlesPending_ = broughtPending_ = false;
    }

    // `restart`: page numbers restart on the next page, and with them what is carried forward.
    void breakPageInGrid(int nextRow, bool restart = false) {
        // The page total covers the records from pageFirstRow_ up to, but not including, nextRow.
        Body& b = s_->bodies[static_cast<std::size_t>(gridBody_)];
        if (hasPageTotals(b))
            place(PlaceKind::GridPageTotal, gridBody_, totalRowHeight(b),
                  {.firstRow = pageFirstRow_, .endRow = nextRow});
        // The page's totals join the run's running totals, and a new page starts from zero.
        for (std::size_t c = 0; c < cumulative_.size(); ++c)
            cumulative_[c].merge(pageAgg_[c]);
        pageAgg_.assign(cumulative_.size(), AggState{});
        if (hasCarry(b) && !restart)
            place(PlaceKind::GridCarried, gridBody_, totalRowHeight(b), {.snapshot = snapshot(cumulative_)});
        // On a restart, the run's totals move into earlierRuns_ and the carry starts again at
        // zero, while closeGrid still adds earlierRuns_ into the report totals.
        if (restart) {
            for (std::size_t c = 0; c < cumulative_.size(); ++c)
                earlierRuns_[c].merge(cumulative_[c]);
            cumulative_.assign(cumulative_.size(), AggState{});
            restartPending_ = true;
        }
        finishPage();
        startPage();
        pageFirstRow_ = nextRow;
        rowsOnPage_ = 0;
        titlesPending_ = b.grid->repeatTitles;
        // The first page of the grid, and the first page of a new numbering run, get no
        // brought-forward row.
        broughtPending_ = hasCarry(b) && nextRow > 0 && !restart;
        // With more than one fixed row, the brought-forward row uses up one of the page's fixed
        // rows.
        broughtTakesRow_ = broughtPending_ && fixedRows(b) > 1;
        if (b.groups.empty()) flushPending(gridBody_);
    }

    // --- groups ---

    // Before record `record` of a grouped grid: the groups that end close, those that begin open.
    void groupBreaks(int bodyIndex, int record) {
        // from becomes the outermost level whose key differs between this record and the one
        // before. For example, with three levels and a change at level 1, levels 2 and 1 close and
        // then levels 1 and 2 open. Record 0 opens every level.
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        std::size_t from = 0;
        if (record > 0) {
            from = b.groups.size();
            for (std::size_t l = 0; l < b.groups.size() && from == b.groups.size(); ++l) {
                const int f = b.groups[l].field;
                if (f >= 0 && !(b.records->at(record, f) == b.records->at(record - 1, f))) from = l;
            }
            // No key changed, so the record continues every open group.
            if (from == b.groups.size()) return;
            closeGroups(bodyIndex, from, record - 1);
        }
        openGroups(bodyIndex, from, record);
    }

    // Breaks the page when `height` does not fit above what the page's foot keeps free.
    void makeRoom(const Body& b, Lu height, int nextRow) {
        // Nothing breaks while the page holds no rows yet, so the first band on a page is always
        // placed.
        if (y_ + height + midReserve(b) > limit_ && rowsOnPage_ > 0) breakPageInGrid(nextRow);
    }

    // Levels [from, end) innermost first: each group's total row, then its footer.
    void closeGroups(int bodyIndex, std::size_t from, int lastRecord) {
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        // The loop counts down to from, so inner groups close before outer ones.
        for (std::size_t l = b.groups.size(); l-- > from;) {
            const GroupLevel& level = b.groups[l];
            const auto run = groupRun_[l];
            s_->groupRuns[static_cast<std::size_t>(run)].complete = true;
            // For group bands, snapshot carries the index into s_->groupRuns, not into
            // s_->snapshots.
            const Placement shows{
                .record = lastRecord, .flowItem = static_cast<std::int32_t>(l), .snapshot = run};
            if (level.def->totals && b.grid->hasTotals()) {
                makeRoom(b, pendingHeight(b) + totalRowHeight(b), lastRecord + 1);
                // Titles or a brought-forward row still waiting go out before the total, so they
                // stay above it.
                flushPending(bodyIndex);
                place(PlaceKind::GridGroupTotal, bodyIndex, totalRowHeight(b), shows);
                // Group bands count as rows on the page, so a later makeRoom may break after them.
                ++rowsOnPage_;
            }
            if (level.hasFooter) {
                makeRoom(b, level.footer.height, lastRecord + 1);
                place(PlaceKind::GroupFooter, bodyIndex, level.footer.height, shows);
                ++rowsOnPage_;
            }
        }
    }

    // Levels [from, end) outermost first: a new page when one asks (not for the grid's first
    // group), the headers kept with the first row, the titles after them when asked.
    void openGroups(int bodyIndex, std::size_t from, int record) {
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        bool newPage = false, restart = false;
        Lu headers = 0;
        for (std::size_t l = from; l < b.groups.size(); ++l) {
            const GroupDef& def = *b.groups[l].def;
            // A restart of page numbers also forces a new page.
            newPage = newPage || def.newPage || def.restartPageNumbers;
            restart = restart || def.restartPageNumbers;
            headers += b.groups[l].hasHeader ? b.groups[l].header.height : 0;
            if (def.repeatTitles && !titlesPending_) headers += b.titleRowHeight;
        }
        // The very first record never breaks, so a grid's first group does not start on an empty
        // page.
        if (newPage && record > 0) breakPageInGrid(record, restart);
        // The headers, any pending bands and the first row's measured height are kept together on
        // one page.
        makeRoom(b, headers + pendingHeight(b) + s_->rowHeight(b, record), record);
        for (std::size_t l = from; l < b.groups.size(); ++l) {
            const GroupLevel& level = b.groups[l];
            // Each opened level starts a new run whose column totals and tracked fields
            // addToAggregates fills.
            groupRun_[l] = static_cast<int>(s_->groupRuns.size());
            s_->groupRuns.push_back(
                GroupRun{AggRow(b.grid->columns.size()), std::vector<AggState>(level.tracked.size()), false});
            if (level.hasHeader) {
                place(PlaceKind::GroupHeader, bodyIndex, level.header.height,
                      {.record = record, .flowItem = static_cast<std::int32_t>(l), .snapshot = groupRun_[l]});
                ++rowsOnPage_;
            }
            // The titles are flushed after these headers, when placeRow or closeGrid next calls
            // flushPending.
            if (level.def->repeatTitles) titlesPending_ = true;
        }
    }

    // Group breaks come first, because they may place bands or break the page before the row is
    // measured against what is left.
    void placeRow(int bodyIndex, int record) {
        Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        if (!b.groups.empty()) groupBreaks(bodyIndex, record);
        Lu h = rowHeightOf(b, record);
        const bool last = record == b.records->rows - 1;
        const Lu reserve = last ? finalReserve(b) : midReserve(b);
        // On a fixed-row grid, a page is full once its fixed count is taken, whatever space
        // remains.
        const bool full = fixedRows(b) > 0 && rowsTaken() >= fixedRows(b);
        const bool noRoom = y_ + h + reserve + pendingHeight(b) > limit_;
        if ((full || noRoom) && rowsOnPage_ > 0) {
            // A break caused by lack of space, not by a full count, means this page held fewer
            // fixed rows than asked.
            if (fixedRows(b) > 0 && !full) ++fixedRowsShort_;
            breakPageInGrid(record);
        }
        flushPending(bodyIndex);
        // The row is cut to what is left of the page, but never below one row height. With 200 mm
        // left, a 350 mm row and 6 mm rows, it gets 200 mm.
        if (y_ + h + reserve > limit_) // taller than a whole page: it keeps what fits
            h = std::max<Lu>(std::min(h, b.rowHeight), limit_ - y_ - reserve);
        place(PlaceKind::GridRow, bodyIndex, h, {.record = record});
        ++rowsOnPage_;
        addToAggregates(b, record);
        // Only the main body's rows drive the page header and footer records and the progress
        // figure.
        if (bodyIndex == 0) {
            mainRecord_ = record + 1;
            pageLastMainRecord_ = record;
            ++mainRowsPlaced_;
        }
    }

    // Height of what follows the grid in its body when it is a static block that fits a page:
    // empty rows leave room for it, so signatures stay on the last page of the table.
    Lu tailReserve(int bodyIndex, std::size_t gridItem) const {
        // Only the item directly after the grid counts. A block taller than the page's flow area
        // reserves nothing, because it would move to a page of its own anyway.
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        if (gridItem + 1 >= b.items.size()) return 0;
        const FlowItem& next = b.items[gridItem + 1];
        if (next.kind != FlowKind::Static) return 0;
        return next.height <= limit_ - flowTop_ ? next.height : 0;
    }

    void closeGrid(int bodyIndex, std::size_t gridItem) {
        Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        const Lu total = totalRowHeight(b);
        // Grouped grids close every level at the last record, then make sure the final totals fit,
        // breaking the page if they do not.
        if (!b.groups.empty()) {
            flushPending(bodyIndex); // a grid of no rows still shows its titles
            if (b.records->rows > 0) closeGroups(bodyIndex, 0, b.records->rows - 1);
            if (y_ + finalReserve(b) > limit_ && rowsOnPage_ > 0) breakPageInGrid(b.records->rows);
            flushPending(bodyIndex);
        }
        if (const int fixed = fixedRows(b); fixed > 0 && b.rowHeight > 0) {
            // The last page's rows up to the fixed count, as far as the page holds them.
            for (int taken = rowsTaken(); taken < fixed; ++taken) {
                if (y_ + b.rowHeight + finalReserve(b) > limit_) {
                    ++fixedRowsShort_;
                    break;
                }
                place(PlaceKind::GridEmptyRow, bodyIndex, b.rowHeight);
            }
            noteFixedRows(b);
        } else if (b.grid->fillEmptyRows && !s_->continuous && b.rowHeight > 0) {
            // Empty rows fill whatever room is left. With 40 mm of room and 6 mm rows, six rows
            // are placed and 4 mm stays free.
            Lu room = limit_ - y_ - finalReserve(b) - tailReserve(bodyIndex, gridItem);
            for (; room >= b.rowHeight; room -= b.rowHeight)
                place(PlaceKind::GridEmptyRow, bodyIndex, b.rowHeight);
        }
        // Report totals add earlier numbering runs, the current run and the last page.
        for (std::size_t c = 0; c < cumulative_.size(); ++c) {
            b.reportTotals[c] = earlierRuns_[c];
            b.reportTotals[c].merge(cumulative_[c]);
            b.reportTotals[c].merge(pageAgg_[c]);
        }
        if (b.grid->hasTotals()) {
            if (b.grid->pageTotals)
                place(PlaceKind::GridPageTotal, bodyIndex, total,
                      {.firstRow = pageFirstRow_, .endRow = b.records->rows});
            if (b.grid->reportTotals) place(PlaceKind::GridReportTotal, bodyIndex, total);
        }
        // -1 marks that no grid is open.
        gridBody_ = -1;
    }

    // What fixed rows could not keep: rows whose text did not fit (shrunk and cut), pages that
    // could not hold all the rows.
    void noteFixedRows(const Body& b) {
        // Adds at most one warning for cut rows and one for short pages, each using its count.
        const int fixed = fixedRows(b);
        if (fixedRowsCut_ > 0)
            s_->warnings.push_back("the detail grid's fixed rows of " + mmText(b.rowHeight) +
                                   " are too low for the text of " + std::to_string(fixedRowsCut_) +
                                   (fixedRowsCut_ == 1 ? " record" : " records") +
                                   ": it prints shrunk and cut");
        if (fixedRowsShort_ > 0)
            s_->warnings.push_back("the detail grid's " + std::to_string(fixed) + " fixed rows of " +
                                   mmText(b.rowHeight) + " do not fit on " + std::to_string(fixedRowsShort_) +
                                   (fixedRowsShort_ == 1 ? " page" : " pages") +
                                   ": fewer rows print there and what follows moves");
    }

    // --- static blocks ---

    void placeStatic(int bodyIndex, std::size_t itemIndex) {
        const Body& b = s_->bodies[static_cast<std::size_t>(bodyIndex)];
        const FlowItem& item = b.items[itemIndex];
        // A footer region shows the last record, or 0 when the table is empty; every other region
        // shows record 0.
        const int record = item.footer ? std::max(0, b.records->rows - 1) : 0;
        // shrinkLines gives the height taken away by empty lines that are shrunk away.
        const Lu height = item.shrink ? item.height - s_->shrinkLines(b, item, record, nullptr) : item.height;
        ensurePage();
        // A block that does not fit moves to a new page, unless the page holds no flow yet; then
        // it is placed anyway.
        if (y_ + height > limit_ && pageHasFlow()) {
            finishPage();
            startPage();
        }
        place(PlaceKind::Static, bodyIndex, height,
              {.record = record, .flowItem = static_cast<std::int32_t>(itemIndex)});
    }

    // --- label sheets ---

    // The main body holds the label section as its one block; the report's other sections and the
    // grid's rows are not printed on a label sheet.
    void setUpLabels(const LayoutOptions& options) {
        // Body 0 is built by hand here, with the label as its only block; buildBody is not used
        // for label sheets.
        const LabelLayout& l = *labels_;
        s_->outlineLabelCells = options.outlineLabelCells;
        s_->bodies.emplace_back();
        Body& b = s_->bodies.back();
        b.data = s_->data.get();
        b.def = b.data->def.get();
        b.records = b.data->records.get();
        b.x = s_->contentLeft;
        b.width = toLu(l.width);
        b.baseFont = b.def->font;
        b.labels = &l;
        b.label.kind = FlowKind::Static;
        b.label.height = toLu(l.height);
        if (l.label) {
            b.label.font = l.label->font.over(b.baseFont);
            b.label.shrink = l.label->shrinkEmptyLines;
            for (const auto& c : l.label->controls) {
                if (c.type == ControlType::SubReport) continue; // a label holds no flowing report
                b.label.controls.push_back(&c);
                const Lu left = toLu(c.left), right = left + toLu(c.width);
                const Lu top = toLu(c.top), bottom = top + toLu(c.height);
                const Lu past = std::max({-left, right - b.width, -top, bottom - b.label.height});
                if (past <= 0) continue;
                addCutOff({CutOff::Kind::ControlOffPage, b.def, &c, toMm(past),
                           "control \"" + c.name + "\" of the label reaches " + mmText(past) +
                               " past the label's edge (the label is " + mmText(b.width) + " x " +
                               mmText(b.label.height) + "): it prints onto its neighbour"});
            }
        }
        // skip sets the first cell used on the first sheet.
        cell_ = l.skip; // the loader keeps it inside the sheet; a definition set in code may not
        if (cell_ < 0 || cell_ >= l.cellsPerSheet())
            throw std::runtime_error("cannot skip " + std::to_string(cell_) + " labels: a sheet holds " +
                                     std::to_string(l.cellsPerSheet()));
        // A label per document means one record's worth of labels, that is, one.
        labelRecords_ = l.per == LabelUnit::Document ? 1 : b.records->rows;
        // The count field is looked up in the grid's recordset, so it is used only when labels are
        // per record and a detail grid exists.
        if (l.per == LabelUnit::Record && !l.countField.empty() && b.def->detailGrid)
            countField_ = findFieldIndex(b.def->detailGrid->recordset, l.countField);
        // One pass over the counts before any page: a record asking for too many is capped (and
        // said), and a run that would pass the page limit is refused before it starts.
        std::int64_t total = 0;
        int capped = 0, firstCapped = -1;
        for (int r = 0; r < labelRecords_ && countField_ >= 0; ++r) {
            const std::int64_t asked = askedLabels(r);
            // capped++ == 0 is true only for the first capped record, which the warning names.
            if (asked > kMaxLabelsPerRecord && capped++ == 0) firstCapped = r;
            total += std::min<std::int64_t>(asked, kMaxLabelsPerRecord);
        }
        if (countField_ < 0) total = labelRecords_;
        if (capped > 0)
            s_->warnings.push_back(std::to_string(capped) + " record(s) ask for more than " +
                                   std::to_string(kMaxLabelsPerRecord) + " labels in field \"" +
                                   l.countField + "\" (the first: record " + std::to_string(firstCapped + 1) +
                                   ", " + std::to_string(askedLabels(firstCapped)) + "); each prints " +
                                   std::to_string(kMaxLabelsPerRecord));
        // The sheet count is rounded up from the skipped cells plus the labels. With a skip of 3,
        // 50 labels and 24 cells a sheet, that gives (3 + 50 + 23) / 24 = 3 sheets.
        const std::int64_t sheets = (cell_ + total + l.cellsPerSheet() - 1) / l.cellsPerSheet();
        if (sheets > static_cast<std::int64_t>(kMaxPages))
            throw std::runtime_error("the labels would fill " + std::to_string(sheets) + " sheets; at most " +
                                     std::to_string(kMaxPages) + " are allowed");
    }

    // How many labels the record's count field asks for: its number rounded, none below 1; one
    // when it holds no number.
    std::int64_t askedLabels(int record) const {
        // Reads from body 0, so this is only valid once setUpLabels has built it.
        const platform::Variant& v = s_->bodies.front().records->at(record, countField_);
        double n = 0;
        if (v.is<std::int32_t>() || v.is<double>()) {
            n = v.toDouble();
        } else if (v.is<std::string>()) {
            const std::string& text = v.get<std::string>();
            char* end = nullptr;
            // strtod reads a leading number, so "2.6 copies" gives 2.6 and prints 3 labels.
            n = std::strtod(text.c_str(), &end);
            if (end == text.c_str()) return 1;
        } else {
            return 1;
        }
        // !(n > 0) also catches NaN, so zero, negative and NaN all give 0 labels.
        if (!(n > 0)) return 0;
        // Very large counts stop at 1e9 so llround stays in range; kMaxLabelsPerRecord caps them
        // further where they are used.
        return n >= 1e9 ? std::int64_t{1000000000} : std::llround(n);
    }

    int labelCount(int record) const {
        // Without a count field, each record prints one label.
        if (countField_ < 0) return 1;
        return static_cast<int>(std::min<std::int64_t>(askedLabels(record), kMaxLabelsPerRecord));
    }

    // One label a call: across the sheet, then down, then the next sheet.
    void advanceLabels() {
        const LabelLayout& l = *labels_;
        // Records asking for 0 labels are skipped here without using a cell.
        while (labelsLeft_ == 0) {
            if (nextRecord_ >= labelRecords_) {
                finishDocument();
                return;
            }
            labelRecord_ = nextRecord_++;
            labelsLeft_ = labelCount(labelRecord_);
        }
        --labelsLeft_;
        // The full sheet is closed only when a page is open, so the skip offset holds on the first
        // sheet.
        if (pageOpen_ && cell_ >= l.cellsPerSheet()) {
            finishPage();
            cell_ = 0;
        }
        ensurePage();
        // Cells run across, then down. With 3 columns, cell 7 is column 1 of row 2.
        const int column = cell_ % l.columns, row = cell_ / l.columns;
        // y is computed from the row alone; the column is passed as flowItem in the placement.
        y_ = s_->contentTop + row * (toLu(l.height) + toLu(l.rowGap));
        place(PlaceKind::Label, 0, toLu(l.height), {.record = labelRecord_, .flowItem = column});
        ++cell_;
    }

    // --- the walk ---

    // The walk's end: the last page closed (a report with nothing to print still has one page).
    void finishDocument() {
        // Without a page yet, an empty page is opened and closed so the document is never empty.
        if (pageOpen_ || s_->pages.empty()) {
            ensurePage();
            finishPage();
        }
        finished_ = true;
        s_->complete = true;
    }

    // One unit per call; an exhausted frame is popped, and its owner resumes at the item after the
    // sub-report, since f.item was moved on before the push.
    void advance() {
        if (stack_.empty()) {
            finishDocument();
            return;
        }
        Frame& f = stack_.back();
        const Body& b = s_->bodies[static_cast<std::size_t>(f.body)];
        if (f.item >= b.items.size()) {
            stack_.pop_back();
            return;
        }
        const FlowItem& item = b.items[f.item];
        switch (item.kind) {
        case FlowKind::Static:
            placeStatic(f.body, f.item);
            ++f.item;
            break;
        case FlowKind::SubReport: {
            int sub = item.subBody;
            ++f.item;
            stack_.push_back(Frame{sub, 0, Phase::Start, 0}); // invalidates f
            break;
        }
        case FlowKind::Grid:
            if (f.phase == Phase::Start) {
                openGrid(f.body);
                f.phase = Phase::Rows;
                f.row = 0;
            } else if (f.phase == Phase::Rows) {
                if (f.row < b.records->rows) {
                    // A page is opened first because placeRow's group headers are placed before
                    // its own measurement.
                    ensurePage();
                    placeRow(f.body, f.row++);
                } else {
                    f.phase = Phase::End;
                }
            } else {
                closeGrid(f.body, f.item);
                // The phase goes back to Start in case a later grid item is walked with this
                // frame.
                f.phase = Phase::Start;
                ++f.item;
            }
            break;
        }
    }

    // The state is shared with LayoutJob, which reads the pages from it while the walk runs.
    std::shared_ptr<DocumentState> s_;
    std::vector<Frame> stack_;
    PagePlan page_;
    bool pageOpen_ = false;
    bool finished_ = false;
    // y_ is the current position, limit_ the lowest the flow may reach, and flowTop_ where the
    // flow starts below the page header.
    Lu y_ = 0, limit_ = 0, flowTop_ = 0, footerHeight_ = 0;
    int gridBody_ = -1;
    // cumulative_ holds the totals of this numbering run's closed pages; pageAgg_ holds those of
    // the current page.
    AggRow cumulative_, pageAgg_;
    AggRow earlierRuns_;        // of runs of page numbers closed: their carry-forward restarted
    std::vector<int> groupRun_; // by level of the open grid: its group's totals in s_->groupRuns
    bool titlesPending_ = false, broughtPending_ = false, restartPending_ = false;
    // rowsOnPage_ counts records and group bands alike, and is reset at each page break.
    int pageFirstRow_ = 0, rowsOnPage_ = 0;
    bool broughtTakesRow_ = false;
    int fixedRowsCut_ = 0, fixedRowsShort_ = 0; // of the open grid, for its findings
    // pageLastMainRecord_ is -1 while the page holds no main row.
    int mainRecord_ = 0, pageLastMainRecord_ = -1, mainRowsPlaced_ = 0;
    // A label sheet: the next cell of the sheet, the record the labels show and how many of its
    // labels are still to place, the next record and how many there are.
    const LabelLayout* labels_ = nullptr;
    int cell_ = 0, labelRecord_ = 0, labelsLeft_ = 0, nextRecord_ = 0, labelRecords_ = 0, countField_ = -1;
};

// Cuts a section at its sub-reports. stable_sort keeps sub-reports that share a top in control
// order. For a 100 mm section with one sub-report at 30 mm and 20 mm high, the regions are 0 to 30
// mm and 50 to 100 mm.
SectionFlow sectionFlow(const Section& section) {
    SectionFlow flow;
    auto& subs = flow.subReports;
    for (const auto& c : section.controls)
        if (c.type == ControlType::SubReport && c.subReport) subs.push_back(&c);
    std::stable_sort(subs.begin(), subs.end(),
                     [](const ControlDef* a, const ControlDef* b) { return a->top < b->top; });
    flow.regions.resize(subs.size() + 1);
    for (std::size_t i = 0; i < flow.regions.size(); ++i) {
        SectionFlow::Region& r = flow.regions[i];
        r.y0 = i == 0 ? 0 : toLu(subs[i - 1]->top + subs[i - 1]->height);
        Lu y1 = i < subs.size() ? toLu(subs[i]->top) : toLu(section.height);
        // Overlapping sub-reports would give a negative span, which is clamped to 0.
        r.height = std::max<Lu>(0, y1 - r.y0);
    }
    for (const auto& c : section.controls) {
        if (c.type == ControlType::SubReport) continue;
        std::size_t region = 0;
        // A control belongs to the region after every sub-report that ends at or above its top,
        // and that region grows to hold its bottom.
        for (const ControlDef* sub : subs)
            if (toLu(sub->top + sub->height) <= toLu(c.top)) ++region;
        flow.regions[region].controls.push_back(&c);
        flow.regions[region].height =
            std::max(flow.regions[region].height, toLu(c.top + c.height) - flow.regions[region].y0);
    }
    return flow;
}

namespace {

// Matches anywhere in the text, as a plain substring.
bool namesCaption(std::string_view text) {
    return text.find("CopyCaption") !=
           std::string_view::npos; // names are matched with case, as bindName does
}

bool rulesNameCaption(const std::vector<FormatRule>& rules) {
    return std::any_of(rules.begin(), rules.end(),
                       [](const FormatRule& r) { return namesCaption(r.condition); });
}

// Looks into the controls' rules and, recursively, into their sub-reports' definitions.
bool sectionShapedByCaption(const std::optional<Section>& section) {
    if (!section) return false;
    for (const auto& c : section->controls)
        if (rulesNameCaption(c.rules) || (c.subReport && captionShapesLayout(**c.subReport))) return true;
    return false;
}

} // namespace

// True when any condition or expression refers to the copy caption, so each copy may lay out
// differently. Report, page and group sections are checked, along with the grid columns'
// expressions and rules.
bool captionShapesLayout(const ReportDefinition& def) {
    std::vector<const std::optional<Section>*> sections = {&def.reportHeader, &def.pageHeader,
                                                           &def.pageFooter, &def.reportFooter};
    if (def.detailGrid) {
        for (const auto& column : def.detailGrid->columns)
            if (namesCaption(column.content.expression) || rulesNameCaption(column.content.rules))
                return true;
        for (const auto& g : def.detailGrid->groups) {
            sections.push_back(&g.header);
            sections.push_back(&g.footer);
        }
    }
    return std::any_of(sections.begin(), sections.end(),
                       [](const std::optional<Section>* s) { return sectionShapedByCaption(*s); });
}

LayoutJob::LayoutJob(std::shared_ptr<const ReportData> data, std::shared_ptr<const TextMeasurer> measurer,
                     const LayoutOptions& options)
    : options_(options) {
    first_ = std::make_shared<DocumentState>();
    first_->data = std::move(data);
    first_->measurer = std::move(measurer);
    first_->bodies.reserve(8);
    const ReportDefinition& def = *first_->data->def;
    // With firstCopyOnly, only the first caption is taken.
    for (const CopyDef& copy : def.copies) {
        first_->copyCaptions.push_back(copy.caption);
        if (options.firstCopyOnly) break;
    }
    // Copies share one layout when there is a single copy or nothing refers to the caption.
    first_->copiesShareLayout = first_->copyCount() == 1 || !captionShapesLayout(def);
    paginator_ = std::make_unique<Paginator>(first_, options);
    // Every copy carries the same print date.
    options_.printDate = platform::dateTimeFromCivil(first_->printDate);
    document_ = std::make_shared<Document>(first_);
}

LayoutJob::~LayoutJob() = default;
// When a paginator finishes and copies still need their own layout, the next copy's state is set
// up and false is returned so the caller keeps stepping. With copyCount() of 3, copies 1 and 2
// follow, and true comes after the third.
bool LayoutJob::step(int maxPages) {
    if (!paginator_->step(maxPages)) return false;
    // copiesLaidOut_ + 2 > copyCount() means the copy just finished was the last one.
    if (first_->copiesShareLayout || copiesLaidOut_ + 2 > first_->copyCount()) return true;
    // The next copy, laid out on its own with its caption.
    auto next = std::make_shared<DocumentState>();
    next->data = first_->data;
    next->measurer = first_->measurer;
    next->bodies.reserve(8);
    next->copyCaptions = first_->copyCaptions;
    next->copy = ++copiesLaidOut_;
    next->copiesShareLayout = false;
    paginator_ = std::make_unique<Paginator>(next, options_);
    first_->laterCopies.push_back(std::move(next));
    return false;
}
// Matches step: the last copy's paginator must be finished.
bool LayoutJob::done() const {
    return paginator_->done() && (first_->copiesShareLayout || copiesLaidOut_ + 1 >= first_->copyCount());
}
void LayoutJob::runToEnd() {
    // Each step lays out at most about 1000 pages before the loop checks again.
    while (!step(1000)) {
    }
}
// Counts finished copies plus the current one's fraction. With copyCount() of 3 and the second
// copy half done, that is (1 + 0.5) / 3 = 0.5.
double LayoutJob::progress() const {
    if (first_->copiesShareLayout) return paginator_->progress();
    return (copiesLaidOut_ + paginator_->progress()) / first_->copyCount();
}

} // namespace vx::report
