// The layout engine's document: its pages on demand, and the measures pagination and painting share.
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

#include <algorithm>
#include <stdexcept>

namespace vx::report {

// A column's compiled expression takes precedence over its bound field, and a column with neither
// prints empty. The empty PageContext gives page-dependent names default values.
std::string DocumentState::cellText(const Body& b, std::size_t column, int record) const {
    // Grid cells have no page of their own while rows are measured: their expressions see none.
    if (!b.columnCode.empty() && b.columnCode[column].expression)
        return formatValue(evaluate(b, *b.columnCode[column].expression, record, PageContext{}),
                           b.columnFormat[column]);
    int field = b.columnField[column];
    if (field < 0) return {};
    return formatValue(b.records->at(record, field), b.columnFormat[column]);
}

// Row height only grows from the body's fixed `rowHeight`, to fit the tallest growable cell. For
// example, 3 wrapped lines at 400 Lu each plus padV 50 on both sides give 1300 Lu, which replaces
// a 500 Lu row.
Lu DocumentState::rowHeight(const Body& b, int record) const {
    Lu height = b.rowHeight;
    const auto& columns = b.grid->columns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ContentCell& cell = columns[c].content;
        const bool computed = !b.columnCode.empty() && b.columnCode[c].expression;
        if (!cell.canGrow || (b.columnField[c] < 0 && !computed)) continue;
        // The font the record's rules give, as the cell is painted (a hidden text takes no room).
        FontSpec font = b.cellFont[c];
        const bool styled = !b.columnCode.empty() && b.columnCode[c].rulesSetFont;
        if (styled) {
            const auto style = cellStyle(b, b.columnCode[c], record, PageContext{});
            // `style` is set here because `rulesSetFont` implies at least one rule, and cellStyle
            // returns nullopt only when there are none.
            if (!style->visible) continue;
            font = styledFont(font, *style);
        }
        // An unwrapped cell is one line: only a rule's font can make it taller than the row.
        if (!cell.wordWrap && !styled) continue;
        std::string text = cellText(b, c, record);
        if (text.empty()) continue;
        const FaceMetrics& face = measurer->face(font);
        // The space left for text is the column width minus padding on both sides, in ems of the
        // cell's font size, because the face metrics are in ems.
        double availEm = (b.colX[c + 1] - b.colX[c] - 2 * b.padH) / emToLu(1, font.size);
        std::size_t lines = 1;
        // breakLines runs only when wrapping can matter, that is, on an explicit newline or text
        // wider than the column. Otherwise the text counts as one line.
        if (cell.wordWrap && (text.find('\n') != std::string::npos || textWidthEm(text, face) > availEm))
            lines = breakLines(text, face, availEm, true).size();
        height = std::max<Lu>(height, static_cast<Lu>(lines) * lineHeightLu(face, font.size) + 2 * b.padV);
    }
    return height;
}

// Title row height works like rowHeight, starting from the template's title height. Only
// non-empty, word-wrapped titles can make it taller.
Lu DocumentState::measureTitleRow(const Body& b) const {
    Lu height = toLu(b.grid->titleHeight);
    const auto& columns = b.grid->columns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const TitleCell& title = columns[c].title;
        if (title.text.empty() || !title.wordWrap) continue;
        const FontSpec& font = b.titleFont[c];
        const FaceMetrics& face = measurer->face(font);
        double availEm = (b.colX[c + 1] - b.colX[c] - 2 * b.padH) / emToLu(1, font.size);
        auto lines = breakLines(title.text, face, availEm, true).size();
        height = std::max<Lu>(height, static_cast<Lu>(lines) * lineHeightLu(face, font.size) + 2 * b.padV);
    }
    return height;
}

// A shared layout shows only the first copy until it is complete: the later ones repeat its pages.
int Document::pageCount() const {
    // With a shared layout, the later copies repeat the first copy's pages, so they are counted
    // only once layout is complete. Otherwise each later copy's own pages are added.
    const int own = static_cast<int>(state_->pages.size());
    if (state_->copiesShareLayout) return state_->complete ? own * state_->copyCount() : own;
    int count = own;
    for (const auto& later : state_->laterCopies)
        count += static_cast<int>(later->pages.size());
    return count;
}
int Document::firstCopyPageCount() const {
    return static_cast<int>(state_->pages.size());
}
// Copies are laid out in order, so the layout is complete when every later copy exists and the
// last one is finished. With one copy, `later` is empty.
bool Document::complete() const {
    if (!state_->complete) return false;
    if (state_->copiesShareLayout) return true;
    const auto& later = state_->laterCopies;
    return static_cast<int>(later.size()) + 1 == state_->copyCount() &&
           (later.empty() || later.back()->complete);
}
// The first copy's pages map straight through, with copy -1. A shared layout wraps the index: with
// 3 pages each, index 7 is page 1 of copy 2. Separate copies are searched in order, and an index
// past them all throws.
Document::CopyPage Document::locate(int index) const {
    const int own = static_cast<int>(state_->pages.size());
    if (index < own || index < 0) return {state_.get(), index, -1};
    if (state_->copiesShareLayout) return {state_.get(), index % own, index / own};
    index -= own;
    for (const auto& later : state_->laterCopies) {
        const int pages = static_cast<int>(later->pages.size());
        if (index < pages) return {later.get(), index, -1};
        index -= pages;
    }
    throw std::out_of_range("no such page");
}
Page Document::page(int index) const {
    const CopyPage at = locate(index);
    Page page = at.state->materialize(at.index, at.copy);
    // `number` is the page's position in the whole document, counted from 1 across all copies.
    page.number = index + 1;
    return page;
}
// The width is the same for every page, so the index is ignored; heights can differ by page.
Lu Document::pageWidth(int) const {
    return state_->pageWidth;
}
Lu Document::pageHeight(int index) const {
    const CopyPage at = locate(index);
    return at.state->pages.at(static_cast<std::size_t>(at.index)).height;
}
const ReportData& Document::data() const {
    return *state_->data;
}
const std::string& Document::title() const {
    return state_->data->def->title;
}
std::shared_ptr<const TextMeasurer> Document::measurer() const {
    return state_->measurer;
}
const std::vector<std::string>& Document::warnings() const {
    return state_->warnings;
}
const std::vector<CutOff>& Document::cutOffs() const {
    return state_->cutOffs;
}
std::string Document::controlText(const ControlDef& control, int record) const {
    return state_->exportText(control, record);
}

// Keeps one cache per output type, made on first request under the mutex. The unique_ptr keeps it
// at a fixed address for as long as the document state lives.
OutputCache& Document::outputCache(std::type_index kind, std::unique_ptr<OutputCache> (*make)()) const {
    std::lock_guard lock(state_->outputCachesMutex);
    auto& cache = state_->outputCaches[kind];
    if (!cache) cache = make();
    return *cache;
}

} // namespace vx::report
