// The template list's rows, the export file names and the selection dialog's checks.
#include "templates/selection.h"
#include "templates/template_file_names.h"
#include "templates/template_rows.h"

#include "core/escaped_text.h"
#include "net/reply.h"
#include "platform/convert.h"

#include <gtest/gtest.h>

namespace vx::templates {
namespace {

using platform::DataSet;

// "printid:menukind:modid:printname" of each row.
std::vector<std::string> rowsOf(const DataSet& list) {
    std::vector<std::string> out;
    for (int row = 0; row < list.recordCount(); ++row) {
        std::string line;
        // The ternary puts ":" only before the second field onwards, so "1:1:2:A" has no leading
        // separator.
        for (int field = 0; field < 4; ++field)
            line += (field ? ":" : "") + list.valueAt(row, field).toString();
        out.push_back(line);
    }
    return out;
}

// ParsedList keeps the document alive next to the list it fills. It catches ReplyError so a test
// sees both the rows already appended and the message of the row that stopped the load.
struct ParsedList {
    pugi::xml_document doc;
    DataSet list;
    std::string error;
    explicit ParsedList(const char* xmlData) {
        // The document itself is handed to AppendTemplateRows via its xml_data child. For
        // "<other/>" that child is absent, and the expected result is no rows and no error.
        doc.load_string(xmlData);
        // Fields must be defined before createDataSet, or the list would have no columns to append
        // into.
        DefineTemplateFields(list);
        list.createDataSet();
        try {
            AppendTemplateRows(list, doc.child("xml_data"));
        } catch (const ReplyError& e) {
            error = e.what();
        }
    }
};

TEST(TemplateRows, ReplyListsBecomeRowsInOrder) {
    const struct {
        const char* label;
        const char* xml;
        std::vector<std::string> rows;
        bool fails;
    } cases[] = {
        {"two rows, escaped values, any row element name",
         "<xml_data><list><row><printid>31</printid><menukind>32</menukind><modid>32303132</modid>"
         "<printname>\\u9500\\u552e</printname></row><x><printid>35</printid><menukind>33</menukind>"
         "<modid>32303132</modid><printname>41</printname></x></list></xml_data>",
         {"1:2:2012:销售", "5:3:2012:A"},
         false},
        {"no menukind means 1",
         "<xml_data><list><row><printid>37</printid><modid>32</modid><printname>42</printname></row>"
         "</list></xml_data>",
         {"7:1:2:B"},
         false},
        {"empty list", "<xml_data><list/></xml_data>", {}, false},
        {"no list", "<xml_data/>", {}, false},
        {"no xml_data", "<other/>", {}, false},
        {"a row that does not decode stops the list there",
         "<xml_data><list><row><printid>31</printid><modid>32</modid><printname>41</printname></row>"
         "<row><printid>3</printid><modid>32</modid><printname>42</printname></row>"
         "<row><printid>33</printid><modid>32</modid><printname>43</printname></row></list></xml_data>",
         {"1:1:2:A"},
         true},
        {"a row without printname stops the list there",
         "<xml_data><list><row><printid>31</printid><modid>32</modid><printname>41</printname></row>"
         "<row><printid>32</printid><modid>32</modid></row></list></xml_data>",
         {"1:1:2:A"},
         true},
    };
    // The labels show the rules: the row element's name does not matter, an absent menukind reads
    // as 1, and the first failing row ends the list with an error while earlier rows stay.
    for (const auto& c : cases) {
        ParsedList parsed(c.xml);
        EXPECT_EQ(rowsOf(parsed.list), c.rows) << c.label;
        EXPECT_EQ(!parsed.error.empty(), c.fails) << c.label << ": " << parsed.error;
        if (!c.rows.empty()) {
            // After appending, the cursor rests on the last row. Two rows give recNo 1, and a list
            // stopped after one row gives 0.
            EXPECT_EQ(parsed.list.recNo(), static_cast<int>(c.rows.size()) - 1) << c.label;
        }
    }
}

TEST(TemplateRows, CurrentRowIdentifiersAndListing) {
    DataSet list;
    DefineTemplateFields(list);
    list.createDataSet();
    // With no current row, CurrentMenukind falls back to 1.
    EXPECT_EQ(CurrentMenukind(list), 1) << "empty list";
    const std::vector<std::vector<std::string>> rows = {
        {"12", "", "2057", "a\tb\nc"}, {"13", "4", "2012", "名"}, {"x", "1", "2012", "bad"}};
    for (const auto& values : rows) {
        list.append();
        for (int i = 0; i < 4; ++i)
            list.field(i).setText(values[i]);
        list.post();
    }
    list.moveTo(0);
    TemplateRow row = CurrentTemplateRow(list);
    EXPECT_EQ(row.printId, 12);
    EXPECT_EQ(row.menukind, 1) << "an empty menukind counts as none";
    EXPECT_EQ(row.modId, 2057);
    EXPECT_EQ(row.modIdText, "2057");
    EXPECT_EQ(row.printName, "a\tb\nc");
    list.moveTo(1);
    EXPECT_EQ(CurrentMenukind(list), 4);
    list.moveTo(2);
    // A non-numeric printid throws ConversionError rather than reading as 0.
    EXPECT_THROW(CurrentTemplateRow(list), platform::ConversionError);

    // TemplateListing joins each row's four fields with tabs and writes one line per row. A tab or
    // newline inside the name is written as \t or \n, so it cannot break the layout. The empty
    // menukind stays empty here even though CurrentMenukind reads it as 1, and "x" is listed as
    // is.
    EXPECT_EQ(TemplateListing(list), "12\t\t2057\ta\\tb\\nc\n13\t4\t2012\t名\nx\t1\t2012\tbad\n")
        << "one line a row, whatever the name holds";
}

TEST(TemplateFileNames, ExportNameAndExtension) {
    EXPECT_EQ(SuggestedExportName("a/b:c*d", 5), "a_b_c_d");
    EXPECT_EQ(SuggestedExportName("\\/:*?\"<>|x", 5), "_________x");
    EXPECT_EQ(SuggestedExportName("", 42), "42");
    EXPECT_EQ(SuggestedExportName("销售订单", 1), "销售订单");
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"/t/x", "/t/x.grf"},
                 {"/t/x.grf", "/t/x.grf"},
                 {"/t/X.GrF", "/t/X.GrF"},
                 {"/t/x.zrp", "/t/x.zrp.grf"},
                 {"/t/grf", "/t/grf.grf"}};
    // ".grf" is kept in any letter case. Any other ending, including a bare "grf" with no dot,
    // gets ".grf" appended.
    for (const auto& n : names)
        EXPECT_EQ(WithTemplateExtension(n.chosen), n.written) << n.chosen;
}

// The state fields read as mode, name, key, the chosen row's text and whether the template row is
// shown. The name is checked before the template in every mode, Recover included, and a name of
// blanks only counts as none.
TEST(SelectionChecks, NameFirstThenTemplateInEveryMode) {
    using M = SelectMode;
    using P = SelectionProblem;
    const struct {
        const char* label;
        SelectionState state;
        P problem;
    } cases[] = {
        {"blanks only", {M::New, "  \t ", 3, "A", true}, P::NoName},
        {"no template chosen", {M::New, "n", 0, "", true}, P::NoTemplate},
        {"key without text", {M::New, "n", 3, "", true}, P::NoTemplate},
        {"template row hidden (line 10)", {M::New, "n", 0, "", false}, P::None},
        {"new, complete", {M::New, " n ", 3, "A", true}, P::None},
        {"recover without a system template", {M::Recover, "n", 0, "", true}, P::NoTemplate},
        {"recover with an empty name", {M::Recover, "", 101, "S", true}, P::NoName},
        {"leading-in without a row", {M::LeadingIn, "f.grf", 0, "", true}, P::NoTemplate},
        {"leading-in, complete", {M::LeadingIn, "f.grf", 2, "B", true}, P::None},
        {"recover, complete", {M::Recover, "n", 101, "S", true}, P::None},
        {"leading-in without a file", {M::LeadingIn, "", 1, "A", true}, P::NoName},
    };
    // A template counts as chosen only with both a non-zero key and non-empty text. When the
    // template row is hidden, no template is required.
    for (const auto& c : cases)
        EXPECT_EQ(CheckSelection(c.state), c.problem) << c.label;
    EXPECT_STREQ(SelectionProblemText(P::NoName), "Enter a name!");
    EXPECT_STREQ(SelectionProblemText(P::NoTemplate), "Select a template!");
}

} // namespace
} // namespace vx::templates
