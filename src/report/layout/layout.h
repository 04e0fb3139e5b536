#pragma once
// The one pagination engine. A LayoutJob decides where everything goes, page by page, and keeps
// per page only where each band and row went; Document::page() turns that plan into the page's
// primitives on demand. Memory therefore grows with the number of pages, not with a copy of every
// cell, and the first pages can be shown while later ones are still being laid out.
#include "platform/variant.h"
#include "report/layout/display_list.h"
#include "report/layout/picture_cache.h"
#include "report/layout/report_data.h"
#include "report/layout/text_layout.h"

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace vx::report {

struct LayoutOptions {
    std::optional<platform::DateTime> printDate; // unset: the local time when layout starts
    std::optional<PageSetup> pageOverride;       // set: lay out on this page instead of the template's
    bool firstCopyOnly = false;     // of a report with copies: only the first (the designer's preview)
    bool outlineLabelCells = false; // every cell of a label sheet outlined (the designer's preview)
};

class DocumentState;

// How a section prints around its sub-reports (those with a design of their own): static regions
// with the sub-reports between them, ordered by top. A control goes to the region after the last
// sub-report that ends at or above its top, so a control beside a sub-report prints before it and
// pushes it down; each region is as tall as its space in the section or its lowest control.
// The paginator flows sections by it and the designer draws them by it.
struct SectionFlow {
    struct Region {
        Lu y0 = 0, height = 0; // from the section's top, and its height
        std::vector<const ControlDef*> controls;
    };
    std::vector<Region> regions;               // one more than subReports
    std::vector<const ControlDef*> subReports; // after regions[i] comes subReports[i]
};
SectionFlow sectionFlow(const Section& section);

// Something that prints cut off, as found when layout starts; the report still prints. The one
// record the print's warnings and the designer's marks are made from.
struct CutOff {
    enum class Kind { ControlOffPage, GridTooWide };
    Kind kind = Kind::ControlOffPage;
    const ReportDefinition* report = nullptr; // the (sub-)report it belongs to, in the laid-out data
    const ControlDef* control = nullptr;      // ControlOffPage: the control in `report`
    double overflowMm = 0; // past the paper's edge (a control), past the printable width (a grid)
    std::string text;      // what warnings() says of it
};

// What an output keeps for a document while the document lives (decoded images): made on first
// use, one of each kind, dropped with the document.
class OutputCache {
  public:
    virtual ~OutputCache() = default;
};

// A control's value as a value (a field's or parameter's own, a total, a page number, the print
// date), with the display format it is shown in; a text for other text-like controls.
struct ControlValue {
    platform::Variant value;
    std::string format;
};

// A report with copies (ReportDefinition::copies) holds every copy's pages, collated: the first
// copy's, then the second's; page numbers and counts count within a copy.
class Document {
  public:
    explicit Document(std::shared_ptr<DocumentState> state) : state_(std::move(state)) {}
    int pageCount() const;          // pages laid out so far (of every copy)
    int firstCopyPageCount() const; // the first copy's pages: what holds the report once (a workbook)
    bool complete() const;          // the whole report is laid out
    Page page(int index) const;     // from 0; the page's primitives
    Lu pageWidth(int index) const;
    Lu pageHeight(int index) const;
    const ReportData& data() const;
    const std::string& title() const;
    // The metrics the document was laid out with (outputs place glyphs by them).
    std::shared_ptr<const TextMeasurer> measurer() const;
    // What will print cut off (a grid wider than the printable width, a control off the page) or
    // not as meant (a group keyed by a field the records lack), found when layout starts, then what
    // laying out the rows finds (fixed rows whose text is cut, pages that cannot hold the fixed
    // rows); the report still prints.
    const std::vector<std::string>& warnings() const;
    // Those cut off, one record each, for what marks them (the designer).
    const std::vector<CutOff>& cutOffs() const;
    // The text a text-like control of the main report shows for a record (exports).
    std::string controlText(const ControlDef& control, int record) const;
    // The same as a value, on page `page` (from 1), and the picture an image box shows for a
    // record, of a control of `report`: the main report's definition or a sub-report's (exports).
    ControlValue controlValue(const ReportDefinition* report, const ControlDef& control, int record,
                              int page) const;
    // The same in a group header or footer of the main report's grid: aggregates are that group's.
    // `groupRun` from groupRuns(); -1: the whole report's.
    ControlValue groupControlValue(const ControlDef& control, int record, int groupLevel, int groupRun) const;
    // The main grid's groups as laid out, each header, total row and footer placed: its level, the
    // record it stands at (header: its first, else its last), whether a footer or total row, and
    // the group's totals (for groupControlValue); where it stands: its page (from 0), its top and
    // height on the page, and whether it is the total row.
    struct GroupPlace {
        int level = 0, record = 0;
        bool closing = false;
        int run = -1;
        int page = 0;
        Lu y = 0, height = 0;
        bool totalRow = false;
    };
    std::vector<GroupPlace> groupPlaces() const;
    Picture controlPicture(const ReportDefinition* report, const ControlDef& control, int record) const;
    // The output's cache of kind `Cache` (an OutputCache with a default constructor).
    template <typename Cache> Cache& outputCache() const {
        return static_cast<Cache&>(outputCache(
            typeid(Cache), []() -> std::unique_ptr<OutputCache> { return std::make_unique<Cache>(); }));
    }

  private:
    OutputCache& outputCache(std::type_index kind, std::unique_ptr<OutputCache> (*make)()) const;
    // The layout page `index` is on, its index there and the copy it prints as.
    struct CopyPage {
        const DocumentState* state;
        int index, copy;
    };
    CopyPage locate(int index) const;
    std::shared_ptr<DocumentState> state_;
};

class LayoutJob {
  public:
    LayoutJob(std::shared_ptr<const ReportData> data, std::shared_ptr<const TextMeasurer> measurer,
              const LayoutOptions& options);
    ~LayoutJob();
    // Lays out at most `maxPages` more pages; true when the report is complete.
    bool step(int maxPages);
    bool done() const;
    void runToEnd();
    // Share of the main grid's records laid out, 0 to 1.
    double progress() const;
    std::shared_ptr<const Document> document() const { return document_; }

  private:
    class Paginator;
    std::unique_ptr<Paginator> paginator_;
    std::shared_ptr<DocumentState> first_; // the first copy's layout
    std::shared_ptr<const Document> document_;
    LayoutOptions options_; // for the layouts of later copies
    int copiesLaidOut_ = 0; // copies laid out on their own, before the paginator's
};

} // namespace vx::report
