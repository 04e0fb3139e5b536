#pragma once
// Field-level helpers of the print data: the payload's type names, text assignment, the two
// exported assignment routines and the structure copy that template restore borrows.
#include "platform/dataset.h"

#include <string_view>

namespace vx::print {

// The dataset field type of a payload type name (exact, case-sensitive): the integer names and
// "t_bool" give Integer, the decimal names Float, "t_date" Date, "t_datetime"/"datetime"/
// "timestamp" DateTime, anything else String.
platform::FieldType FieldTypeFromName(std::string_view typeName);

// Assigns a decoded payload text to a field by its type. Empty text clears a number or date field
// and leaves a text field alone; dates are read under the program's date and time formats, in
// whole seconds. A null field does nothing. Throws platform::DataSetError for a text the field's
// type does not accept.
void SetFieldFromText(platform::Field* field, std::string_view text);

// Null field: nothing. notify false: StillSetFieldValue. notify true: a null value clears the
// field, anything else is assigned; the change event fires.
void SafeSetFieldValue(platform::Field* field, const platform::Variant& value, bool notify);
// Null field: nothing. Assigns (a null value clears) without firing the field's change event.
void StillSetFieldValue(platform::Field* field, const platform::Variant& value);

// Gives `target` the fields of `source` after the ones it already has (a name it has already gets
// "_1"), and creates it open and empty. Throws platform::DataSetError.
void CopyDataSetStructure(const platform::DataSet& source, platform::DataSet& target);

} // namespace vx::print
