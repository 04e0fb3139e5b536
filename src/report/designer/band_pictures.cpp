#include "report/designer/band_pictures.h"
#include "report/designer/design_edits.h"
#include "report/designer/field_palette.h"

#include "platform/translation.h"
#include "report/layout/layout.h"
#include "report/layout/report_data.h"

#include <algorithm>
#include <set>

namespace vx::report {

namespace {

// "[#name#]" shows as "[name]": the reference is what the author wrote, not what it prints.
std::string showReferences(std::string text) {
    for (auto [from, to] : {std::pair{"[#", "["}, std::pair{"#]", "]"}})
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += 1)
            text.replace(at, 2, to);
    return text;
}

// A dashed frame with a caption, for what has nothing to show yet.
void addPlaceholder(std::vector<ControlDef>& out, const ControlDef& c, const std::string& caption) {
    ControlDef frame = c;
    frame.type = ControlType::Rect;
    frame.fill.reset();
    frame.lineStyle = LineStyle::Dash;
    frame.color = 0x808080;
    out.push_back(frame);
    ControlDef label = c;
    label.type = ControlType::Text;
    label.text = caption;
    label.fill.reset();
    label.border = {};
    label.color = 0x808080;
    label.align = HAlign::Center;
    label.valign = VAlign::Middle;
    out.push_back(label);
}

std::vector<ControlDef> designControls(const std::vector<ControlDef>& controls) {
    std::vector<ControlDef> out;
    for (const ControlDef& c : controls) {
        if (c.type == ControlType::SubReport) {
            addPlaceholder(out, c,
                           platform::withArgs(
                               platform::translate("vx::report::BandPictures", "Sub-report %1"), {c.name}));
            continue;
        }
        if (c.type == ControlType::Image && c.png.empty()) {
            addPlaceholder(out, c, platform::translate("vx::report::BandPictures", "Image"));
            continue;
        }
        ControlDef shown = c;
        // Drawn as designed: a rule worked out on the design's empty record would hide or recolour
        // it (a line hidden "when empty" could not be seen or clicked); the preview shows the rules.
        shown.rules.clear();
        if (c.type == ControlType::Barcode) {
            if (c.text.find("[#") != std::string::npos)
                shown.text = c.symbology == Symbology::EAN13 ? "690123456789" : "1234567890";
        } else if (auto text = designText(c);
                   text && (c.type == ControlType::Text || c.type == ControlType::Field ||
                            c.type == ControlType::Parameter)) {
            if (c.type != ControlType::Text) shown.wordWrap = false; // a "[field]" stands for one value
            shown.type = ControlType::Text;
            shown.text = *text;
            shown.expression.clear();
        }
        out.push_back(std::move(shown));
    }
    return out;
}

// The design's page with nothing above or below the content: one band per layout.
ReportDefinition bandDefinition(const ReportDefinition& def) {
    ReportDefinition band;
    band.title = def.title;
    band.font = def.font;
    band.parameters = def.parameters;
    band.page = def.page;
    band.page.margins.top = band.page.margins.bottom = 0;
    band.page.continuous = true;
    return band;
}

void layOut(BandPicture& picture, ReportDefinition band, std::shared_ptr<RecordTable> records,
            const std::shared_ptr<const TextMeasurer>& measurer) {
    auto data = std::make_shared<ReportData>();
    data->def = std::make_shared<const ReportDefinition>(std::move(band));
    data->records = std::move(records);
    LayoutOptions options;
    options.printDate = platform::DateTime{};
    options.firstCopyOnly = true; // the canvas shows the first copy's caption
    LayoutJob job(data, measurer, options);
    job.runToEnd();
    picture.document = job.document();
    picture.page = picture.document->page(0);
}

} // namespace

std::vector<DesignCutOff> designCutOffs(const ReportDefinition& def,
                                        const std::shared_ptr<const TextMeasurer>& measurer) {
    auto data = std::make_shared<ReportData>();
    data->def = std::make_shared<const ReportDefinition>(def);
    data->records = std::make_shared<RecordTable>();
    LayoutOptions options;
    options.printDate = platform::DateTime{};
    std::vector<DesignCutOff> out;
    std::shared_ptr<const Document> document;
    try {
        // Starting a layout finds them; no page is laid out.
        document = LayoutJob(data, measurer, options).document();
    } catch (const std::exception&) {
        return out; // a design that cannot be laid out says so when it is previewed or printed
    }
    for (const CutOff& found : document->cutOffs()) {
        DesignCutOff cut;
        cut.kind = found.kind;
        cut.overflowMm = found.overflowMm;
        cut.inSubReport = found.report != data->def.get();
        if (found.control) cut.name = found.control->name;
        if (found.control && !cut.inSubReport)
            for (SectionKind kind : sectionKindsOf(*data->def))
                if (const auto& section = sectionSlot(*data->def, kind))
                    for (std::size_t i = 0; i < section->controls.size(); ++i)
                        if (&section->controls[i] == found.control) cut.control = {kind, static_cast<int>(i)};
        out.push_back(std::move(cut));
    }
    return out;
}

std::optional<std::string> designText(const ControlDef& c) {
    // An expression shows itself: worked out on the design's empty record it would show a fragment
    // ("/" of "format(price) & '/' & unit") that tells the designer nothing.
    if (!c.expression.empty() && (c.type == ControlType::Text || c.type == ControlType::Field))
        return "[=" + c.expression + "]";
    switch (c.type) {
    case ControlType::Text:
        return showReferences(c.text);
    case ControlType::Field:
        if (c.aggregate != Aggregate::None)
            return "[" + std::string(nameOf(c.aggregate)) + "(" + c.field + ")]";
        return "[" + c.field + "]";
    case ControlType::Parameter:
        return "[" + c.parameter + "]";
    case ControlType::Barcode:
        return showReferences(c.text);
    case ControlType::PageNumber:
        return "[" + platform::translate("vx::report::BandPictures", "Page number") + "]";
    case ControlType::PageCount:
        return "[" + platform::translate("vx::report::BandPictures", "Page count") + "]";
    case ControlType::PrintDate:
        return "[" + platform::translate("vx::report::BandPictures", "Print date") + "]";
    default:
        return std::nullopt;
    }
}

FlowedSection flowedTops(const Section& section) {
    const SectionFlow flow = sectionFlow(section);
    FlowedSection out;
    out.topsMm.reserve(section.controls.size());
    for (const ControlDef& c : section.controls)
        out.topsMm.push_back(c.top); // a sub-report without a design of its own prints nothing
    auto indexOf = [&](const ControlDef* c) { return static_cast<std::size_t>(c - section.controls.data()); };
    Lu top = 0; // where the region or sub-report being placed prints
    for (std::size_t i = 0; i < flow.regions.size(); ++i) {
        const SectionFlow::Region& region = flow.regions[i];
        for (const ControlDef* c : region.controls)
            out.topsMm[indexOf(c)] = toMm(top + toLu(c->top) - region.y0);
        if (i + 1 == flow.regions.size()) {
            out.heightMm = section.height + toMm(top - region.y0);
            break;
        }
        top += region.height;
        const ControlDef* sub = flow.subReports[i];
        out.topsMm[indexOf(sub)] = toMm(top);
        top += toLu(sub->height);
    }
    return out;
}

BandPicture pictureOfSection(const ReportDefinition& def, SectionKind kind,
                             const std::shared_ptr<const TextMeasurer>& measurer) {
    const auto& slot = sectionSlot(def, kind);
    if (!slot) return {};
    ReportDefinition band = bandDefinition(def);
    const FlowedSection flowed = flowedTops(*slot);
    Section section = *slot;
    section.visible = true;
    for (std::size_t i = 0; i < section.controls.size(); ++i)
        section.controls[i].top = flowed.topsMm[i];
    section.controls = designControls(section.controls);
    // Placed as a report header, where nothing else decides its place.
    band.reportHeader = std::move(section);
    BandPicture picture;
    layOut(picture, std::move(band), std::make_shared<RecordTable>(), measurer);
    picture.heightMm = flowed.heightMm;
    picture.controlTopsMm = flowed.topsMm;
    return picture;
}

double heightOfSection(const ReportDefinition& def, SectionKind kind) {
    const auto& slot = sectionSlot(def, kind);
    return slot ? flowedTops(*slot).heightMm : 0;
}

GridPicture pictureOfGrid(const ReportDefinition& def, const std::shared_ptr<const TextMeasurer>& measurer,
                          double captionMm) {
    GridPicture picture;
    if (!def.detailGrid) return picture;
    ReportDefinition band = bandDefinition(def);
    DetailGridDef grid = *def.detailGrid;
    // Each group's sections are blank strips here, shown by the canvas as bands of their own, and
    // its total row prints as it will; one record makes one group of each, on one page.
    for (std::size_t l = 0; l < grid.groups.size(); ++l) {
        GroupDef& group = grid.groups[l];
        group.newPage = group.restartPageNumbers = false;
        for (const bool footer : {false, true}) {
            Section strip;
            strip.height = captionMm + heightOfSection(def, groupSection(static_cast<int>(l), footer));
            (footer ? group.footer : group.header) = std::move(strip);
        }
    }
    auto records = std::make_shared<RecordTable>();
    records->rows = 1;
    for (const FieldDef& f : grid.recordset.fields)
        records->columns.push_back({platform::Variant("[" + f.name + "]")});
    for (Column& column : grid.columns) {
        column.content.format.clear();
        column.content.canGrow = false; // the design shows rows at their least height
        // "[field]" stands for a value: on one line, shrunk or cut as a long unwrapped value prints.
        column.content.wordWrap = false;
    }
    grid.fillEmptyRows = false;
    band.detailGrid = std::move(grid);
    layOut(picture, std::move(band), std::move(records), measurer);

    const DetailGridDef& g = *def.detailGrid;
    double x = def.page.margins.left + g.left;
    picture.columnEdgesMm.push_back(x);
    for (const Column& column : g.columns)
        picture.columnEdgesMm.push_back(x += column.width);
    for (const Document::GroupPlace& place : picture.document->groupPlaces()) {
        if (place.totalRow) continue;
        picture.strips.push_back(
            {groupSection(place.level, place.closing), toMm(place.y), toMm(place.height)});
        if (!place.closing)
            picture.titleTopMm = toMm(place.y + place.height); // the titles follow the headers
    }
    // Row edges: the rules the grid drew across its whole width.
    const Lu x1 = toLu(picture.columnEdgesMm.front()), x2 = toLu(picture.columnEdgesMm.back());
    std::set<Lu> edges;
    for (const PageItem& item : picture.page.items)
        if (const auto* line = std::get_if<LineItem>(&item);
            line && line->y1 == line->y2 && line->x1 == x1 && line->x2 == x2)
            edges.insert(line->y1);
    for (Lu y : edges)
        picture.rowEdgesMm.push_back(toMm(y));
    const auto titleBottom = edges.upper_bound(toLu(picture.titleTopMm) + 1);
    if (picture.rowEdgesMm.size() < 3 || titleBottom == edges.end()) { // no rules drawn: the heights as set
        const double top = picture.titleTopMm;
        picture.rowEdgesMm = {top, top + g.titleHeight};
        const int rows = std::max(1, g.groups.empty() ? g.rowsPerPage : 0); // fixed rows: all shown
        for (int i = 0; i < rows; ++i)
            picture.rowEdgesMm.push_back(picture.rowEdgesMm.back() + g.rowHeight);
        const int totals = g.hasTotals() ? int(g.pageTotals) + int(g.reportTotals) : 0;
        for (int i = 0; i < totals; ++i)
            picture.rowEdgesMm.push_back(picture.rowEdgesMm.back() + g.rowHeight);
        picture.titleBottomMm = top + g.titleHeight;
    } else {
        picture.titleBottomMm = toMm(*titleBottom);
    }
    picture.heightMm = std::max(picture.rowEdgesMm.back(), toMm(picture.document->pageHeight(0)));
    return picture;
}

} // namespace vx::report

#include "report/report.h"

namespace vx::report {

void fillSampleRecords(Report& report, int rows) {
    DetailGrid* grid = report.DetailGrid();
    if (!grid) return;
    Recordset& records = grid->Recordset();
    records.Reserve(rows);
    // Fields image boxes show stay empty: a sample text is no picture (the box then shows its own).
    const ReportDefinition& def = report.Definition();
    std::vector<std::string> pictureFields;
    const std::optional<Section> none;
    for (const auto* section : {&def.pageHeader, &def.reportHeader, &def.reportFooter, &def.pageFooter,
                                def.labels ? &def.labels->label : &none})
        if (*section)
            for (const ControlDef& c : (*section)->controls)
                if (c.type == ControlType::Image && !c.field.empty()) pictureFields.push_back(c.field);
    // An EAN-13 takes digits only, and a label's count field says how many labels a row makes: the
    // sample rows give such fields a valid code and one label each, not "barcode 1" and the row number.
    std::vector<std::string> eanFields, countFields;
    for (SectionKind kind : sectionKindsOf(def))
        if (const auto& section = sectionSlot(def, kind))
            for (const ControlDef& c : section->controls)
                if (c.type == ControlType::Barcode && c.symbology == Symbology::EAN13)
                    for (std::string& name : referencedFieldNames(def, c.text))
                        eanFields.push_back(std::move(name));
    if (def.labels && !def.labels->countField.empty()) countFields.push_back(def.labels->countField);
    auto named = [](const std::vector<std::string>& names, const Field& field) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return equalsIgnoreCase(name, field.Name()) || equalsIgnoreCase(name, field.DBFieldName());
        });
    };
    auto showsPicture = [&](const Field& field) { return named(pictureFields, field); };
    const platform::Date start{platform::daysFromCivil(2026, 1, 1)};
    for (int row = 1; row <= rows; ++row) {
        records.Append();
        for (int i = 0; i < records.FieldCount(); ++i) {
            Field* field = records.FieldAt(i);
            if (showsPicture(*field)) continue;
            if (named(countFields, *field)) {
                field->SetValue(1);
                continue;
            }
            if (named(eanFields, *field)) { // 12 digits: the code adds its check digit
                field->SetValue("6901234567" + std::string(row % 100 < 10 ? "0" : "") +
                                std::to_string(row % 100));
                continue;
            }
            switch (field->Type()) {
            case DataType::Integer:
                field->SetValue(row);
                break;
            case DataType::Float:
                // A percentage shown as one: 1 % to 20 %, not 1250 %.
                if (field->DisplayFormat().find('%') != std::string::npos)
                    field->SetValue((row - 1) % 20 / 100.0 + 0.01);
                else
                    field->SetValue(row * 12.5);
                break;
            case DataType::Boolean:
                field->SetValue(row % 2 == 0);
                break;
            case DataType::DateTime:
                field->SetValue(platform::toDateTime(platform::Date{start.days + row - 1}));
                break;
            case DataType::Text:
                field->SetValue(field->Name() + " " + std::to_string(row));
                break;
            }
        }
        records.Post();
    }
}

} // namespace vx::report
