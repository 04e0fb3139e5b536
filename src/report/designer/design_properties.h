#pragma once
// The property editor's rows of each item of the design, made from the model's property schema
// (model/property_schema.h): key, caption, the kind of editor, and how to read and write the value
// from the editor's values. A new property of the template model is one line in the schema.
#include "report/designer/design_edits.h"
#include "report/model/property_schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace vx::report {

struct PropertyDesc {
    QString key;     // stable, for tests and the editor's rows
    QString caption; // what the editor shows
    EditorKind editor = EditorKind::Text;
    QStringList choices, choiceCaptions;
    double minimum = 0, maximum = 10000;
    int decimals = 2; // of a number: 0 for a count
    PropertyDesc() = default;
    PropertyDesc(QString key, QString caption, EditorKind editor = EditorKind::Text, double minimum = 0,
                 double maximum = 10000)
        : key(std::move(key)), caption(std::move(caption)), editor(editor), minimum(minimum),
          maximum(maximum) {}
};

// The properties an item of the design has (for a control, those of its type), in display order.
std::vector<PropertyDesc> propertiesOf(const ReportDefinition& def, const DesignItem& item);
// The properties every item has (the editor's rows for a selection of several).
std::vector<PropertyDesc> commonProperties(const ReportDefinition& def, const std::vector<DesignItem>& items);
// Reads or writes one property of an item; an unknown key or a missing item reads as an invalid
// QVariant and is not written.
QVariant propertyValue(const ReportDefinition& def, const DesignItem& item, const QString& key);
void setPropertyValue(ReportDefinition& def, const DesignItem& item, const QString& key,
                      const QVariant& value);

// The conditional formats of an item: a control's, or a column's content cell's; nullptr for others.
std::vector<FormatRule>* rulesOf(ReportDefinition& def, const DesignItem& item);

// What a font property shows when the item leaves it unset and takes it from around it (a
// control's from its section and the report, the grid's titles' from the grid): the value in effect,
// the kit's own default at the end (9 pt, plain, the default family as an empty text). nullopt
// when the property is set, or is not a font's.
std::optional<QVariant> inheritedValue(const ReportDefinition& def, const DesignItem& item,
                                       const QString& key);
// A font's property ("font.bold", "title.font.size"): unset, it inherits.
bool isFontMember(const QString& key);

// Captions for the designer's tree and toolbox.
QString captionOf(ControlType type);
QString captionOf(SectionKind kind);
// "Text3 「销售订单」": what the object tree calls an item.
QString itemLabel(const ReportDefinition& def, const DesignItem& item);

} // namespace vx::report
