// Values set on report fields and parameters take their declared type; a text reads as the same value
// in a report as in the program's datasets (both read texts through platform/convert.h).
#include "platform/dataset.h"
#include "platform/locale_formats.h"
#include "report/model/value_coercion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace vx::report {
namespace {

using platform::DateTime;
using platform::FieldType;
using platform::Variant;

// Hours, minutes and seconds default to zero, so at(2026, 3, 16) is midnight of that day, which is
// the value expected for a date text with no time.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::dateTimeFromCivil({y, mo, d, h, mi, s});
}

// The program's date and time forms, as it forces them at start-up.
class ProgramFormats {
  public:
    // The current forms are copied before being overwritten, and the destructor writes them back,
    // so the forced forms hold only while the object lives and do not carry into later tests.
    ProgramFormats() : saved_(platform::localeFormats()) {
        platform::localeFormats() = {"yyyy-M-d", "yyyy'年'M'月'd'日'", "H:mm:ss"};
    }
    ~ProgramFormats() { platform::localeFormats() = saved_; }

  private:
    // The forms in force when the object was made, restored on destruction.
    platform::LocaleFormats saved_;
};

// Maps each report type to the dataset field type used for the comparison. Text falls out of the
// switch to String, so a text field takes the text as it is.
FieldType datasetType(DataType type) {
    switch (type) {
    case DataType::Integer:
        return FieldType::Integer;
    case DataType::Float:
        return FieldType::Float;
    case DataType::Boolean:
        return FieldType::Boolean;
    case DataType::DateTime:
        return FieldType::DateTime;
    case DataType::Text:
        break;
    }
    return FieldType::String;
}

// The value a dataset field of `type` takes from `text`; nullopt when it refuses the text.
std::optional<Variant> datasetValue(const char* text, DataType type) {
    // A dataset field needs a record to hold a value, so the one-field dataset is created and a
    // record appended before setText.
    platform::DataSet dataSet;
    dataSet.addFieldDef("f", datasetType(type));
    dataSet.createDataSet();
    dataSet.append();
    // Only a DataSetError counts as the dataset refusing the text and becomes nullopt. Any other
    // exception escapes and fails the test.
    try {
        dataSet.field(0).setText(text);
    } catch (const platform::DataSetError&) {
        return std::nullopt;
    }
    // The converted value that setText stored, compared with the case's dataset column.
    return dataSet.field(0).value();
}

// The rows marked "was" read differently in datasets and reports before both read texts one way.
TEST(ValueCoercion, ATextReadsAsTheSameValueInDatasetsAndReports) {
    // Kept alive for the whole loop, because every date case depends on the forced forms.
    const ProgramFormats programFormats;
    const struct {
        const char* label;
        const char* text;
        DataType type;
        std::optional<Variant> dataset; // nullopt: the dataset refuses the text
        Variant report;                 // the text itself: the report keeps what it cannot read
    } cases[] = {
        {"boolean digit", "1", DataType::Boolean, Variant(true), Variant(true)},
        {"boolean word", "False", DataType::Boolean, Variant(false), Variant(false)},
        {"boolean letter (was: dataset refused)", "t", DataType::Boolean, Variant(true), Variant(true)},
        {"display text (was: dataset refused)", "否", DataType::Boolean, Variant(false), Variant(false)},
        {"blanks around (was: report kept the text)", " true ", DataType::Boolean, Variant(true),
         Variant(true)},
        {"no boolean", "yes", DataType::Boolean, std::nullopt, Variant("yes")},
        {"integer", "12", DataType::Integer, Variant(12), Variant(12)},
        {"whole decimal", "1.5E3", DataType::Integer, Variant(1500), Variant(1500)},
        {"tab and line end around (was: report kept the text)", "\t12\r\n", DataType::Integer, Variant(12),
         Variant(12)},
        {"lowest integer (was: report made a float)", "-2147483648", DataType::Integer, Variant(INT32_MIN),
         Variant(INT32_MIN)},
        {"fraction: a report keeps it as a float", "12.5", DataType::Integer, std::nullopt, Variant(12.5)},
        {"hexadecimal", "0x1F", DataType::Integer, std::nullopt, Variant("0x1F")},
        {"float", "-.5", DataType::Float, Variant(-0.5), Variant(-0.5)},
        {"thousands separator", "1,234.5", DataType::Float, std::nullopt, Variant("1,234.5")},
        {"infinity", "inf", DataType::Float, std::nullopt, Variant("inf")},
        {"date of the print data", "2026-3-16", DataType::DateTime, Variant(at(2026, 3, 16)),
         Variant(at(2026, 3, 16))},
        {"date-time of the print data", "2026-3-16 10:42:15", DataType::DateTime,
         Variant(at(2026, 3, 16, 10, 42, 15)), Variant(at(2026, 3, 16, 10, 42, 15))},
        {"template file form, no seconds", "2026-03-16 10:42", DataType::DateTime,
         Variant(at(2026, 3, 16, 10, 42)), Variant(at(2026, 3, 16, 10, 42))},
        {"leap day", "2024-2-29", DataType::DateTime, Variant(at(2024, 2, 29)), Variant(at(2024, 2, 29))},
        {"no leap day", "2023-2-29", DataType::DateTime, std::nullopt, Variant("2023-2-29")},
        {"no leap day in a century", "1900-2-29", DataType::DateTime, std::nullopt, Variant("1900-2-29")},
        {"leap day in a fourth century", "2000-2-29", DataType::DateTime, Variant(at(2000, 2, 29)),
         Variant(at(2000, 2, 29))},
        {"two-digit year (was: report kept the text)", "26-3-16", DataType::DateTime,
         Variant(at(2026, 3, 16)), Variant(at(2026, 3, 16))},
        {"tab before the time (was: report kept the text)", "2026-3-16\t10:42", DataType::DateTime,
         Variant(at(2026, 3, 16, 10, 42)), Variant(at(2026, 3, 16, 10, 42))},
        {"dot without fraction digits (was: report read it)", "2026-3-16 10:42:15.", DataType::DateTime,
         std::nullopt, Variant("2026-3-16 10:42:15.")},
        {"blank and T before the time (was: report read it)", "2026-3-16 T10:42", DataType::DateTime,
         std::nullopt, Variant("2026-3-16 T10:42")},
        // A report also reads its default date display form back; datasets keep to the short date form.
        {"slashes", "2026/03/16 10:42", DataType::DateTime, std::nullopt, Variant(at(2026, 3, 16, 10, 42))},
    };
    // Each text goes through both paths, and the label names the failing row. For example, "12.5"
    // as Integer: the dataset refuses it (nullopt), while coerceToType keeps 12.5 as a float.
    // "0x1F" is refused by both, so the report keeps the text.
    for (const auto& c : cases) {
        EXPECT_EQ(datasetValue(c.text, c.type), c.dataset) << c.label;
        EXPECT_EQ(coerceToType(Variant(c.text), c.type), c.report) << c.label;
    }
}

TEST(ValueCoercion, ValuesTakeTheDeclaredType) {
    EXPECT_EQ(coerceToType(Variant("12"), DataType::Integer), Variant(12));
    EXPECT_EQ(coerceToType(Variant("12.5"), DataType::Float), Variant(12.5));
    // An empty text becomes an empty Variant, whereas the unreadable "x" on the next line stays as
    // its text.
    EXPECT_EQ(coerceToType(Variant(""), DataType::Float), Variant());
    EXPECT_EQ(coerceToType(Variant("x"), DataType::Float), Variant("x"));
    // A value that is not a text is converted too: the integer 0 becomes false.
    EXPECT_EQ(coerceToType(Variant(0), DataType::Boolean), Variant(false));
    EXPECT_EQ(coerceToType(Variant("是"), DataType::Boolean), Variant(true));
    EXPECT_EQ(coerceToType(Variant("2026-01-05"), DataType::DateTime), Variant(at(2026, 1, 5)));
    EXPECT_EQ(coerceToType(Variant("2026/1/5 8:30"), DataType::DateTime), Variant(at(2026, 1, 5, 8, 30)));
    // An empty Variant stays empty whatever the declared type.
    EXPECT_EQ(coerceToType(Variant(), DataType::Integer), Variant());
    // For Text, a non-text value is left as it is; the integer 7 is not turned into "7".
    EXPECT_EQ(coerceToType(Variant(7), DataType::Text), Variant(7));
    // parseDateTime gives nothing for a day past the month's end or hour 24, and accepts
    // fractional seconds on a real leap day.
    EXPECT_FALSE(parseDateTime("2026-02-30"));
    EXPECT_FALSE(parseDateTime("2026-01-05 24:00"));
    EXPECT_TRUE(parseDateTime("2024-02-29 23:59:59.123"));
}

} // namespace
} // namespace vx::report
