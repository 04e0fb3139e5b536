#include "report/designer/design_properties.h"

#include "report/designer/band_pictures.h"

#include <QColor>
#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <span>

namespace vx::report {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A caption or choice of the property schema (English, a literal there) as the user reads it.
QString shown(std::string_view caption) {
    if (caption.empty()) return {};
    return QCoreApplication::translate("vx::report::PropertyEditor", std::string(caption).c_str());
}

// The designer's labels made outside its widgets.
QString label(const char* text) {
    return QCoreApplication::translate("vx::report::Designer", text);
}

// One row of the property editor for an object of type T. The tables of rows are made once, so
// they keep the schema's English captions; the desc's caption and choices' captions are filled in
// the current language when the row is handed out (shownDesc).
template <typename T> struct Row {
    PropertyDesc desc;
    std::function<QVariant(const T&)> get;
    std::function<void(T&, const QVariant&)> set;
    std::function<bool(const T&)> applies;
    std::string_view group = {}, caption = {}; // "Title", "Font size": "Title: Font size"
    std::span<const Choice> choices = {};
};

template <typename T> PropertyDesc shownDesc(const Row<T>& row) {
    PropertyDesc d = row.desc;
    d.caption = row.group.empty() ? shown(row.caption)
                                  : QCoreApplication::translate("vx::report::PropertyEditor", "%1: %2",
                                                                "a group's caption, then its member's")
                                        .arg(shown(row.group), shown(row.caption));
    d.choiceCaptions.clear();
    for (const Choice& c : row.choices)
        d.choiceCaptions << shown(c.caption);
    return d;
}

// The editor's value of a property's value. An unset optional one shows as empty, no size (0) or,
// for a style, as what it inherits.
QVariant editorValue(const PropertyInfo& p, const PropertyValue& v, bool inherited) {
    const auto* text = std::get_if<std::string>(&v);
    switch (p.kind) {
    case ValueKind::Number:
        return QVariant(std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0);
    case ValueKind::Bool:
        return QVariant(std::holds_alternative<bool>(v) ? std::get<bool>(v) : inherited);
    case ValueKind::Image:
        return QVariant(text ? QByteArray::fromStdString(*text) : QByteArray());
    default:
        return QVariant(text ? QString::fromStdString(*text) : QString());
    }
}

// The property's value of the editor's: lengths to a hundredth of a millimetre, colours as Qt reads
// them ("red", "#abc"); the editor's empty value unsets an optional property.
PropertyValue propertyValueOf(const PropertyInfo& p, const QVariant& v) {
    switch (p.kind) {
    case ValueKind::Number:
        if (p.optional && v.toDouble() <= 0) return {};
        return roundMm(v.toDouble());
    case ValueKind::Bool:
        // A flag the user sets is kept as set, even where it matches what it inherits; no value
        // (the editor's "inherit") unsets it.
        if (p.optional && !v.isValid()) return {};
        return v.toBool();
    case ValueKind::Color: {
        const QColor c(v.toString());
        if (!c.isValid()) return {};
        return colorName(static_cast<Color>(c.rgb() & 0xFFFFFF));
    }
    case ValueKind::Image:
        return v.toByteArray().toStdString();
    default:
        if (p.optional && v.toString().isEmpty()) return {};
        return v.toString().toStdString();
    }
}

// `inherited`: what an optional flag left unset shows.
template <typename T> Row<T> rowOf(const Property<T>& p, bool inherited = false) {
    PropertyDesc d(q(p.key), {}, p.editor);
    if (p.kind == ValueKind::Number) {
        d.minimum = p.optional ? 0 : p.min; // 0 unsets an optional one
        d.maximum = p.max;
        if (p.whole) d.decimals = 0;
    }
    for (const Choice& c : p.choices)
        d.choices << q(c.name);
    return {std::move(d),
            [&p, inherited](const T& t) { return editorValue(p, p.get(t), inherited); },
            [&p](T& t, const QVariant& v) { p.set(t, propertyValueOf(p, v)); },
            [&p](const T& t) { return p.offeredFor(t); },
            {},
            p.caption,
            p.choices};
}

// The rows of a member object as rows of its owner, offered where `slot` (the member's property) is.
template <typename T, typename P>
std::vector<Row<T>> lift(P T::*member, std::vector<Row<P>> rows, const Property<T>& slot) {
    std::vector<Row<T>> out;
    for (auto& row : rows) {
        Row<T> r{std::move(row.desc), {}, {}, {}, row.group, row.caption, row.choices};
        r.desc.key = q(slot.key) + "." + r.desc.key;
        if (!slot.caption.empty()) r.group = slot.caption; // one captioned group deep at most
        r.get = [member, get = std::move(row.get)](const T& t) { return get(t.*member); };
        r.set = [member, set = std::move(row.set)](T& t, const QVariant& v) { set(t.*member, v); };
        r.applies = [member, applies = std::move(row.applies), &slot](const T& t) {
            return slot.offeredFor(t) && applies(t.*member);
        };
        out.push_back(std::move(r));
    }
    return out;
}

// The rows a property of T stands for when it is not one row itself: a part's rows, or a font's
// whose unset bold shows as on.
template <typename T> using Expansion = std::function<std::vector<Row<T>>(const Property<T>& slot)>;
template <typename T> using Expansions = std::vector<std::pair<std::string_view, Expansion<T>>>;

template <typename T> std::vector<Row<T>> rowsOf(const Expansions<T>& expansions = {});

// A font's rows; a style it leaves unset inherits `boldInherited` for bold, else off.
template <typename T> Expansion<T> fontRows(bool boldInherited) {
    return [boldInherited](const Property<T>& slot) {
        std::vector<Row<Font>> rows;
        for (const auto& p : schemaOf<Font>())
            rows.push_back(rowOf(p, boldInherited && p.key == "bold"));
        return lift(slot.font, std::move(rows), slot);
    };
}

template <typename T, typename P> Expansion<T> partRows(P T::*member, Expansions<P> inner = {}) {
    return [member, inner = std::move(inner)](const Property<T>& slot) {
        return lift(member, rowsOf<P>(inner), slot);
    };
}

// T's rows in the editor's order: a row a property; a font or the border a row for each of its own.
template <typename T> std::vector<Row<T>> rowsOf(const Expansions<T>& expansions) {
    std::vector<Row<T>> out;
    auto append = [&](std::vector<Row<T>> rows) {
        for (auto& r : rows)
            out.push_back(std::move(r));
    };
    for (const Property<T>* p : editorOrder(schemaOf<T>())) {
        auto it = std::find_if(expansions.begin(), expansions.end(),
                               [&](const auto& e) { return e.first == p->key; });
        if (it != expansions.end())
            append(it->second(*p));
        else if (p->editor == EditorKind::None || p->kind == ValueKind::Part)
            continue;
        else if (p->kind == ValueKind::Font)
            append(fontRows<T>(false)(*p));
        else if (p->kind == ValueKind::Border)
            append(lift(p->border, rowsOf<Border>(), *p));
        else
            out.push_back(rowOf(*p));
    }
    return out;
}

// The tables of the items' rows, made once.
const std::vector<Row<ControlDef>>& controlTable() {
    static const auto table = rowsOf<ControlDef>();
    return table;
}
const std::vector<Row<Section>>& sectionTable() {
    static const auto table = rowsOf<Section>();
    return table;
}
// A group's header or footer: the section's rows, then the group's own (its key, totals, pages).
std::vector<Row<GroupDef>> groupSectionRows(std::optional<Section> GroupDef::*slot) {
    std::vector<Row<GroupDef>> out;
    for (const auto& row : sectionTable()) {
        Row<GroupDef> r{row.desc, {}, {}, {}, row.group, row.caption, row.choices};
        r.get = [slot, get = row.get](const GroupDef& g) { return g.*slot ? get(*(g.*slot)) : QVariant(); };
        r.set = [slot, set = row.set](GroupDef& g, const QVariant& v) {
            if (g.*slot) set(*(g.*slot), v);
        };
        r.applies = [slot, applies = row.applies](const GroupDef& g) {
            return g.*slot && applies(*(g.*slot));
        };
        out.push_back(std::move(r));
    }
    for (auto& row : rowsOf<GroupDef>())
        out.push_back(std::move(row));
    return out;
}
const std::vector<Row<GroupDef>>& groupTable(bool footer) {
    static const auto header = groupSectionRows(&GroupDef::header);
    static const auto footerRows = groupSectionRows(&GroupDef::footer);
    return footer ? footerRows : header;
}
const std::vector<Row<Column>>& columnTable() {
    static const auto table = rowsOf<Column>({{"title", partRows(&Column::title)},
                                              {"content", partRows(&Column::content)},
                                              {"total", partRows(&Column::total)}});
    return table;
}
const std::vector<Row<FieldDef>>& fieldTable() {
    static const auto table = rowsOf<FieldDef>();
    return table;
}
const std::vector<Row<DetailGridDef>>& gridTable() {
    // Titles are bold unless their font says otherwise.
    static const auto table = rowsOf<DetailGridDef>({{"titlefont", fontRows<DetailGridDef>(true)}});
    return table;
}
// The rows of an optional member object as rows of its owner, offered while it is there; keys
// and captions as `slot`'s own rows would have them.
template <typename T, typename P>
std::vector<Row<T>> optionalRows(std::optional<P> T::*member, const std::vector<Row<P>>& rows,
                                 std::string_view key, std::string_view group) {
    std::vector<Row<T>> out;
    for (const auto& row : rows) {
        Row<T> r{row.desc, {}, {}, {}, row.group.empty() ? group : row.group, row.caption, row.choices};
        r.desc.key = q(key) + "." + r.desc.key;
        r.get = [member, get = row.get](const T& t) { return t.*member ? get(*(t.*member)) : QVariant(); };
        r.set = [member, set = row.set](T& t, const QVariant& v) {
            if (t.*member) set(*(t.*member), v);
        };
        r.applies = [member, applies = row.applies](const T& t) {
            return t.*member && applies(*(t.*member));
        };
        out.push_back(std::move(r));
    }
    return out;
}
const std::vector<Row<LabelLayout>>& labelLayoutTable() {
    static const auto table = rowsOf<LabelLayout>();
    return table;
}
// The label of a label sheet: the sheet's rows, then the label section's (its height is the label's).
const std::vector<Row<ReportDefinition>>& labelTable() {
    static const auto table = [] {
        auto out = optionalRows(&ReportDefinition::labels, labelLayoutTable(), "labels", {});
        std::vector<Row<LabelLayout>> section;
        for (const auto& row : optionalRows(&LabelLayout::label, sectionTable(), "label", {}))
            if (row.desc.key != "label.height" && row.desc.key != "label.onFirstPage") section.push_back(row);
        for (auto& row : optionalRows(&ReportDefinition::labels, section, "labels", {}))
            out.push_back(std::move(row));
        return out;
    }();
    return table;
}
const std::vector<Row<ReportDefinition>>& reportTable() {
    static const auto table = [] {
        auto out = rowsOf<ReportDefinition>(
            {{"page", partRows(&ReportDefinition::page,
                               Expansions<PageSetup>{{"margins", partRows(&PageSetup::margins)}})},
             {"watermark", partRows(&ReportDefinition::watermark)},
             {"background", partRows(&ReportDefinition::background)}});
        for (auto& row : optionalRows(&ReportDefinition::labels, labelLayoutTable(), "labels",
                                      QT_TRANSLATE_NOOP("vx::report::PropertyEditor", "Label sheet")))
            out.push_back(std::move(row));
        return out;
    }();
    return table;
}

// Runs `visit` with the item's object and its table.
template <typename Visit> auto withItem(ReportDefinition& def, const DesignItem& item, Visit visit) {
    using Kind = DesignItem::Kind;
    switch (item.kind) {
    case Kind::Report:
        return visit(def, reportTable());
    case Kind::Section:
        if (item.section == SectionKind::Label) {
            if (def.labels) return visit(def, labelTable());
            break;
        }
        if (const auto level = groupLevelOf(item.section)) {
            if (exists(def, item))
                return visit(def.detailGrid->groups[static_cast<std::size_t>(*level)],
                             groupTable(isGroupFooter(item.section)));
            break;
        }
        if (auto& s = sectionSlot(def, item.section)) return visit(*s, sectionTable());
        break;
    case Kind::Control:
        if (ControlDef* c = findControl(def, item.controlRef())) return visit(*c, controlTable());
        break;
    case Kind::Grid:
        if (def.detailGrid) return visit(*def.detailGrid, gridTable());
        break;
    case Kind::Column:
        if (exists(def, item))
            return visit(def.detailGrid->columns[static_cast<std::size_t>(item.index)], columnTable());
        break;
    case Kind::Field:
        if (exists(def, item))
            return visit(def.detailGrid->recordset.fields[static_cast<std::size_t>(item.index)],
                         fieldTable());
        break;
    }
    return decltype(visit(def, reportTable()))();
}

} // namespace

std::vector<PropertyDesc> propertiesOf(const ReportDefinition& def, const DesignItem& item) {
    return withItem(const_cast<ReportDefinition&>(def), item, [](auto& object, const auto& table) {
        std::vector<PropertyDesc> out;
        for (const auto& p : table)
            if (p.applies(object)) out.push_back(shownDesc(p));
        return out;
    });
}

std::vector<PropertyDesc> commonProperties(const ReportDefinition& def,
                                           const std::vector<DesignItem>& items) {
    if (items.empty()) return {};
    std::vector<PropertyDesc> common = propertiesOf(def, items.front());
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (items[i].kind != items.front().kind) return {};
        auto theirs = propertiesOf(def, items[i]);
        std::erase_if(common, [&](const PropertyDesc& d) {
            return std::none_of(theirs.begin(), theirs.end(),
                                [&](const PropertyDesc& t) { return t.key == d.key; });
        });
    }
    return common;
}

QVariant propertyValue(const ReportDefinition& def, const DesignItem& item, const QString& key) {
    return withItem(const_cast<ReportDefinition&>(def), item, [&](auto& object, const auto& table) {
        for (const auto& p : table)
            if (p.desc.key == key) return p.get(object);
        return QVariant();
    });
}

std::vector<FormatRule>* rulesOf(ReportDefinition& def, const DesignItem& item) {
    if (item.kind == DesignItem::Kind::Control)
        if (ControlDef* c = findControl(def, item.controlRef())) return &c->rules;
    if (item.kind == DesignItem::Kind::Column && exists(def, item))
        return &def.detailGrid->columns[static_cast<std::size_t>(item.index)].content.rules;
    return nullptr;
}

void setPropertyValue(ReportDefinition& def, const DesignItem& item, const QString& key,
                      const QVariant& value) {
    withItem(def, item, [&](auto& object, const auto& table) {
        for (const auto& p : table)
            if (p.desc.key == key && p.applies(object)) p.set(object, value);
        return 0;
    });
    // A column's total is set in one place: the grid's total row comes and goes with its columns'.
    if (item.kind == DesignItem::Kind::Column && key == QLatin1String("total.aggregate") && def.detailGrid)
        def.detailGrid->reportTotals = def.detailGrid->hasTotals();
}

namespace {

// The font an item's font property (by the property's key before the member) is, and the font it
// is laid over, as the layout chains them.
struct FontSlot {
    const Font* own = nullptr;
    Font base;
};

std::optional<FontSlot> fontSlot(const ReportDefinition& def, const DesignItem& item, const QString& slot) {
    using Kind = DesignItem::Kind;
    switch (item.kind) {
    case Kind::Report:
        if (slot == "font") return FontSlot{&def.font, Font{}};
        break;
    case Kind::Section:
        if (const auto& s = sectionSlot(def, item.section); s && slot == "font")
            return FontSlot{&s->font, def.font};
        break;
    case Kind::Control:
        if (const ControlDef* c = findControl(def, item.controlRef()); c && slot == "font")
            return FontSlot{&c->font, sectionSlot(def, item.section)->font.over(def.font)};
        break;
    case Kind::Grid: {
        if (!def.detailGrid) break;
        const DetailGridDef& g = *def.detailGrid;
        Font titleBase = g.font.over(def.font);
        titleBase.bold = true; // titles are bold unless their font says otherwise
        if (slot == "font") return FontSlot{&g.font, def.font};
        if (slot == "titlefont") return FontSlot{&g.titleFont, titleBase};
        break;
    }
    case Kind::Column: // the editor offers no font of a column or a field
    case Kind::Field:
        break;
    }
    return std::nullopt;
}

} // namespace

bool isFontMember(const QString& key) {
    const qsizetype dot = key.lastIndexOf('.');
    return dot > 0 && key.left(dot).endsWith("font", Qt::CaseInsensitive);
}

std::optional<QVariant> inheritedValue(const ReportDefinition& def, const DesignItem& item,
                                       const QString& key) {
    const qsizetype dot = key.lastIndexOf('.');
    if (dot <= 0) return std::nullopt;
    const auto slot = fontSlot(def, item, key.left(dot));
    if (!slot) return std::nullopt;
    const QString member = key.mid(dot + 1);
    const Font& own = *slot->own;
    const Font& base = slot->base;
    if (member == "family" && !own.family) return QVariant(q(base.family.value_or("")));
    if (member == "size" && !own.size) return QVariant(base.size.value_or(9.0));
    if (member == "bold" && !own.bold) return QVariant(base.bold.value_or(false));
    if (member == "italic" && !own.italic) return QVariant(base.italic.value_or(false));
    if (member == "underline" && !own.underline) return QVariant(base.underline.value_or(false));
    return std::nullopt;
}

QString captionOf(ControlType type) {
    for (const Choice& c : choicesOf<ControlType>())
        if (c.name == nameOf(type)) return shown(c.caption);
    return {};
}

QString captionOf(SectionKind kind) {
    static const char* const captions[] = {QT_TRANSLATE_NOOP("vx::report::Designer", "Report header"),
                                           QT_TRANSLATE_NOOP("vx::report::Designer", "Page header"),
                                           QT_TRANSLATE_NOOP("vx::report::Designer", "Page footer"),
                                           QT_TRANSLATE_NOOP("vx::report::Designer", "Report footer")};
    if (kind == SectionKind::Label) return label(QT_TRANSLATE_NOOP("vx::report::Designer", "Label"));
    if (const auto level = groupLevelOf(kind))
        return (isGroupFooter(kind) ? QCoreApplication::translate("vx::report::Designer", "Group footer %1")
                                    : QCoreApplication::translate("vx::report::Designer", "Group header %1"))
            .arg(*level + 1);
    return label(captions[static_cast<int>(kind)]);
}

QString itemLabel(const ReportDefinition& def, const DesignItem& item) {
    using Kind = DesignItem::Kind;
    switch (item.kind) {
    case Kind::Report:
        return def.title.empty()
                   ? label(QT_TRANSLATE_NOOP("vx::report::Designer", "Report"))
                   : QCoreApplication::translate("vx::report::Designer", "Report “%1”").arg(q(def.title));
    case Kind::Section:
        return captionOf(item.section);
    case Kind::Grid:
        return QCoreApplication::translate("vx::report::Designer", "Detail grid");
    case Kind::Column:
        if (exists(def, item)) {
            const Column& c = def.detailGrid->columns[static_cast<std::size_t>(item.index)];
            return QCoreApplication::translate("vx::report::Designer", "Column %1 “%2”")
                .arg(item.index + 1)
                .arg(q(c.title.text.empty() ? c.content.field : c.title.text));
        }
        break;
    case Kind::Field:
        if (exists(def, item))
            return QCoreApplication::translate("vx::report::Designer", "Field “%1”")
                .arg(q(def.detailGrid->recordset.fields[static_cast<std::size_t>(item.index)].name));
        break;
    case Kind::Control:
        if (const ControlDef* c = findControl(def, item.controlRef())) {
            QString text = captionOf(c->type);
            if (!c->name.empty()) text += " " + q(c->name);
            if (auto shown = designText(*c); shown && !shown->empty())
                text =
                    QCoreApplication::translate("vx::report::Designer", "%1 “%2”", "an item, then its text")
                        .arg(text, q(*shown).left(24));
            return text;
        }
        break;
    }
    return {};
}

} // namespace vx::report
