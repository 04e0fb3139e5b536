// Painting a page plan into primitives: controls, text, barcodes, grid cells and rules.
#include "report/layout/barcode.h"
#include "report/layout/layout_engine_p.h"
#include "report/model/display_format.h"

#include <algorithm>

namespace vx::report {

void DocumentState::drawText(Page& page, Lu x, Lu y, Lu w, Lu h, std::string_view text, FontSpec font,
                             Color color, HAlign align, VAlign valign, bool wrap, Lu padH, Lu padV,
                             bool shrinkToFit) const {
    // Empty text adds nothing to the page, so a blank field leaves its box untouched.
    if (text.empty()) return;
    // Padding wider or taller than the box is clamped to one unit, so the divisions by the
    // available width and height below never see zero or a negative size.
    const double availW = std::max<Lu>(1, w - 2 * padH);
    const double availH = std::max<Lu>(1, h - 2 * padV);
    const double baseSize = font.size;
    std::vector<TextLine> lines;
    const FaceMetrics* face = nullptr;
    double emLu = 0, lineH = 0;
    // Lines the box cannot show are not broken, nor measured past what the choices below read: the
    // lines that fit and one more (whether to shrink), and a line twice the box's width (that size
    // only shrinks to 60 %, and the line is cut either way).
    auto layoutAt = [&](double size) {
        // Writes the chosen size back into `font`, so the font registered with the page after the
        // final call is the size the lines were actually broken at.
        font.size = size;
        face = &measurer->face(font);
        emLu = emToLu(1, size);
        lineH = lineHeightLu(*face, size);
        LineStop stop;
        if (wrap) {
            // Wrapped text stops after the lines that fit plus two: with availH 100 and lineH 30,
            // (100.5)/30 gives 3, so at most 5 lines are broken.
            stop.lines = static_cast<std::size_t>((availH + 0.5) / lineH) + 2;
        } else {
            // Unwrapped text is measured only up to twice the box width in em; past that the
            // shrink reaches its 60 % floor and the line is cut anyway.
            stop.widthEm = 2 * availW / emLu;
        }
        lines = breakLines(text, *face, availW / emLu, wrap, stop);
    };
    // The base size comes first; the branches below re-run layoutAt only when it does not fit.
    layoutAt(baseSize);
    auto widest = [&] {
        double m = 0;
        for (const auto& l : lines)
            m = std::max(m, l.widthEm * emLu);
        return m;
    };
    // Too wide without wrapping, or too tall in a fixed box: a smaller size first (down to 60 %),
    // then cutting, so a number or a remark is never silently lost behind its neighbour.
    if (!wrap && widest() > availW) {
        // Scales by the overflow ratio, floored to one decimal and held at 60 %: size 10, availW
        // 80, widest 100 gives 8.0; widest 200 would give 4.0, so 6.0 is used.
        double size = std::max(baseSize * 0.6, std::floor(baseSize * availW / widest() * 10) / 10);
        layoutAt(size);
    } else if (wrap && shrinkToFit && lines.size() * lineH > availH && lines.size() > 1) {
        // Tries 9.0, 8.1, 7.2, 6.5 for a base of 10 (each floored to one decimal), stopping at the
        // first size whose lines all fit; if none fits, the 6.5 layout is kept and cut below.
        for (double size = baseSize * 0.9; size >= baseSize * 0.6; size *= 0.9) {
            layoutAt(std::floor(size * 10) / 10);
            if (lines.size() * lineH <= availH) break;
        }
    }
    // At least one line is kept even when the box is shorter than a line; with availH 100 and
    // lineH 30, three lines show and the rest are dropped.
    std::size_t maxLines = std::max<std::size_t>(1, static_cast<std::size_t>((availH + 0.5) / lineH));
    if (lines.size() > maxLines) lines.resize(maxLines);
    const double total = lines.size() * lineH;
    // Vertical alignment uses the height of the kept lines only, so dropped lines never shift the
    // ones shown.
    double top = y + padV;
    if (valign == VAlign::Middle)
        top += (availH - total) / 2;
    else if (valign == VAlign::Bottom)
        top += availH - total;
    const std::uint16_t fontId = page.fontIndex(font);
    const double ascent = emToLu(face->ascent(), font.size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines hold byte offsets into the original text, so each part is a view into it.
        std::string_view part = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        double width = lines[i].widthEm * emLu;
        // Half a unit of tolerance keeps rounding noise from cutting a line that fits; a line
        // still wider (a single unbreakable word, or the 60 % floor) loses its tail.
        if (width > availW + 0.5) { // still too wide: cut
            std::size_t keep = fitPrefix(part, *face, availW / emLu);
            part = part.substr(0, keep);
            width = textWidthEm(part, *face) * emLu;
        }
        // A line cut to nothing is skipped, but its index still advances, so later lines keep
        // their positions.
        if (part.empty()) continue;
        double left = x + padH;
        if (align == HAlign::Center)
            left += (availW - width) / 2;
        else if (align == HAlign::Right)
            left += availW - width;
        TextItem t;
        t.x = static_cast<Lu>(std::lround(left));
        // TextItem y is the baseline: the line's top plus the face's ascent at the chosen size.
        t.y = static_cast<Lu>(std::lround(top + i * lineH + ascent));
        t.width = static_cast<Lu>(std::lround(width));
        t.font = fontId;
        t.color = color;
        t.text = std::string(part);
        page.items.emplace_back(std::move(t));
    }
}

void DocumentState::drawBarcode(Page& page, const ControlDef& c, Lu x, Lu y, Lu w, Lu h,
                                const std::string& data, const FontSpec& font) const {
    // A symbology and data the encoder rejects give a shape with an error; its message is printed
    // in dark red inside the box, shrunk to fit, instead of bars.
    auto shape = encodeBarcode(c.symbology, data);
    if (!shape->error.empty()) {
        drawText(page, x, y, w, h, "条码无效: " + shape->error, font, 0xC00000, HAlign::Center,
                 VAlign::Middle, true, 0, 0, true);
        return;
    }
    Lu textH = 0;
    const FaceMetrics& face = measurer->face(font);
    // A human-readable line is reserved only when the control asks for it and the encoding gives
    // text; the bars take the rest of the height, at least one unit.
    if (c.showText && !shape->text.empty()) textH = lineHeightLu(face, font.size);
    Lu barsH = std::max<Lu>(1, h - textH);
    // Linear codes stretch the module grid independently to fill the box in each direction.
    double sx = w / shape->width, sy = barsH / shape->height;
    double ox = x, oy = y;
    if (c.symbology == Symbology::QR) { // square modules, centred, the quiet zone inside the box
        constexpr double kQuietModules = 4;
        // Example: box 100 wide, bars 60 high, a 21×21 symbol gives s = min(100/29, 60/29) ≈ 2.07,
        // and the symbol (≈43.4 square) is centred, leaving at least four modules of quiet zone.
        double s =
            std::min(w / (shape->width + 2 * kQuietModules), barsH / (shape->height + 2 * kQuietModules));
        ox += (w - s * shape->width) / 2;
        oy += (barsH - s * shape->height) / 2;
        sx = sy = s;
    }
    for (const auto& bar : shape->bars) {
        RectItem r;
        r.x = static_cast<Lu>(std::lround(ox + bar.x * sx));
        r.y = static_cast<Lu>(std::lround(oy + bar.y * sy));
        // Widths come from the rounded right edge minus the rounded left edge, so adjacent bars
        // meet without gaps or overlaps; a bar is never less than one unit.
        r.w = std::max<Lu>(1, static_cast<Lu>(std::lround(ox + (bar.x + bar.w) * sx)) - r.x);
        r.h = std::max<Lu>(1, static_cast<Lu>(std::lround(oy + (bar.y + bar.h) * sy)) - r.y);
        r.fill = c.color;
        page.items.emplace_back(r);
    }
    // The text sits directly under the bars, one unwrapped centred line.
    if (textH > 0)
        drawText(page, x, y + barsH, w, textH, shape->text, font, c.color, HAlign::Center, VAlign::Top, false,
                 0, 0, false);
}

void DocumentState::drawControl(Page& page, const Body& b, const ControlDef& original,
                                const Font& sectionFont, Lu x, Lu y, int record,
                                const PageContext& ctx) const {
    // Conditional formats: the control as the rules that hold for the record change it.
    std::optional<ControlDef> styled;
    // Rules are evaluated only for controls that have them; cellStyle gives nullopt when none
    // apply, and the original is drawn as is.
    if (!original.rules.empty()) {
        if (auto style = cellStyle(b, controlCode(b, original), record, ctx)) {
            // A hidden control draws nothing, not even its fill or border.
            if (!style->visible) return;
            styled = original;
            // Members the rule's font sets override the control's own; the rest fall through to it
            // and then to the section font below.
            styled->font = style->font.over(original.font);
            if (style->color) styled->color = *style->color;
            if (style->fill) styled->fill = style->fill;
        }
    }
    // `c` may refer to the styled copy, which lives to the end of this function.
    const ControlDef& c = styled ? *styled : original;
    const Lu w = toLu(c.width), h = toLu(c.height);
    const FontSpec font = toSpec(c.font.over(sectionFont));
    // Fill only, with zero line width; the outline is drawn separately by `border` after the
    // content, so lines sit on top of it.
    auto frame = [&] {
        if (c.fill) {
            RectItem r{x, y, w, h, c.fill, 0, kBlack};
            page.items.emplace_back(r);
        }
    };
    auto border = [&] {
        const Lu lw = toLu(c.lineWidth);
        auto line = [&](Lu x1, Lu y1, Lu x2, Lu y2) {
            page.items.emplace_back(LineItem{x1, y1, x2, y2, lw, c.color, c.lineStyle});
        };
        if (c.border.top) line(x, y, x + w, y);
        if (c.border.bottom) line(x, y + h, x + w, y + h);
        if (c.border.left) line(x, y, x, y + h);
        if (c.border.right) line(x + w, y, x + w, y + h);
    };
    auto textBox = [&](const std::string& text) {
        frame();
        // Text in a frame keeps off its lines.
        const Lu padH = c.border.any() ? toLu(0.8) : 0, padV = c.border.any() ? toLu(0.5) : 0;
        drawText(page, x, y, w, h, text, font, c.color, c.align, c.valign, c.wordWrap, padH, padV, true);
        border();
    };
    // Every text-like control returns here; the switch below handles only controls controlText
    // gives nullopt for.
    if (auto text = controlText(b, original, record, ctx)) {
        textBox(*text);
        return;
    }
    switch (c.type) {
    case ControlType::Line:
        // A line runs from the box's top-left to its bottom-right corner; a height of 0 gives a
        // horizontal line.
        page.items.emplace_back(LineItem{x, y, x + w, y + h, toLu(c.lineWidth), c.color, c.lineStyle});
        break;
    case ControlType::Rect: {
        // A rectangle is one item carrying both fill and outline.
        RectItem r{x, y, w, h, c.fill, toLu(c.lineWidth), c.color};
        page.items.emplace_back(r);
        break;
    }
    case ControlType::Image: {
        Picture picture = controlPicture(b, c, record);
        // A picture that cannot be read prints its fault in dark red in the box.
        if (!picture.fault.empty()) { // said in its box, as a barcode says its fault; the print goes on
            frame();
            drawText(page, x, y, w, h, "图片无效: " + picture.fault, font, 0xC00000, HAlign::Center,
                     VAlign::Middle, true, 0, 0, true);
            border();
        } else if (picture.bytes) {
            frame();
            page.items.emplace_back(ImageItem{x, y, w, h, std::move(picture.bytes), c.fit});
            border();
        }
        break;
    }
    case ControlType::Barcode:
        frame();
        // The encoded data is the control's text with its references expanded for the record.
        drawBarcode(page, c, x, y, w, h, expandText(b, c.text, record, ctx), font);
        border();
        break;
    case ControlType::SubReport:
        break; // flows as its own body; nothing where it stands
    default:
        break;
    }
}

void DocumentState::drawControls(Page& page, const Body& b, const std::vector<const ControlDef*>& controls,
                                 const Font& sectionFont, Lu originY, int record,
                                 const PageContext& ctx) const {
    // Control positions are relative: x from the body's left edge, y from originY, the region's
    // origin on the page.
    for (const ControlDef* c : controls)
        drawControl(page, b, *c, sectionFont, b.x + toLu(c->left), originY + toLu(c->top), record, ctx);
}

void DocumentState::drawGridRowCells(Page& page, const Body& b, const Placement& p) const {
    const auto& columns = b.grid->columns;
    // The title row fills across every column, then draws each title, wrapping as the cell asks
    // but never shrinking.
    if (p.kind == PlaceKind::GridTitle) {
        if (b.grid->titleFill)
            page.items.emplace_back(RectItem{b.colX.front(), p.y, b.colX.back() - b.colX.front(), p.height,
                                             b.grid->titleFill, 0, kBlack});
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const TitleCell& t = columns[c].title;
            drawText(page, b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height, t.text, b.titleFont[c],
                     kBlack, t.align, VAlign::Middle, t.wordWrap, b.padH, b.padV, false);
        }
        return;
    }
    // Only title and content rows have cells; other grid kinds reach here only through
    // drawGridRun's own cases.
    if (p.kind != PlaceKind::GridRow) return;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ContentCell& cell = columns[c].content;
        FontSpec font = b.cellFont[c];
        Color color = kBlack;
        if (!b.columnCode.empty()) {
            // Styles use a default PageContext: no page number, report-wide aggregates, the
            // layout's own copy, so a cell's look depends on the record alone.
            if (auto style = cellStyle(b, b.columnCode[c], p.record, PageContext{})) {
                // The fill is drawn before the visibility check, so a cell a rule hides still
                // shows the rule's fill.
                if (style->fill)
                    page.items.emplace_back(RectItem{b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height,
                                                     style->fill, 0, kBlack});
                if (!style->visible) continue;
                color = style->color.value_or(kBlack);
                font = styledFont(font, *style);
            }
        }
        // A cell that may not grow (or a fixed row) shrinks its text first (to 60 %), as controls
        // do, then cuts.
        drawText(page, b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height, cellText(b, c, p.record), font,
                 color, b.columnAlign[c], cell.valign, cell.wordWrap, b.padH, b.padV,
                 !cell.canGrow || b.fixedRows() > 0);
    }
}

void DocumentState::drawTotalsRow(Page& page, const Body& b, const Placement& p, const std::string& label,
                                  const AggRow& aggs) const {
    const auto& columns = b.grid->columns;
    // The label spans columns [0, labelSpanEnd) as one bold, centred cell.
    if (b.labelSpanEnd > 0) {
        FontSpec font = b.gridFont;
        font.bold = true;
        drawText(page, b.colX[0], p.y, b.colX[static_cast<std::size_t>(b.labelSpanEnd)] - b.colX[0], p.height,
                 label, font, kBlack, HAlign::Center, VAlign::Middle, false, b.padH, b.padV, false);
    }
    for (std::size_t c = static_cast<std::size_t>(b.labelSpanEnd); c < columns.size(); ++c) {
        const TotalCell& total = columns[c].total;
        // Columns without an aggregate, or beyond the row's aggregates, stay blank.
        if (total.aggregate == Aggregate::None || c >= aggs.size()) continue;
        auto value = aggs[c].result(total.aggregate);
        // The first column totals: the label leads its value in that cell, so the row still says
        // what it is.
        const bool labelled = c == 0;
        if (!value && !labelled) continue;
        std::string_view fmt = totalFormat(total.format, total.aggregate, b.columnFormat[c]);
        std::string text = value ? formatNumber(*value, fmt) : std::string();
        // The label leads the value: label "Total" and value "1,234" give "Total 1,234"; with no
        // value only the label shows.
        if (labelled) text = text.empty() ? label : label + " " + text;
        // Left-aligned columns print their totals right-aligned so numbers line up; other
        // alignments are kept.
        drawText(page, b.colX[c], p.y, b.colX[c + 1] - b.colX[c], p.height, text, b.cellFont[c], kBlack,
                 b.columnAlign[c] == HAlign::Left ? HAlign::Right : b.columnAlign[c], VAlign::Middle, false,
                 b.padH, b.padV, false);
    }
}

// A run of grid rows of one body: cell texts, then the rules. Vertical rules are drawn as long
// segments over the rows that share them, so a page holds a few lines per column, not per cell.
void DocumentState::drawGridRun(Page& page, const std::vector<Placement>& items, std::size_t first,
                                std::size_t last) const {
    // Every item of the run belongs to one body, as materialize gathers them.
    const Body& b = bodies[items[first].body];
    const std::size_t edges = b.colX.size();
    const Lu inner = toLu(b.grid->lineWidth), outer = toLu(b.grid->outerLineWidth);
    // The y where each column edge's current vertical segment began; -1 while the edge is not
    // being drawn.
    std::vector<Lu> openSince(edges, -1);
    auto closeEdge = [&](std::size_t k, Lu yEnd) {
        if (openSince[k] < 0) return;
        // The first and last edges are the grid's outer frame; the rest use the inner width, and a
        // zero width draws nothing.
        Lu width = (k == 0 || k + 1 == edges) ? outer : inner;
        if (width > 0)
            page.items.emplace_back(
                LineItem{b.colX[k], openSince[k], b.colX[k], yEnd, width, kBlack, LineStyle::Solid});
        openSince[k] = -1;
    };
    const Lu x1 = b.colX.front(), x2 = b.colX.back();
    for (std::size_t i = first; i <= last; ++i) {
        const Placement& p = items[i];
        switch (p.kind) {
        case PlaceKind::GridTitle:
        case PlaceKind::GridRow:
            drawGridRowCells(page, b, p);
            break;
        case PlaceKind::GridPageTotal: {
            // Page totals are computed on painting, over the records [firstRow, endRow) the
            // paginator recorded.
            AggRow aggs(b.grid->columns.size());
            for (std::size_t c = 0; c < aggs.size(); ++c)
                if (const Aggregate agg = b.grid->columns[c].total.aggregate; agg != Aggregate::None)
                    aggs[c] = aggregateRecords(*b.records, b.columnField[c], agg, p.firstRow, p.endRow);
            drawTotalsRow(page, b, p, b.grid->pageTotalText, aggs);
            break;
        }
        case PlaceKind::GridCarried:
            drawTotalsRow(page, b, p, b.grid->carriedForwardText,
                          snapshots[static_cast<std::size_t>(p.snapshot)]);
            break;
        case PlaceKind::GridBrought:
            drawTotalsRow(page, b, p, b.grid->broughtForwardText,
                          snapshots[static_cast<std::size_t>(p.snapshot)]);
            break;
        case PlaceKind::GridReportTotal:
            drawTotalsRow(page, b, p, b.grid->reportTotalText, b.reportTotals);
            break;
        case PlaceKind::GridGroupTotal:
            // For group totals, flowItem names the group level (its total text) and snapshot the
            // GroupRun holding its columns.
            drawTotalsRow(page, b, p, b.groups[static_cast<std::size_t>(p.flowItem)].def->totalText,
                          groupRuns[static_cast<std::size_t>(p.snapshot)].columns);
            break;
        default:
            break;
        }
        const bool totalsRow = p.kind == PlaceKind::GridPageTotal || p.kind == PlaceKind::GridCarried ||
                               p.kind == PlaceKind::GridBrought || p.kind == PlaceKind::GridReportTotal ||
                               p.kind == PlaceKind::GridGroupTotal;
        for (std::size_t k = 0; k < edges; ++k) {
            // Edges inside the label span vanish on totals rows: with labelSpanEnd 2, edge 1
            // closes at that row's top and reopens at the next row.
            bool present = !(totalsRow && k > 0 && static_cast<int>(k) < b.labelSpanEnd);
            if (present && openSince[k] < 0) openSince[k] = p.y;
            if (!present) closeEdge(k, p.y);
        }
        // The outer rule on top is drawn only above the run's first row.
        if (i == first && outer > 0)
            page.items.emplace_back(LineItem{x1, p.y, x2, p.y, outer, kBlack, LineStyle::Solid});
        // Every row gets a rule beneath it, the run's last row in the outer width.
        Lu bottomWidth = i == last ? outer : inner;
        if (bottomWidth > 0)
            page.items.emplace_back(
                LineItem{x1, p.y + p.height, x2, p.y + p.height, bottomWidth, kBlack, LineStyle::Solid});
    }
    // All segments still open end at the bottom of the last row.
    const Lu end = items[last].y + items[last].height;
    for (std::size_t k = 0; k < edges; ++k)
        closeEdge(k, end);
}

// Beneath everything else, so the content stays readable; the opacity is a tint towards the white
// of the paper, which every output paints alike.
void DocumentState::drawWatermark(Page& page, const PageContext& ctx, int record) const {
    // The main report's watermark is used on every page, expanded with the page's context and
    // record.
    const Watermark& mark = bodies.front().def->watermark;
    if (mark.text.empty()) return;
    const std::string text = expandText(bodies.front(), mark.text, record, ctx);
    if (text.empty()) return;
    FontSpec font;
    font.family = bodies.front().def->font.family.value_or("");
    font.size = mark.size;
    font.bold = true;
    const FaceMetrics& face = measurer->face(font);
    const double emLu = emToLu(1, font.size);
    const double width = textWidthEm(text, face) * emLu;
    const double radians = mark.angle * 3.14159265358979323846 / 180;
    // Angle 0 gives (1, 0), along the page; a positive angle tilts the text upward.
    const double dx = std::cos(radians), dy = -std::sin(radians);        // along the baseline, y down
    const double nx = -dy, ny = dx;                                      // across it, downwards
    // Moves the baseline from the centre by the ascent minus half the line spacing, so the text's
    // line box, not its baseline, centres on the page.
    const double lift = (face.ascent() - face.lineSpacing() / 2) * emLu; // baseline below the centre
    // The centre uses the page's plan height, not the paper height.
    const double cx = pageWidth / 2.0, cy = page.height / 2.0;
    auto tint = [&](int shift) {
        // Blends each channel toward white by the clamped opacity: channel 0 at opacity 0.3 gives
        // 255 − 255·0.3 = 178.5, rounded to 179.
        const double c = (mark.color >> shift) & 0xFF;
        return static_cast<Color>(std::lround(255 - (255 - c) * std::clamp(mark.opacity, 0.0, 1.0))) << shift;
    };
    TextItem t;
    // At angle 0 this is x = cx − width/2 and y = cy + lift, centring the text horizontally.
    t.x = static_cast<Lu>(std::lround(cx - dx * width / 2 + nx * lift));
    t.y = static_cast<Lu>(std::lround(cy - dy * width / 2 + ny * lift));
    t.width = static_cast<Lu>(std::lround(width));
    t.font = page.fontIndex(font);
    t.color = tint(16) | tint(8) | tint(0);
    t.text = text;
    t.angle = static_cast<float>(mark.angle);
    page.items.emplace_back(std::move(t));
}

// The form's scan under everything: on paper only when the template asks; else for the screen only.
void DocumentState::drawBackground(Page& page) const {
    const PageBackground& background = bodies.front().def->background;
    if (background.picture.empty()) return;
    // A printed background is an image stretched over the whole page; otherwise it is only
    // attached as a screen background with its opacity.
    if (background.print)
        page.items.emplace_back(
            ImageItem{0, 0, pageWidth, pageHeight, background.picture.shared(), ImageFit::Stretch});
    else
        page.screenBackground =
            ScreenBackground{pageWidth, pageHeight, background.picture.shared(), background.opacity};
}

bool DocumentState::hidden(const Body& b, const ControlDef& c, int record, const PageContext& ctx) const {
    // Controls without rules are never hidden, and no code is compiled for them.
    if (c.rules.empty()) return false;
    const auto style = cellStyle(b, controlCode(b, c), record, ctx);
    return style && !style->visible;
}

Lu DocumentState::shrinkLines(const Body& b, const FlowItem& item, int record,
                              std::vector<Lu>* shifts) const {
    const auto& controls = item.controls;
    std::vector<std::size_t> order(controls.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Stable order by top, so controls sharing a top keep their order in the region.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return controls[x]->top < controls[y]->top; });
    if (shifts) shifts->assign(controls.size(), 0);
    Lu removed = 0;
    for (std::size_t i = 0; i < order.size();) {
        // One line: the controls whose extents overlap, top to bottom.
        Lu top = toLu(controls[order[i]]->top), bottom = top + toLu(controls[order[i]]->height);
        std::size_t end = i;
        bool allHidden = true;
        // max(bottom, top + 1) lets a zero-height control (a line) still gather others at the same
        // top.
        while (end < order.size() && toLu(controls[order[end]]->top) < std::max(bottom, top + 1)) {
            const ControlDef& c = *controls[order[end]];
            bottom = std::max(bottom, toLu(c.top) + toLu(c.height));
            // Visibility uses a default PageContext, so the record alone decides, as pagination
            // needs.
            allHidden = allHidden && hidden(b, c, record, PageContext{});
            ++end;
        }
        // A line gives up its height down to the next line's top; the last line gives up down to
        // the region's end, or its own bottom if it reaches beyond.
        const Lu next =
            end < order.size() ? toLu(controls[order[end]]->top) : std::max(bottom, item.y0 + item.height);
        // Each control moves up by what the lines above it gave up. Example: A at 0 h 5, B at 3 h
        // 5, C at 20 h 5 in a region 0..30: A and B form one line; if both are hidden, 20 is
        // removed and C moves up 20.
        if (shifts)
            for (std::size_t k = i; k < end; ++k)
                (*shifts)[order[k]] = removed;
        // What a line gives up is clipped to the region's end, so a control reaching past it adds
        // nothing extra.
        if (allHidden) removed += std::max<Lu>(0, std::min(next, item.y0 + item.height) - top);
        i = end;
    }
    // Never more than the region's height, so the region cannot shrink below zero.
    return std::min(removed, item.height);
}

Page DocumentState::materialize(int index, int copy) const {
    // at() throws on an index outside the plan's pages.
    const PagePlan& plan = pages.at(static_cast<std::size_t>(index));
    Page page;
    page.number = index + 1;
    page.width = pageWidth;
    page.height = plan.height;
    PageContext ctx;
    ctx.copy = copy;
    // Numbered within its run: a run closed by a group's restart knows its count before the end.
    const auto run = static_cast<std::size_t>(plan.numberingRun);
    ctx.number = plan.number;
    ctx.count = numberingRunPages[run];
    // The count is known once pagination is complete, or when a later run exists, since this run
    // was then closed by a restart.
    ctx.countKnown = complete || run + 1 < numberingRunPages.size();
    const auto& items = plan.items;
    // Relies on the enum order: every kind from GridTitle on is a grid kind.
    auto isGrid = [](PlaceKind k) { return k >= PlaceKind::GridTitle; };
    {
        // The main body's first page header or static band gives the record the watermark expands
        // with; 0 when the page has none.
        int record = 0; // the main report's record of the page's first band, as its header shows
        for (const Placement& p : items)
            if (p.body == 0 && (p.kind == PlaceKind::PageHeader || p.kind == PlaceKind::Static)) {
                record = p.record;
                break;
            }
        // Background and watermark go first so everything else paints over them.
        drawBackground(page);
        drawWatermark(page, ctx, record);
    }
    // Thin grey outlines mark every label slot of the sheet, filled or not.
    if (outlineLabelCells && bodies.front().labels) { // where each label of the sheet is, used or not
        const LabelLayout& l = *bodies.front().labels;
        for (int row = 0; row < l.rows; ++row)
            for (int column = 0; column < l.columns; ++column)
                page.items.emplace_back(RectItem{contentLeft + column * (toLu(l.width) + toLu(l.columnGap)),
                                                 contentTop + row * (toLu(l.height) + toLu(l.rowGap)),
                                                 toLu(l.width), toLu(l.height), std::nullopt, toLu(0.1),
                                                 0xB0B0B0});
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Placement& p = items[i];
        if (isGrid(p.kind)) {
            std::size_t last = i;
            // A run of consecutive grid items of one body is painted together, so its vertical
            // rules become long segments.
            while (last + 1 < items.size() && isGrid(items[last + 1].kind) && items[last + 1].body == p.body)
                ++last;
            drawGridRun(page, items, i, last);
            i = last;
            continue;
        }
        const Body& b = bodies[p.body];
        switch (p.kind) {
        case PlaceKind::PageHeader:
        case PlaceKind::PageFooter: {
            // Page header and footer come from the document's sections, not the body's flow;
            // p.record carries the main report's current record.
            const Section* s = p.kind == PlaceKind::PageHeader ? pageHeader : pageFooter;
            std::vector<const ControlDef*> controls;
            for (const auto& c : s->controls)
                controls.push_back(&c);
            drawControls(page, b, controls, p.kind == PlaceKind::PageHeader ? pageHeaderFont : pageFooterFont,
                         p.y, p.record, ctx);
            break;
        }
        case PlaceKind::Static: {
            const FlowItem& item = b.items[static_cast<std::size_t>(p.flowItem)];
            // The plan already holds the shrunk height; here only each control's upward shift is
            // needed.
            if (item.shrink) {
                std::vector<Lu> shifts;
                shrinkLines(b, item, p.record, &shifts);
                for (std::size_t k = 0; k < item.controls.size(); ++k) {
                    const ControlDef* c = item.controls[k];
                    // The control's section top is rebased from the region origin y0 to the band's
                    // page y, less its shift.
                    drawControl(page, b, *c, item.font, b.x + toLu(c->left),
                                p.y - item.y0 + toLu(c->top) - shifts[k], p.record, ctx);
                }
            } else {
                drawControls(page, b, item.controls, item.font, p.y - item.y0, p.record, ctx);
            }
            break;
        }
        case PlaceKind::Label: {
            const LabelLayout& l = *b.labels;
            // flowItem is the label's column: each column steps by one label width plus the gap.
            const Lu x = b.x + p.flowItem * (toLu(l.width) + toLu(l.columnGap));
            std::vector<Lu> shifts;
            // Without shrinking, shifts stays empty and every control keeps its place.
            if (b.label.shrink) shrinkLines(b, b.label, p.record, &shifts);
            for (std::size_t k = 0; k < b.label.controls.size(); ++k) {
                const ControlDef* c = b.label.controls[k];
                drawControl(page, b, *c, b.label.font, x + toLu(c->left),
                            p.y + toLu(c->top) - (shifts.empty() ? 0 : shifts[k]), p.record, ctx);
            }
            break;
        }
        case PlaceKind::GroupHeader:
        case PlaceKind::GroupFooter: {
            const GroupLevel& level = b.groups[static_cast<std::size_t>(p.flowItem)];
            const FlowItem& item = p.kind == PlaceKind::GroupHeader ? level.header : level.footer;
            // In group headers and footers, aggregates read the group's running totals: snapshot
            // names its GroupRun, flowItem its level.
            PageContext inGroup = ctx; // aggregates there are the group's
            inGroup.groupRun = p.snapshot;
            inGroup.groupLevel = p.flowItem;
            drawControls(page, b, item.controls, item.font, p.y, p.record, inGroup);
            break;
        }
        default:
            break;
        }
    }
    return page;
}

} // namespace vx::report
