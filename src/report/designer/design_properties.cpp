#include "report/designer/design_properties.h"

#include "report/designer/band_pictures.h"

#include <QColor>

#include <functional>

namespace vx::report {

namespace {

template <typename T> struct Property {
    PropertyDesc desc;
    std::function<QVariant(const T&)> get;
    std::function<void(T&, const QVariant&)> set;
    std::function<bool(const T&)> applies = [](const T&) { return true; };
};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s(const QVariant& v) {
    return v.toString().toStdString();
}
QString colorText(Color c) {
    return QColor::fromRgb(c).name(QColor::HexRgb).toUpper();
}
std::optional<Color> colorFrom(const QVariant& v) {
    QColor c(v.toString());
    if (!c.isValid()) return std::nullopt;
    return static_cast<Color>(c.rgb() & 0xFFFFFF);
}

// --- one-line makers for the common shapes of a property ---

template <typename T>
Property<T> number(QString key, QString caption, double T::*member, double min = 0, double max = 10000) {
    return {{std::move(key), std::move(caption), EditorKind::Number, min, max},
            [member](const T& t) { return QVariant(t.*member); },
            [member](T& t, const QVariant& v) { t.*member = roundMm(v.toDouble()); }};
}
template <typename T>
Property<T> text(QString key, QString caption, std::string T::*member, EditorKind editor = EditorKind::Text) {
    return {{std::move(key), std::move(caption), editor},
            [member](const T& t) { return QVariant(q(t.*member)); },
            [member](T& t, const QVariant& v) { t.*member = s(v); }};
}
template <typename T> Property<T> flag(QString key, QString caption, bool T::*member) {
    return {{std::move(key), std::move(caption), EditorKind::Bool},
            [member](const T& t) { return QVariant(t.*member); },
            [member](T& t, const QVariant& v) { t.*member = v.toBool(); }};
}
template <typename E>
PropertyDesc choiceDesc(QString key, QString caption, std::initializer_list<E> values, QStringList captions) {
    PropertyDesc d{std::move(key), std::move(caption), EditorKind::Choice};
    for (E e : values)
        d.choices << q(std::string(nameOf(e)));
    d.choiceCaptions = std::move(captions);
    return d;
}
template <typename T, typename E>
Property<T> choice(QString key, QString caption, E T::*member, std::initializer_list<E> values,
                   QStringList captions) {
    return {choiceDesc(std::move(key), std::move(caption), values, std::move(captions)),
            [member](const T& t) { return QVariant(q(std::string(nameOf(t.*member)))); },
            [member](T& t, const QVariant& v) {
                if (auto e = parseName<E>(s(v))) t.*member = *e;
            }};
}
// A font member of T: family, size (0 unsets) and the styles. `styleDefault` is what an unset style
// inherits, so switching it back writes nothing.
template <typename T>
std::vector<Property<T>> fontOf(QString prefix, QString captionPrefix, Font T::*font,
                                bool boldDefault = false) {
    std::vector<Property<T>> out;
    out.push_back({{prefix + "font.family", captionPrefix + "字体", EditorKind::Text},
                   [font](const T& t) { return QVariant(q((t.*font).family.value_or(""))); },
                   [font](T& t, const QVariant& v) {
                       if (v.toString().isEmpty())
                           (t.*font).family.reset();
                       else
                           (t.*font).family = s(v);
                   }});
    out.push_back({{prefix + "font.size", captionPrefix + "字号", EditorKind::Number, 0, 200},
                   [font](const T& t) { return QVariant((t.*font).size.value_or(0)); },
                   [font](T& t, const QVariant& v) {
                       if (v.toDouble() <= 0)
                           (t.*font).size.reset();
                       else
                           (t.*font).size = roundMm(v.toDouble());
                   }});
    auto style = [&](const char* key, QString caption, std::optional<bool> Font::*member, bool inherited) {
        out.push_back({{prefix + key, captionPrefix + caption, EditorKind::Bool},
                       [font, member, inherited](const T& t) {
                           return QVariant(((t.*font).*member).value_or(inherited));
                       },
                       [font, member, inherited](T& t, const QVariant& v) {
                           if (v.toBool() == inherited)
                               ((t.*font).*member).reset();
                           else
                               (t.*font).*member = v.toBool();
                       }});
    };
    style("font.bold", "粗体", &Font::bold, boldDefault);
    style("font.italic", "斜体", &Font::italic, false);
    style("font.underline", "下划线", &Font::underline, false);
    return out;
}
template <typename T> Property<T> optColor(QString key, QString caption, std::optional<Color> T::*member) {
    return {{std::move(key), std::move(caption), EditorKind::OptColor},
            [member](const T& t) { return QVariant(t.*member ? colorText(*(t.*member)) : QString()); },
            [member](T& t, const QVariant& v) { t.*member = colorFrom(v); }};
}

// A property of a member struct (a column's title, a control's border) as a property of the whole:
// "title." + "text" edits column.title.text.
template <typename T, typename P> Property<T> partOf(P T::*part, QString prefix, Property<P> inner) {
    Property<T> out{std::move(inner.desc), {}, {}};
    out.desc.key = prefix + out.desc.key;
    out.get = [part, get = std::move(inner.get)](const T& t) { return get(t.*part); };
    out.set = [part, set = std::move(inner.set)](T& t, const QVariant& v) { set(t.*part, v); };
    out.applies = [part, applies = std::move(inner.applies)](const T& t) { return applies(t.*part); };
    return out;
}

template <typename T>
std::vector<Property<T>>& operator+=(std::vector<Property<T>>& a, std::vector<Property<T>> b) {
    for (auto& p : b)
        a.push_back(std::move(p));
    return a;
}

bool isTextLike(const ControlDef& c) {
    switch (c.type) {
    case ControlType::Line:
    case ControlType::Rect:
    case ControlType::Image:
    case ControlType::SubReport:
        return false;
    default:
        return true;
    }
}
template <ControlType... Types> bool isOneOf(const ControlDef& c) {
    return ((c.type == Types) || ...);
}

const QStringList kHAlignCaptions{"左", "居中", "右"};
const QStringList kVAlignCaptions{"上", "居中", "下"};
const QStringList kAggregateCaptions{"无", "合计", "计数", "平均", "最小", "最大"};
constexpr std::initializer_list<Aggregate> kAggregates{Aggregate::None, Aggregate::Sum, Aggregate::Count,
                                                       Aggregate::Avg,  Aggregate::Min, Aggregate::Max};

// ---------------------------------------------------------------------------------------------
// The tables. One line a property.

const std::vector<Property<ControlDef>>& controlTable() {
    static const std::vector<Property<ControlDef>> table = [] {
        using C = ControlDef;
        std::vector<Property<C>> t;
        t.push_back(text("name", "名称", &C::name));
        t.push_back(number("left", "左 (mm)", &C::left, -1000));
        t.push_back(number("top", "上 (mm)", &C::top));
        t.push_back(number("width", "宽 (mm)", &C::width));
        t.push_back(number("height", "高 (mm)", &C::height));
        auto textProp = text("text", "文本", &C::text, EditorKind::LongText);
        textProp.applies = isOneOf<ControlType::Text, ControlType::Barcode>;
        t.push_back(textProp);
        auto field = text("field", "字段", &C::field, EditorKind::Field);
        field.applies = isOneOf<ControlType::Field>;
        t.push_back(field);
        auto aggregate = choice("aggregate", "统计", &C::aggregate, kAggregates, kAggregateCaptions);
        aggregate.applies = isOneOf<ControlType::Field>;
        t.push_back(aggregate);
        auto parameter = text("parameter", "参数", &C::parameter, EditorKind::Parameter);
        parameter.applies = isOneOf<ControlType::Parameter>;
        t.push_back(parameter);
        auto format = text("format", "格式", &C::format, EditorKind::Format);
        format.applies = isOneOf<ControlType::Field, ControlType::Parameter, ControlType::PageNumber,
                                 ControlType::PageCount, ControlType::PrintDate>;
        t.push_back(format);
        auto fonts = fontOf<C>("", "", &C::font);
        for (auto& f : fonts)
            f.applies = [](const C& c) { return isTextLike(c); };
        t += std::move(fonts);
        t.push_back({{"color", "颜色", EditorKind::Color},
                     [](const C& c) { return QVariant(colorText(c.color)); },
                     [](C& c, const QVariant& v) { c.color = colorFrom(v).value_or(c.color); }});
        t.push_back(optColor("fill", "填充", &C::fill));
        auto align = choice("align", "水平对齐", &C::align, {HAlign::Left, HAlign::Center, HAlign::Right},
                            kHAlignCaptions);
        align.applies = isTextLike;
        t.push_back(align);
        auto valign = choice("valign", "垂直对齐", &C::valign, {VAlign::Top, VAlign::Middle, VAlign::Bottom},
                             kVAlignCaptions);
        valign.applies = isTextLike;
        t.push_back(valign);
        auto wrap = flag("wordWrap", "自动换行", &C::wordWrap);
        wrap.applies = isTextLike;
        t.push_back(wrap);
        auto side = [&](const char* key, QString caption, bool Border::*member) {
            auto p = partOf(&C::border, "border.", flag(key, caption, member));
            p.applies = [](const C& c) { return !isOneOf<ControlType::Line, ControlType::Rect>(c); };
            t.push_back(std::move(p));
        };
        side("border.left", "左边框", &Border::left);
        side("border.top", "上边框", &Border::top);
        side("border.right", "右边框", &Border::right);
        side("border.bottom", "下边框", &Border::bottom);
        t.push_back(number("lineWidth", "线宽 (mm)", &C::lineWidth, 0, 10));
        t.push_back(choice("lineStyle", "线型", &C::lineStyle,
                           {LineStyle::Solid, LineStyle::Dash, LineStyle::Dot}, {"实线", "虚线", "点线"}));
        auto symbology = choice("symbology", "条码类型", &C::symbology,
                                {Symbology::Code128, Symbology::EAN13, Symbology::QR},
                                {"Code 128", "EAN-13", "二维码 (QR)"});
        symbology.applies = isOneOf<ControlType::Barcode>;
        t.push_back(symbology);
        auto showText = flag("showText", "显示条码文字", &C::showText);
        showText.applies = isOneOf<ControlType::Barcode>;
        t.push_back(showText);
        auto png = Property<C>{{"png", "图片", EditorKind::Image},
                               [](const C& c) { return QVariant(QByteArray::fromStdString(c.png.str())); },
                               [](C& c, const QVariant& v) { c.png = v.toByteArray().toStdString(); },
                               isOneOf<ControlType::Image>};
        t.push_back(png);
        auto fit = choice("fit", "图片适应", &C::fit, {ImageFit::Stretch, ImageFit::Zoom, ImageFit::Center},
                          {"拉伸", "等比缩放", "居中"});
        fit.applies = isOneOf<ControlType::Image>;
        t.push_back(fit);
        return t;
    }();
    return table;
}

const std::vector<Property<Section>>& sectionTable() {
    static const std::vector<Property<Section>> table = [] {
        std::vector<Property<Section>> t;
        t.push_back(number("height", "高 (mm)", &Section::height));
        t.push_back(flag("visible", "显示", &Section::visible));
        t.push_back(flag("onFirstPage", "首页显示 (页眉)", &Section::onFirstPage));
        t += fontOf<Section>("", "", &Section::font);
        return t;
    }();
    return table;
}

const std::vector<Property<Column>>& columnTable() {
    static const std::vector<Property<Column>> table = [] {
        using Col = Column;
        std::vector<Property<Col>> t;
        t.push_back(text("name", "名称", &Col::name));
        t.push_back(number("width", "宽 (mm)", &Col::width, kMinColumnWidthMm));
        t.push_back(partOf(&Col::title, "title.", text("text", "标题", &TitleCell::text)));
        t.push_back(partOf(&Col::title, "title.",
                           choice("align", "标题对齐", &TitleCell::align,
                                  {HAlign::Left, HAlign::Center, HAlign::Right}, kHAlignCaptions)));
        t.push_back(partOf(&Col::content, "content.",
                           text("field", "内容字段", &ContentCell::field, EditorKind::Field)));
        t.push_back(partOf(&Col::content, "content.",
                           text("format", "内容格式", &ContentCell::format, EditorKind::Format)));
        // Unset means "numbers right, the rest left", so an empty choice stays possible.
        t.push_back({choiceDesc("content.align", "内容对齐", {HAlign::Left, HAlign::Center, HAlign::Right},
                                kHAlignCaptions),
                     [](const Col& c) {
                         return c.content.align ? QVariant(q(std::string(nameOf(*c.content.align))))
                                                : QVariant(QString());
                     },
                     [](Col& c, const QVariant& v) { c.content.align = parseName<HAlign>(s(v)); }});
        t.push_back(partOf(&Col::content, "content.", flag("wordWrap", "自动换行", &ContentCell::wordWrap)));
        t.push_back(
            partOf(&Col::content, "content.", flag("canGrow", "行高自动增长", &ContentCell::canGrow)));
        t.push_back(
            partOf(&Col::total, "total.",
                   choice("aggregate", "合计", &TotalCell::aggregate, kAggregates, kAggregateCaptions)));
        t.push_back(partOf(&Col::total, "total.",
                           text("format", "合计格式", &TotalCell::format, EditorKind::Format)));
        return t;
    }();
    return table;
}

const std::vector<Property<DetailGridDef>>& gridTable() {
    static const std::vector<Property<DetailGridDef>> table = [] {
        using G = DetailGridDef;
        std::vector<Property<G>> t;
        t.push_back(number("left", "左 (mm)", &G::left));
        t.push_back(number("titleHeight", "标题行高 (mm)", &G::titleHeight));
        t.push_back(number("rowHeight", "内容行高 (mm)", &G::rowHeight));
        t.push_back(number("padding", "单元格边距 (mm)", &G::padding, 0, 20));
        t.push_back(number("lineWidth", "内框线宽 (mm)", &G::lineWidth, 0, 5));
        t.push_back(number("outerLineWidth", "外框线宽 (mm)", &G::outerLineWidth, 0, 5));
        t.push_back(optColor("titleFill", "标题填充", &G::titleFill));
        t.push_back(flag("repeatTitles", "每页重复标题", &G::repeatTitles));
        t.push_back(flag("pageTotals", "每页小计", &G::pageTotals));
        t.push_back(flag("reportTotals", "总计", &G::reportTotals));
        t.push_back(flag("carryForward", "过次页/承前页", &G::carryForward));
        t.push_back(flag("fillEmptyRows", "空行补满末页", &G::fillEmptyRows));
        t.push_back(text("pageTotalText", "小计文字", &G::pageTotalText));
        t.push_back(text("reportTotalText", "总计文字", &G::reportTotalText));
        t.push_back(text("carriedForwardText", "过次页文字", &G::carriedForwardText));
        t.push_back(text("broughtForwardText", "承前页文字", &G::broughtForwardText));
        t += fontOf<G>("", "内容", &G::font);
        t += fontOf<G>("title", "标题", &G::titleFont, true);
        return t;
    }();
    return table;
}

const std::vector<Property<ReportDefinition>>& reportTable() {
    static const std::vector<Property<ReportDefinition>> table = [] {
        using R = ReportDefinition;
        std::vector<Property<R>> t;
        t.push_back(text("title", "报表标题", &R::title));
        t.push_back({choiceDesc("page.paper", "纸张",
                                {PaperSize::A3, PaperSize::A4, PaperSize::A5, PaperSize::B5,
                                 PaperSize::Letter, PaperSize::Custom},
                                {"A3", "A4", "A5", "B5", "Letter", "自定义"}),
                     [](const R& r) { return QVariant(q(std::string(nameOf(r.page.paper)))); },
                     [](R& r, const QVariant& v) {
                         if (auto p = parseName<PaperSize>(s(v))) r.page.paper = *p;
                     }});
        t.push_back({choiceDesc("page.orientation", "方向", {Orientation::Portrait, Orientation::Landscape},
                                {"纵向", "横向"}),
                     [](const R& r) { return QVariant(q(std::string(nameOf(r.page.orientation)))); },
                     [](R& r, const QVariant& v) {
                         if (auto o = parseName<Orientation>(s(v))) r.page.orientation = *o;
                     }});
        auto pageNumber = [&](const char* key, QString caption, double PageSetup::*member, bool customOnly) {
            Property<R> p{{key, caption, EditorKind::Number, 1, 5000},
                          [member](const R& r) { return QVariant(r.page.*member); },
                          [member](R& r, const QVariant& v) { r.page.*member = roundMm(v.toDouble()); }};
            if (customOnly) p.applies = [](const R& r) { return r.page.paper == PaperSize::Custom; };
            t.push_back(p);
        };
        pageNumber("page.width", "纸宽 (mm)", &PageSetup::width, true);
        pageNumber("page.height", "纸高 (mm)", &PageSetup::height, true);
        auto margin = [&](const char* key, QString caption, double Margins::*member) {
            t.push_back(
                {{key, caption, EditorKind::Number, 0, 200},
                 [member](const R& r) { return QVariant(r.page.margins.*member); },
                 [member](R& r, const QVariant& v) { r.page.margins.*member = roundMm(v.toDouble()); }});
        };
        margin("page.margins.left", "左边距 (mm)", &Margins::left);
        margin("page.margins.top", "上边距 (mm)", &Margins::top);
        margin("page.margins.right", "右边距 (mm)", &Margins::right);
        margin("page.margins.bottom", "下边距 (mm)", &Margins::bottom);
        t.push_back({{"page.continuous", "连续纸 (卷纸)", EditorKind::Bool},
                     [](const R& r) { return QVariant(r.page.continuous); },
                     [](R& r, const QVariant& v) { r.page.continuous = v.toBool(); }});
        t += fontOf<R>("", "报表", &R::font);
        return t;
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
    }
    return decltype(visit(def, reportTable()))();
}

} // namespace

std::vector<PropertyDesc> propertiesOf(const ReportDefinition& def, const DesignItem& item) {
    return withItem(const_cast<ReportDefinition&>(def), item, [](auto& object, const auto& table) {
        std::vector<PropertyDesc> out;
        for (const auto& p : table)
            if (p.applies(object)) out.push_back(p.desc);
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

void setPropertyValue(ReportDefinition& def, const DesignItem& item, const QString& key,
                      const QVariant& value) {
    withItem(def, item, [&](auto& object, const auto& table) {
        for (const auto& p : table)
            if (p.desc.key == key && p.applies(object)) p.set(object, value);
        return 0;
    });
}

QString captionOf(ControlType type) {
    static const QString captions[] = {"文本", "字段", "参数", "页号", "页数",  "打印日期",
                                       "线条", "矩形", "图片", "条码", "子报表"};
    return captions[static_cast<int>(type)];
}

QString captionOf(SectionKind kind) {
    static const QString captions[] = {"报表头", "页眉", "页脚", "报表尾"};
    return captions[static_cast<int>(kind)];
}

QString itemLabel(const ReportDefinition& def, const DesignItem& item) {
    using Kind = DesignItem::Kind;
    switch (item.kind) {
    case Kind::Report:
        return def.title.empty() ? QStringLiteral("报表") : QStringLiteral("报表 「%1」").arg(q(def.title));
    case Kind::Section:
        return captionOf(item.section);
    case Kind::Grid:
        return QStringLiteral("明细网格");
    case Kind::Column:
        if (exists(def, item)) {
            const Column& c = def.detailGrid->columns[static_cast<std::size_t>(item.index)];
            return QStringLiteral("列 %1 「%2」")
                .arg(item.index + 1)
                .arg(q(c.title.text.empty() ? c.content.field : c.title.text));
        }
        break;
    case Kind::Control:
        if (const ControlDef* c = findControl(def, item.controlRef())) {
            QString label = captionOf(c->type);
            if (!c->name.empty()) label += " " + q(c->name);
            if (auto shown = designText(*c); shown && !shown->empty())
                label += QStringLiteral(" 「%1」").arg(q(*shown).left(24));
            return label;
        }
        break;
    }
    return {};
}

} // namespace vx::report
