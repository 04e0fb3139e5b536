/*
 * Maps payload type names to dataset field types and assigns values to fields: text by the field's
 * type, or variants where a null variant clears the field. SafeSetFieldValue with notify false and
 * StillSetFieldValue share one path, which detaches the field's change handler for the assignment.
 * CopyDataSetStructure rebuilds a target dataset's definitions from a source's fields.
 */
#include "print/print_fields.h"

#include "platform/control_escape.h"
#include "platform/convert.h"
#include "platform/locale_formats.h"
#include "platform/translation.h"

#include <array>
#include <utility>

namespace vx::print {

using platform::DataSet;
using platform::Field;
using platform::FieldType;
using platform::Variant;

namespace {

struct TypeName {
    std::string_view name;
    FieldType type;
};

// Searched front to back by FieldTypeFromName with exact, case-sensitive comparison; a name absent
// here yields String.
constexpr std::array<TypeName, 24> kTypeNames{{
    {"t_keyid", FieldType::Integer},
    {"t_integer", FieldType::Integer},
    {"int", FieldType::Integer},
    {"t_shortint", FieldType::Integer},
    {"t_shortint_def", FieldType::Integer},
    {"bigint", FieldType::Integer},
    {"tinyint", FieldType::Integer},
    {"smallint", FieldType::Integer},
    {"int2", FieldType::Integer},
    {"int4", FieldType::Integer},
    {"int8", FieldType::Integer},
    {"decimal", FieldType::Float},
    {"t_amount", FieldType::Float},
    {"t_price", FieldType::Float},
    {"numeric", FieldType::Float},
    {"t_quantity", FieldType::Float},
    {"t_rate", FieldType::Float},
    {"float", FieldType::Float},
    {"t_qty", FieldType::Float},
    {"t_bool", FieldType::Integer},
    {"t_date", FieldType::Date},
    {"t_datetime", FieldType::DateTime},
    {"datetime", FieldType::DateTime},
    {"timestamp", FieldType::DateTime},
}};

// Restores a field's change handler on every way out.
class DetachedChangeHandler {
  public:
    // Takes the handler out of the field, leaving it null, so assignments made while this object
    // lives fire nothing; the destructor puts it back even when the assignment throws.
    explicit DetachedChangeHandler(Field& field)
        : field_(field), saved_(std::exchange(field.onChange, nullptr)) {}
    ~DetachedChangeHandler() { field_.onChange = std::move(saved_); }
    DetachedChangeHandler(const DetachedChangeHandler&) = delete;
    DetachedChangeHandler& operator=(const DetachedChangeHandler&) = delete;

  private:
    Field& field_;
    std::function<void(Field&)> saved_;
};

void assignOrClear(Field& field, const Variant& value) {
    if (value.isNull())
        field.clear();
    else
        field.setValue(value);
}

} // namespace

FieldType FieldTypeFromName(std::string_view typeName) {
    for (const auto& entry : kTypeNames)
        if (entry.name == typeName) return entry.type;
    return FieldType::String;
}

void SetFieldFromText(Field* field, std::string_view text) {
    if (!field) return;
    const FieldType type = field->type();
    // Empty text clears number and date fields, so they become null rather than holding a parsed
    // value; a String field keeps its current value.
    if (text.empty()) {
        if (type != FieldType::String) field->clear();
        return;
    }
    if (type == FieldType::Date || type == FieldType::DateTime) {
        // Parsed under the program's locale date and time formats; an unparsed text throws
        // DataSetError with the quoted text in a translated message, leaving the field unchanged.
        auto value = platform::parseDateTimeText(text, platform::localeFormats());
        if (!value)
            throw platform::DataSetError(platform::withArgs(
                platform::translate("vx::platform::DataSet", "%1 is not a valid date and time"),
                {platform::quotedForMessage(text)}));
        field->setValue(*value);
        return;
    }
    field->setText(text);
}

void SafeSetFieldValue(Field* field, const Variant& value, bool notify) {
    if (!field) return;
    if (!notify) {
        StillSetFieldValue(field, value);
        return;
    }
    assignOrClear(*field, value);
}

void StillSetFieldValue(Field* field, const Variant& value) {
    if (!field) return;
    DetachedChangeHandler detached(*field);
    assignOrClear(*field, value);
}

void CopyDataSetStructure(const DataSet& source, DataSet& target) {
    // A target without fields first drops any field definitions it holds; one with fields keeps
    // its definitions, and the source's are appended after them.
    if (target.fieldCount() == 0) {
        target.close();
        target.clearFieldDefs();
    }
    target.close();
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Field& field = source.field(i);
        std::string name = field.name();
        // A clashing name gets a single "_1" suffix: source field "qty", with "qty" already
        // defined, is added as "qty_1".
        if (target.hasFieldDef(name)) name += "_1";
        target.addFieldDef(std::move(name), field.type(), field.size());
    }
    target.createDataSet();
}

} // namespace vx::print
