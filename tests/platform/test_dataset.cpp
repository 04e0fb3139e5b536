/*
 * Exercises DataSet, an in-memory table whose fields are declared with addFieldDef, built by
 * createDataSet or open, and dropped by close. Rows change through a cursor: append or edit allows
 * Field setters, and post, cancel or a move such as next ends that state. The tests also cover
 * conversion on assignment, copying between sets, locate and DataSetIndex lookups, and observer
 * and onChange notices batched by disableControls. They also cover a StorageBudget shared by
 * several sets, which counts cells and text bytes, including the bulk appendRows and takeRows
 * paths.
 */
#include "platform/control_escape.h"
#include "platform/dataset.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vx::platform;

namespace {

// Hour, minute and second default to zero, giving midnight of the civil day.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dateTimeFromCivil({y, mo, d, h, mi, s});
}

// billid integer, name text(20), amount float, day date, stamp date-time, flag boolean.
void defineSample(DataSet& ds) {
    ds.addFieldDef("billid", FieldType::Integer);
    ds.addFieldDef("name", FieldType::String, 20);
    ds.addFieldDef("amount", FieldType::Float);
    ds.addFieldDef("day", FieldType::Date);
    ds.addFieldDef("stamp", FieldType::DateTime);
    ds.addFieldDef("flag", FieldType::Boolean);
    // createDataSet leaves the set open, so rows can be appended right away.
    ds.createDataSet();
}

// Only billid and name are set, so the other four fields of the posted row stay null.
void appendRow(DataSet& ds, int id, const std::string& name) {
    ds.append();
    ds.fieldByName("billid").setValue(id);
    ds.fieldByName("name").setValue(name);
    ds.post();
}

} // namespace

// Each 中 takes three UTF-8 bytes, so 100 of them are 300 bytes. The 63 bytes kept are exactly 21
// whole characters.
TEST(DataSetText, LongTextsAreCutInMessages) {
    EXPECT_EQ(quotedForMessage("abc"), "'abc'");
    std::string chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "中";
    const std::string quoted = quotedForMessage(chinese);
    EXPECT_LT(quoted.size(), 100u);
    EXPECT_NE(quoted.find("(300 bytes)"), std::string::npos);
    EXPECT_EQ(quoted.substr(1, 63), chinese.substr(0, 63)); // whole characters only
}

TEST(DataSet, DefinitionsAndLifecycle) {
    DataSet ds;
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.fieldCount(), 0);
    defineSample(ds);
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.fieldCount(), 6);
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.eof());
    // Field 1 is name, declared with size 20. The other fields were given no size.
    EXPECT_EQ(ds.field(1).size(), 20);

    // Names are unique and found without regard to case.
    EXPECT_EQ(ds.findField("BillID"), &ds.field(0));
    EXPECT_EQ(ds.findField("nothing"), nullptr);
    EXPECT_THROW(ds.fieldByName("nothing"), DataSetError);
    EXPECT_THROW(ds.addFieldDef("x", FieldType::Integer), DataSetError); // open: definitions fixed
    ds.close();
    // Once closed, definitions may be added again. A name matching an existing one apart from
    // case, or an empty name, is still refused.
    EXPECT_THROW(ds.addFieldDef("NAME", FieldType::String), DataSetError);
    EXPECT_THROW(ds.addFieldDef("", FieldType::String), DataSetError);

    // Close drops fields and rows; open builds them again from the definitions, empty.
    ds.open();
    appendRow(ds, 1, "a");
    ds.close();
    EXPECT_EQ(ds.fieldCount(), 0);
    EXPECT_EQ(ds.recordCount(), 0);
    ds.open();
    EXPECT_EQ(ds.fieldCount(), 6);
    EXPECT_EQ(ds.recordCount(), 0);

    // A dataset may be created without fields.
    DataSet empty;
    empty.createDataSet();
    EXPECT_TRUE(empty.active());
    EXPECT_EQ(empty.fieldCount(), 0);
}

TEST(DataSet, AppendEditPostCancelAndNavigate) {
    DataSet ds;
    defineSample(ds);
    EXPECT_THROW(ds.field(0).setValue(1), DataSetError); // browse mode
    appendRow(ds, 1, "one");
    appendRow(ds, 2, "two");
    ds.append();
    ds.fieldByName("billid").setValue(3);
    EXPECT_EQ(ds.recordCount(), 2); // not posted yet
    // recordCount counts posted rows only. Cancelling the unposted append leaves two.
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 2);

    std::vector<std::string> names;
    // first then next walks the rows in the order they were posted, and eof turns true after the
    // last.
    for (ds.first(); !ds.eof(); ds.next())
        names.push_back(ds.fieldByName("name").asString());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));

    ds.first();
    ds.edit();
    ds.fieldByName("name").setValue("changed");
    // cancel drops the edit, so the row reads as it was before edit.
    ds.cancel();
    EXPECT_EQ(ds.fieldByName("name").asString(), "one");
    ds.edit();
    ds.fieldByName("name").setValue("uno");
    ds.next(); // posts the edit
    EXPECT_EQ(ds.valueAt(0, 1), Variant("uno"));

    // A pending append is posted by the next append.
    ds.append();
    ds.fieldByName("billid").setValue(3);
    // This append posts the pending row as row 2, with billid 3 and a null name, and starts
    // another. The cancel then drops only that new one, leaving three rows.
    ds.append();
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_TRUE(ds.isNullAt(2, 1));
}

TEST(DataSet, TypedValuesAndConversions) {
    DataSet ds;
    defineSample(ds);
    ds.append();
    Field& id = ds.fieldByName("billid");
    Field& amount = ds.fieldByName("amount");
    Field& day = ds.fieldByName("day");
    Field& stamp = ds.fieldByName("stamp");
    Field& flag = ds.fieldByName("flag");
    Field& name = ds.fieldByName("name");
    EXPECT_TRUE(id.isNull());

    // setText trims the blanks around the number before reading it.
    id.setText(" 12 ");
    EXPECT_EQ(id.value(), Variant(12));
    // A float goes into an integer field only when it is whole. 40.5, the text 12.5 and a number
    // past 32 bits throw.
    id.setValue(40.0);
    EXPECT_EQ(id.value(), Variant(40));
    EXPECT_THROW(id.setValue(40.5), DataSetError);
    EXPECT_THROW(id.setText("12.5"), DataSetError);
    EXPECT_THROW(id.setText("5000000000"), DataSetError);
    EXPECT_EQ(id.value(), Variant(40)); // a failed assignment keeps the value

    amount.setText("1.5E3");
    EXPECT_EQ(amount.value(), Variant(1500.0));
    amount.setValue(7);
    EXPECT_EQ(amount.value(), Variant(7.0));
    try {
        // The message quotes the rejected text and names the field's kind of value. A comma is no
        // decimal point here.
        amount.setText("1,5");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }

    // A Date field drops the time of day. A DateTime field given a Date holds midnight. A plain
    // integer is not taken as a date-time.
    day.setValue(at(2024, 5, 6, 23, 59, 59));
    EXPECT_EQ(day.value(), Variant(Date{daysFromCivil(2024, 5, 6)}));
    stamp.setValue(Date{daysFromCivil(2024, 5, 6)});
    EXPECT_EQ(stamp.value(), Variant(at(2024, 5, 6)));
    EXPECT_THROW(stamp.setValue(5), DataSetError);

    flag.setText("TRUE");
    EXPECT_EQ(flag.value(), Variant(true));
    // Assigning 0 to a Boolean field gives false.
    flag.setValue(0);
    EXPECT_EQ(flag.value(), Variant(false));

    // A String field stores a number in its text form.
    name.setValue(12.5);
    EXPECT_EQ(name.value(), Variant("12.5"));
    // The size does not cut a longer text.
    const std::string longText(1 << 20, 'x');
    name.setText(longText);
    EXPECT_EQ(name.value(), Variant(longText));
    // An empty text is a value, not null. Only clear makes the field null again.
    name.setText("");
    EXPECT_FALSE(name.isNull());
    name.clear();
    EXPECT_TRUE(name.isNull());
    ds.post();
}

TEST(DataSet, AssignCopiesBetweenDataSets) {
    DataSet from, to;
    defineSample(from);
    to.addFieldDef("billid", FieldType::Float);
    to.addFieldDef("name", FieldType::String);
    to.createDataSet();
    appendRow(from, 5, "same text");
    appendRow(from, 6, "same text");
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        // assign converts to the target's type, so integer 5 lands as 5.0 in the Float field.
        to.field(0).assign(from.field(0));
        to.field(1).assign(from.field(1));
        to.post();
    }
    EXPECT_EQ(to.valueAt(0, 0), Variant(5.0));
    EXPECT_EQ(to.valueAt(1, 1), Variant("same text"));
    from.first();
    to.first();
    to.edit();
    to.field(0).assign(from.fieldByName("amount")); // null source clears
    to.post();
    EXPECT_TRUE(to.isNullAt(0, 0));
}

TEST(DataSet, LocateAndIndexCompareByTheFieldsType) {
    DataSet ds;
    defineSample(ds);
    appendRow(ds, 11, "a");
    appendRow(ds, 12, "b");
    appendRow(ds, 12, "c");
    ds.append();
    ds.post(); // a row with a null key

    // Field names match apart from case. Of the two rows holding 12, the first one, row 1, is
    // found.
    EXPECT_TRUE(ds.locate("BILLID", Variant(12)));
    EXPECT_EQ(ds.recNo(), 1);
    // A text key is converted to the field's type before comparing, so '11' finds 11. Text that
    // cannot convert, like 'x', finds nothing and leaves the cursor on the row it was on.
    EXPECT_TRUE(ds.locate("billid", Variant("11")));
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_FALSE(ds.locate("billid", Variant("x")));
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_FALSE(ds.locate("name", Variant("B"))); // texts compare exactly
    // A null key finds the row whose billid is null, the one posted empty above.
    EXPECT_TRUE(ds.locate("billid", Variant()));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_THROW(ds.locate("missing", Variant(1)), DataSetError);

    // find returns a row number, or -1 when nothing matches. Like locate, it converts the key, so
    // 12.0 and '11' match. For the duplicate 12 it returns the first of rows 1 and 2.
    const DataSetIndex index(ds, 0);
    EXPECT_EQ(index.find(Variant(12)), 1);
    EXPECT_EQ(index.find(Variant(12.0)), 1);
    EXPECT_EQ(index.find(Variant("11")), 0);
    EXPECT_EQ(index.find(Variant(13)), -1);
    EXPECT_EQ(index.find(Variant("x")), -1);
    EXPECT_EQ(index.find(Variant()), 3);
}

TEST(DataSet, ChangeEventsAndViews) {
    DataSet ds;
    defineSample(ds);
    std::vector<DataSetChange> seen;
    // The int passed with each change is ignored here. The returned id is what removeObserver
    // takes.
    const int id = ds.addObserver([&](DataSetChange c, int) { seen.push_back(c); });

    int changes = 0;
    // onChange runs with the field itself on each assignment to it, once per appendRow here.
    ds.fieldByName("name").onChange = [&](Field& f) {
        ++changes;
        EXPECT_EQ(f.name(), "name");
    };
    appendRow(ds, 1, "a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, (std::vector<DataSetChange>{DataSetChange::RowAppended}));

    // With controls disabled the views hear once, at the end, that everything changed.
    seen.clear();
    // Calls nest. Only the enableControls that matches the first disableControls ends the batch,
    // and it then reports a single Layout change in place of the append and the move.
    ds.disableControls();
    ds.disableControls();
    appendRow(ds, 2, "b");
    ds.first();
    ds.enableControls();
    EXPECT_TRUE(seen.empty());
    ds.enableControls();
    EXPECT_EQ(seen, (std::vector<DataSetChange>{DataSetChange::Layout}));

    ds.removeObserver(id);
    seen.clear();
    appendRow(ds, 3, "c");
    EXPECT_TRUE(seen.empty());
}

TEST(DataSet, ManyRowsKeepTheirValues) {
    DataSet ds;
    defineSample(ds);
    // Two rows of every three share one text. The sampled rows, including the last, check that
    // values survive the growth and that the never-set date field stays null.
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i) {
        ds.append();
        ds.field(0).setValue(i);
        ds.field(1).setText(i % 3 ? "repeated header text" : "row " + std::to_string(i));
        ds.field(2).setValue(i * 0.5);
        ds.post();
    }
    ASSERT_EQ(ds.recordCount(), kRows);
    for (int i : {0, 1, 2, 3, kRows - 1}) {
        EXPECT_EQ(ds.valueAt(i, 0), Variant(i));
        EXPECT_EQ(ds.valueAt(i, 1), Variant(i % 3 ? "repeated header text" : "row " + std::to_string(i)));
        EXPECT_EQ(ds.valueAt(i, 2), Variant(i * 0.5));
        EXPECT_TRUE(ds.isNullAt(i, 3));
    }
}

TEST(DataSet, SharedBudgetBoundsCellsAndTextAndIsGivenBack) {
    // 10 cells and 8 text bytes, shared by all three sets. The two labels name the settings quoted
    // in the limit messages.
    auto budget = std::make_shared<StorageBudget>(10, 8, "cells setting", "text setting");
    DataSet a, b, c;
    for (DataSet* ds : {&a, &b, &c}) {
        ds->setBudget(budget);
        ds->addFieldDef("name", FieldType::String, 20);
        ds->addFieldDef("n", FieldType::Integer);
        ds->createDataSet();
    }
    auto addRow = [](DataSet& ds, const std::string& name) {
        ds.append();
        ds.field(0).setText(name);
        ds.post();
    };
    addRow(a, "abc");
    addRow(a, "def");
    addRow(b, "gh");
    // Each row takes one cell per field, 2 here. The text bytes are the name lengths: three rows
    // give 6 cells and 3 + 3 + 2 = 8 bytes.
    EXPECT_EQ(budget->cellsTaken(), 6u);
    EXPECT_EQ(budget->textTaken(), 8u);
    addRow(b, "");
    addRow(b, "");
    try {
        addRow(b, ""); // 12 values of 10
        FAIL();
    } catch (const StorageLimitError& e) {
        EXPECT_STREQ(e.what(), "The data would hold more than 10 values (cells setting)");
    }
    // The refused row is not kept, so b still holds three rows.
    EXPECT_EQ(b.recordCount(), 3);
    a.close(); // gives back what it held
    addRow(b, "x");
    try {
        // b now holds 4 rows, 8 cells and 3 text bytes. This row reaches exactly 10 cells, which
        // is allowed, but its 17 bytes exceed the text limit.
        addRow(b, "longer than eight");
        FAIL();
    } catch (const StorageLimitError& e) {
        EXPECT_STREQ(e.what(), "The data would hold more than 8 bytes of text (text setting)");
    }
    // cancel discards the refused row, leaving the four that were posted.
    b.cancel();
    EXPECT_EQ(b.recordCount(), 4);
    // Bulk copies count as well, before anything is copied.
    EXPECT_THROW(c.appendRows(b, {{0, 0}, {1, 1}}), StorageLimitError);
    EXPECT_EQ(c.recordCount(), 0);
    b.close();
    // With b closed as well, nothing is held against the budget.
    EXPECT_EQ(budget->cellsTaken(), 0u);
    EXPECT_EQ(budget->textTaken(), 0u);
}

TEST(DataSet, TakeRowsEndsAsAppendRowsWithTheSourceEmptied) {
    auto build = [](DataSet& ds, std::vector<std::pair<std::string, FieldType>> fields) {
        for (auto& [name, type] : fields)
            ds.addFieldDef(name, type, 20);
        ds.createDataSet();
    };
    auto fillSource = [&](DataSet& source) {
        build(source, {{"name", FieldType::String}, {"n", FieldType::Integer}});
        for (int i = 0; i < 3; ++i) {
            source.append();
            if (i != 1) source.field(0).setText("row " + std::to_string(i));
            source.field(1).setValue(i * 10);
            source.post();
        }
    };
    // An empty target takes the columns; one that has rows already gets them appended.
    for (int before : {0, 1}) {
        SCOPED_TRACE(before);
        // Only source and taking use this budget, so closing both must bring it back to zero.
        auto budget = std::make_shared<StorageBudget>(1000, 1000);
        DataSet source, taking, copying, twinSource;
        for (DataSet* ds : {&source, &taking})
            ds->setBudget(budget);
        fillSource(source);
        fillSource(twinSource);
        for (DataSet* ds : {&taking, &copying}) {
            build(*ds, {{"n", FieldType::Integer}, {"extra", FieldType::Float}, {"name", FieldType::String}});
            for (int i = 0; i < before; ++i) {
                ds->append();
                ds->field(2).setText("earlier");
                ds->post();
            }
        }
        // Each pair is a source field, then a target field: source name (0) goes to target name
        // (2), and source n (1) goes to target n (0). extra receives nothing and stays null.
        const DataSet::FieldPairs pairs = {{0, 2}, {1, 0}};
        // takeRows moves rows out of source, while appendRows copies them from an identical twin.
        // The two targets are then compared cell by cell.
        taking.takeRows(source, pairs);
        copying.appendRows(twinSource, pairs);
        ASSERT_EQ(taking.recordCount(), copying.recordCount());
        for (int row = 0; row < copying.recordCount(); ++row)
            for (int f = 0; f < 3; ++f) {
                EXPECT_EQ(taking.isNullAt(row, f), copying.isNullAt(row, f)) << row << "," << f;
                EXPECT_EQ(taking.valueAt(row, f), copying.valueAt(row, f)) << row << "," << f;
            }
        // The source keeps its fields, holds nothing against the budget and takes new rows.
        EXPECT_EQ(source.recordCount(), 0);
        EXPECT_EQ(source.fieldCount(), 2);
        source.append();
        source.field(0).setText("again");
        source.post();
        EXPECT_EQ(source.valueAt(0, 0), Variant("again"));
        source.close();
        taking.close();
        // Every cell and text byte taken from the budget, for the moved rows and for the source's
        // new row, has been given back.
        EXPECT_EQ(budget->cellsTaken(), 0u);
        EXPECT_EQ(budget->textTaken(), 0u);
    }
}
