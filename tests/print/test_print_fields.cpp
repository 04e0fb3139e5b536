/*
 * Checks the print code's field helpers against a DataSet: how service type names map to field
 * types, how text is stored in a field according to its type and the program's date formats, how
 * values are assigned with the change handler silent or firing, and how one dataset's field
 * definitions are appended to another. Each case builds a DataSet, adds its definitions, calls
 * createDataSet and, where a value is needed, appends a record before using the field.
 * ForcedFormats swaps the program-wide locale formats for the length of a test, so date parsing
 * does not depend on the machine's settings.
 */
#include "platform/dataset.h"
#include "platform/locale_formats.h"
#include "print/print_fields.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vx::platform;
using namespace vx::print;

namespace {

// Builds a DateTime from civil date and time parts. Hour, minute and second default to zero, so
// at(2024, 5, 6) is midnight on that day.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dateTimeFromCivil({y, mo, d, h, mi, s});
}

// The program's forced formats for the duration of a test.
class ForcedFormats {
  public:
    // The current formats are copied before they are overwritten, so the destructor can put back
    // whatever the program had.
    ForcedFormats() : saved_(localeFormats()) {
        // Sets three format strings: a numeric year-month-day date, a date with year, month and
        // day markers, and a 24-hour time. The date texts in the cases below are written in these
        // forms.
        localeFormats() = {"yyyy-M-d", "yyyy'年'M'月'd'日'", "H:mm:ss"};
    }
    // Restores the saved formats when the guard leaves scope, so later tests see the program's own
    // formats.
    ~ForcedFormats() { localeFormats() = saved_; }

  private:
    // The formats in force when the guard was built.
    LocaleFormats saved_;
};

} // namespace

// Names must match exactly. A name in another case ("T_AMOUNT", "Int"), a name with a trailing
// space, and any unknown name all fall back to String. "t_bool" counts as Integer.
TEST(FieldTypeFromName, MapsTheServiceTypeNames) {
    for (const char* name : {"t_keyid", "t_integer", "int", "t_shortint", "t_shortint_def", "bigint",
                             "tinyint", "smallint", "int2", "int4", "int8", "t_bool"})
        EXPECT_EQ(FieldTypeFromName(name), FieldType::Integer) << name;
    for (const char* name :
         {"decimal", "t_amount", "t_price", "numeric", "t_quantity", "t_rate", "float", "t_qty"})
        EXPECT_EQ(FieldTypeFromName(name), FieldType::Float) << name;
    EXPECT_EQ(FieldTypeFromName("t_date"), FieldType::Date);
    for (const char* name : {"t_datetime", "datetime", "timestamp"})
        EXPECT_EQ(FieldTypeFromName(name), FieldType::DateTime) << name;
    for (const char* name : {"varchar", "0", "", "T_AMOUNT", "Int", "t_date ", "text"})
        EXPECT_EQ(FieldTypeFromName(name), FieldType::String) << '"' << name << '"';
}

// Each row gives the field type, the input text, and either the stored value or nullopt when
// DataSetError must be thrown. Integer fields accept a whole number written with an exponent
// ("1.5E3" becomes 1500) but reject fractions, words and values beyond 32 bits. Date texts may
// carry a time that a Date field drops, or fractional seconds that a DateTime field drops.
TEST(SetFieldFromText, StoresByTheFieldsType) {
    ForcedFormats forced;
    const struct {
        const char* label;
        FieldType type;
        const char* text;
        std::optional<Variant> expected; // nullopt: the assignment fails
    } cases[] = {
        {"integer", FieldType::Integer, "12", Variant(12)},
        {"negative integer", FieldType::Integer, "-3", Variant(-3)},
        {"whole exponent into integer", FieldType::Integer, "1.5E3", Variant(1500)},
        {"fraction into integer", FieldType::Integer, "12.5", std::nullopt},
        {"word into integer", FieldType::Integer, "abc", std::nullopt},
        {"beyond 32 bits", FieldType::Integer, "5000000000", std::nullopt},
        {"float", FieldType::Float, "1234.5", Variant(1234.5)},
        {"float exponent", FieldType::Float, "1.5E3", Variant(1500.0)},
        {"thousands separator", FieldType::Float, "1,234.5", std::nullopt},
        {"empty integer is null", FieldType::Integer, "", Variant()},
        {"empty float is null", FieldType::Float, "", Variant()},
        {"empty date is null", FieldType::Date, "", Variant()},
        {"empty text assigns nothing", FieldType::String, "", Variant("before")},
        {"text", FieldType::String, "中文", Variant("中文")},
        {"date only into date-time is midnight", FieldType::DateTime, "2024-5-6", Variant(at(2024, 5, 6))},
        {"date-time", FieldType::DateTime, "2024-5-6 7:08:09", Variant(at(2024, 5, 6, 7, 8, 9))},
        {"whole seconds", FieldType::DateTime, "2024-05-06 07:08:09.75", Variant(at(2024, 5, 6, 7, 8, 9))},
        {"date-time into date", FieldType::Date, "2024-5-6 7:08:09",
         Variant(Date{daysFromCivil(2024, 5, 6)})},
        {"not a date", FieldType::Date, "2024-13-01", std::nullopt},
        {"date in another order", FieldType::DateTime, "06/05/2024", std::nullopt},
    };
    // Each case gets a fresh dataset, so a failed assignment cannot leave a value behind for the
    // next case.
    for (const auto& c : cases) {
        DataSet ds;
        // String fields are given size 10. Other types pass 0 as the size.
        ds.addFieldDef("f", c.type, c.type == FieldType::String ? 10 : 0);
        ds.createDataSet();
        ds.append();
        Field& f = ds.field(0);
        const bool dated = c.type == FieldType::Date || c.type == FieldType::DateTime;
        // The field first gets a non-null value of its own kind. A case that expects Variant()
        // then proves that empty text really nulled the field, and the String case proves that
        // empty text left "before" in place.
        f.setValue(c.type == FieldType::String ? Variant("before")
                   : dated                     ? Variant(at(2000, 1, 1))
                                               : Variant(1));
        // With an expected value the call must not throw. Without one, it must throw DataSetError.
        if (c.expected) {
            SetFieldFromText(&f, c.text);
            EXPECT_EQ(f.value(), *c.expected) << c.label;
        } else {
            EXPECT_THROW(SetFieldFromText(&f, c.text), DataSetError) << c.label;
        }
    }
    SetFieldFromText(nullptr, "12"); // a null field does nothing
}

// With the short date switched to day-first, "06/05/2024" reads as 6 May. The same text fails
// under the year-first formats in the table above.
TEST(SetFieldFromText, FollowsTheProgramsDateFormat) {
    ForcedFormats forced;
    localeFormats().shortDate = "dd/MM/yyyy";
    DataSet ds;
    ds.addFieldDef("d", FieldType::DateTime);
    ds.createDataSet();
    ds.append();
    SetFieldFromText(&ds.field(0), "06/05/2024 7:08:09");
    EXPECT_EQ(ds.field(0).value(), Variant(at(2024, 5, 6, 7, 8, 9)));
}

// StillSetFieldValue assigns without firing onChange. SafeSetFieldValue fires the handler only
// when its last argument is true. Both leave the handler attached afterwards. The events counter
// traces this: 0 after the quiet assignments, then 1, 2 and 3.
TEST(FieldAssignment, StillAndSafeSetFieldValue) {
    DataSet ds;
    ds.addFieldDef("qty", FieldType::Float);
    ds.createDataSet();
    ds.append();
    Field& qty = ds.field(0);
    int events = 0;
    qty.onChange = [&](Field&) { ++events; };

    StillSetFieldValue(&qty, Variant(2.5));
    EXPECT_EQ(qty.value(), Variant(2.5));
    StillSetFieldValue(&qty, Variant());
    EXPECT_TRUE(qty.isNull());
    // With false the handler stays silent, just as with StillSetFieldValue.
    SafeSetFieldValue(&qty, Variant(1.0), false);
    EXPECT_EQ(events, 0);
    ASSERT_TRUE(qty.onChange); // attached again

    SafeSetFieldValue(&qty, Variant(3.0), true);
    EXPECT_EQ(events, 1);
    SafeSetFieldValue(&qty, Variant(), true);
    EXPECT_TRUE(qty.isNull());
    EXPECT_EQ(events, 2);

    // A failed assignment still gives the handler back.
    EXPECT_THROW(StillSetFieldValue(&qty, Variant("x")), DataSetError);
    ASSERT_TRUE(qty.onChange);
    SafeSetFieldValue(&qty, Variant(4.0), true);
    EXPECT_EQ(events, 3);

    // Both helpers take a null field and do nothing with it.
    StillSetFieldValue(nullptr, Variant(1));
    SafeSetFieldValue(nullptr, Variant(1), true);
}

// The source's fields are appended after the target's own fields. A name that clashes gets "_1"
// added, and the comparison ignores case: the source's "a" meets the target's "A" and becomes
// "a_1". Type and size are carried over.
TEST(CopyDataSetStructure, AppendsFieldsRenamingRepeats) {
    DataSet source;
    source.addFieldDef("a", FieldType::Integer);
    source.addFieldDef("b", FieldType::String, 40);
    source.createDataSet();

    DataSet target;
    target.addFieldDef("A", FieldType::Date);
    target.createDataSet();
    // The target gets one posted record, so the copy can be seen to empty it.
    target.append();
    target.post();

    CopyDataSetStructure(source, target);
    ASSERT_EQ(target.fieldCount(), 3);
    EXPECT_EQ(target.field(0).name(), "A");
    EXPECT_EQ(target.field(1).name(), "a_1");
    EXPECT_EQ(target.field(1).type(), FieldType::Integer);
    EXPECT_EQ(target.field(2).name(), "b");
    EXPECT_EQ(target.field(2).size(), 40);
    // After the rebuild the target is open again, with the new fields and no records.
    EXPECT_TRUE(target.active());
    EXPECT_EQ(target.recordCount(), 0); // its rows are gone

    // A target without fields drops definitions left from a failed creation.
    DataSet failed;
    failed.addFieldDef("stale", FieldType::String);
    // This dataset has a definition but was never created. The copy drops "stale" and keeps only
    // the source's two fields, starting with "a" under its own name.
    CopyDataSetStructure(source, failed);
    ASSERT_EQ(failed.fieldCount(), 2);
    EXPECT_EQ(failed.field(0).name(), "a");

    // A name taken even with "_1" is a failure, not a silent overwrite.
    DataSet crowded;
    crowded.addFieldDef("a", FieldType::Integer);
    crowded.addFieldDef("a_1", FieldType::Integer);
    crowded.createDataSet();
    // Both "a" and "a_1" already exist in the target, so the copy throws DataSetError and
    // overwrites neither field.
    EXPECT_THROW(CopyDataSetStructure(source, crowded), DataSetError);
}
