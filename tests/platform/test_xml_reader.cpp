/*
 * Tests XmlReader, a pull reader over a string_view. nextChild enters the next child element at
 * the current depth and returns false at its parent's end. readText collects an element's
 * character data. nextChildText does both in one call, optionally given a likely name. skip and
 * leaveTo move back out. A reader can also be built from an XmlElement found earlier; it then
 * reads only that element and stops at its end tag. The helpers copy each document into an
 * exact-size heap buffer and check that every returned view points into the document or into the
 * caller's scratch string. Malformed text must throw XmlError with an offset in its message.
 */
#include "platform/xml_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace vx::platform;

namespace {

// An empty part counts as inside anything, since its data pointer may be null or point anywhere.
bool within(std::string_view part, std::string_view whole) {
    if (part.empty()) return true;
    // std::less_equal gives a total order on pointers even into unrelated objects, where a plain
    // <= comparison would be unspecified.
    const std::less_equal<const char*> le;
    return le(whole.data(), part.data()) && le(part.data() + part.size(), whole.data() + whole.size());
}

// A heap copy of exactly the text's bytes (no terminating NUL behind them), so that the sanitizer
// reports any read past the end.
struct Exact {
    explicit Exact(std::string_view text) : bytes(text.begin(), text.end()) {}
    // The view borrows the vector's storage, so a reader built on it must not outlive this Exact.
    std::string_view view() const { return {bytes.data(), bytes.size()}; }
    std::vector<char> bytes;
};

// Element names in document order, children in brackets: "a[b c[d]]".
std::string outline(XmlReader& reader) {
    std::string out;
    XmlElement element;
    // The recursive call reads the entered element's children until nextChild returns false, which
    // leaves that element. The loop then goes on with its next sibling.
    while (reader.nextChild(element)) {
        if (!out.empty()) out += ' ';
        out += element.name;
        const std::string inner = outline(reader);
        // No children means no brackets: "<a/>" gives "a", "<a><b/></a>" gives "a[b]".
        if (!inner.empty()) out += '[' + inner + ']';
    }
    return out;
}

std::string outline(std::string_view written) {
    // The copy and the reader both live until this call returns, so the reader's view stays valid.
    const Exact exact(written);
    XmlReader reader(exact.view());
    return outline(reader);
}

// readText of the document element; the rest of the text must read cleanly too.
std::string rootText(std::string_view written) {
    const Exact exact(written);
    const std::string_view doc = exact.view();
    XmlReader reader(doc);
    XmlElement root;
    // A sentinel no expected text equals, for documents with no element at all.
    if (!reader.nextChild(root)) return "<no element>";
    std::string scratch;
    // The result may view the document directly or the scratch string, depending on whether
    // decoding was needed; the within check accepts either.
    const std::string_view text = reader.readText(scratch);
    EXPECT_TRUE(within(text, doc) || within(text, scratch)) << doc;
    // After readText the reader has left the root and is back at document level.
    EXPECT_EQ(reader.depth(), 0u) << doc;
    // Reading on to the end also parses everything after the root, so a later syntax error throws
    // here, and a second top-level element fails the check.
    EXPECT_FALSE(reader.nextChild(root)) << doc;
    return std::string(text);
}

// Separate is nextChild then readText; Combined is nextChildText with no hint; Hinted passes the
// previous child's name as the hint.
enum class Read { Separate, Combined, Hinted };

// "name=text;" for each child of the document element, read by nextChild + readText or by
// nextChildText, given the name before as the likely one or not. The document ends with <end/>,
// which must come next either way.
std::string childTexts(std::string_view written, Read read) {
    const Exact exact(written);
    const std::string_view doc = exact.view();
    XmlReader reader(doc);
    XmlElement parent, child;
    std::string scratch, out;
    std::string_view text, hint;
    if (!reader.nextChild(parent)) return "<no element>";
    for (;;) {
        bool more = false;
        if (read == Read::Separate) {
            // readText runs only when a child was actually entered; the assignment inside the
            // condition keeps the two calls paired.
            if ((more = reader.nextChild(child))) text = reader.readText(scratch);
        } else {
            more =
                reader.nextChildText(child, text, scratch, read == Read::Hinted ? hint : std::string_view());
        }
        if (!more) break;
        // Reading a child's text must also leave that child, returning to depth 1 inside the
        // parent.
        EXPECT_EQ(reader.depth(), 1u) << doc;
        EXPECT_TRUE(within(child.name, doc));
        EXPECT_TRUE(within(text, doc) || within(text, scratch)) << doc;
        // The element handed out must locate its content, whichever way it was read.
        std::string again;
        // A fresh reader built from the handed-out element must find the same text. This shows
        // XmlElement records its content's position whichever way the outer reader got there.
        EXPECT_EQ(XmlReader(doc, child).readText(again), text) << doc;
        out += std::string(child.name) + '=' + std::string(text) + ';';
        hint = child.name;
    }
    EXPECT_EQ(reader.depth(), 0u) << doc;
    // Every document given here ends with <end/>. Finding it next shows no read mode ran past the
    // parent's end or stopped short of it.
    EXPECT_TRUE(reader.nextChild(child) && child.name == "end") << doc;
    return out;
}

} // namespace

TEST(XmlReader, WalksElementsInOrderPastWhatIsNotAnElement) {
    // The non-element markup in these cases holds "<b/>" or ">" inside comments, PIs, quoted
    // values, CDATA and a doctype subset. The expected outlines show the reader passing over each
    // of them whole.
    const struct {
        const char* label;
        std::string_view text;
        const char* outline;
    } cases[] = {
        {"empty document element", "<a/>", "a"},
        {"nesting", "<a><b/><c>t</c><d><e/><f><g/></f></d></a>", "a[b c d[e f[g]]]"},
        {"declaration, doctype with internal subset, comments, PIs",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY x \"]>\"><!ENTITY y '<b/>'>]>\n"
         "<!-- <z/> --><a><?pi <y/> ?><!-- <y/> --><b/><!----></a>",
         "a[b]"},
        {"byte order mark", "\xEF\xBB\xBF<a><b/></a>", "a[b]"},
        {"attributes in both quotes, markup inside values",
         "<a x=\"1\" y='2' z = \"<b/>\"\n w='\"'><b k='>' j=\"/>\"/></a>", "a[b]"},
        {"CDATA between children", "<a><![CDATA[<b/>]]><c/></a>", "a[c]"},
        {"text between children ignored", "<a>x<b/>y &amp; <c>z</c>w</a>", "a[b c]"},
        {"white space in end tags", "<a><b></b \n></a\t>", "a[b]"},
        {"second top-level element and trailing markup", "<a/>\n<!-- c --><b><c/></b>  <!-- x --><?pi?>\n",
         "a b[c]"},
        {"nothing but a declaration", "<?xml version=\"1.0\"?>\n", ""},
        {"empty text, a view without memory behind it", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outline(c.text), c.outline) << c.label;
}

// A quote character in a comment or PI of the internal subset is plain text, not the start of a
// quoted literal: the declaration still ends at its "]>".
TEST(XmlReader, QuoteInDoctypeCommentDoesNotHideItsEnd) {
    EXPECT_EQ(outline("<!DOCTYPE a [<!-- don't -->]><a><b/></a>"), "a[b]");
    EXPECT_EQ(outline("<!DOCTYPE a [<?pi \"?>]><a><b/></a>"), "a[b]");
}

TEST(XmlReader, ReadTextCollectsCharacterData) {
    // Text made only of white space reads as "", even when split across nested elements or CDATA.
    // Text with any other character keeps all its spaces. Descendants' text is joined in document
    // order, and CDATA content is kept without entity decoding.
    const struct {
        const char* label;
        std::string_view doc;
        const char* text;
    } cases[] = {
        {"simple", "<a>text</a>", "text"},
        {"empty element", "<a/>", ""},
        {"no content", "<a></a>", ""},
        {"white space only", "<a> \n\t\r </a>", ""},
        {"white space only, nested", "<a> <b> </b>\n<c/> </a>", ""},
        {"spaces kept around other text", "<a>  x y \n</a>", "  x y \n"},
        {"attributes", "<a x='1' y=\"2\">v</a>", "v"},
        {"descendants included", "<a>1<b>2<c>3</c></b>4<d/>5</a>", "12345"},
        {"CDATA kept verbatim", "<a>x<![CDATA[<b>&amp;</b>]]>y</a>", "x<b>&amp;</b>y"},
        {"CDATA of white space only", "<a> <![CDATA[ \n ]]> </a>", ""},
        {"comments and PIs dropped", "<a>x<!-- <b/> -->y<?pi z?>z</a>", "xyz"},
        {"end tag with space", "<a>x</a >", "x"},
        {"same name nested", "<a>x<a>y</a>z</a>", "xyz"},
        {"prolog and trailing markup", "\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE a><a>t</a><!-- -->", "t"},
        {"'>' and ']]>' in text are plain characters", "<a>x > y ]]></a>", "x > y ]]>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rootText(c.doc), c.text) << c.label;
}

TEST(XmlReader, DecodesPredefinedEntitiesAndCharacterReferences) {
    // Only the five predefined entity names, with exact case, are known. Character references must
    // be decimal or lowercase-x hex, nonzero, outside the surrogate range and no greater than the
    // Unicode maximum. They are written out as UTF-8. Anything else keeps its "&" and text as
    // written, and each reference is decoded only once.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"a &lt;b&gt; c", "a <b> c"},
        {"&#65;&#x42;&#x63;&#x6a;&#x6A;", "ABcjj"},
        {"&#x000041;&#00065;", "AA"},
        {"&#233;&#xE9;", "\xC3\xA9\xC3\xA9"},
        {"&#8364;", "\xE2\x82\xAC"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&amp;lt;", "&lt;"}, // decoded once only
        {"&#38;#38;", "&#38;"},
        // Not references this reader knows: the "&" stays as written.
        {"&foo;", "&foo;"},
        {"&LT;", "&LT;"},
        {"&lt", "&lt"},
        {"&", "&"},
        {"a & b", "a & b"},
        {"&;", "&;"},
        {"&#;&#x;", "&#;&#x;"},
        {"&#xZZ;", "&#xZZ;"},
        {"&#12a;", "&#12a;"},
        {"&#X41;", "&#X41;"},
        {"&#-1;", "&#-1;"},
        {"&#0;", "&#0;"},
        {"&#xD800;&#xDFFF;", "&#xD800;&#xDFFF;"},
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999;", "&#99999999999;"},
        {"&amp&lt;", "&amp<"},
        {"&&amp;", "&&"},
    };
    // Each text is checked both as the root's text through readText and as one child's text
    // through nextChildText, so both decoding paths must agree.
    for (const auto& [raw, decoded] : cases) {
        const std::string doc = "<a>" + std::string(raw) + "</a>";
        EXPECT_EQ(rootText(doc), decoded) << raw;
        EXPECT_EQ(childTexts("<p><c>" + std::string(raw) + "</c></p><end/>", Read::Combined),
                  "c=" + std::string(decoded) + ';')
            << raw;
    }
}

// Leading zeros do not change a character reference, however many there are.
TEST(XmlReader, DecodesCharacterReferenceWithManyLeadingZeros) {
    // One hex and one decimal reference with ten digits each, most of them zeros.
    EXPECT_EQ(rootText("<a>&#x0000000041;&#0000000066;</a>"), "AB");
}

TEST(XmlReader, NextChildTextMatchesNextChildAndReadText) {
    // Names that are prefixes of one another (ab, a, abc) mean a hint matches only a whole name.
    // The run of c elements gives the hint many matches in a row, written in several forms.
    const std::pair<std::string_view, const char*> cases[] = {
        {"<p><a>x</a><b>y</b><c></c></p>", "a=x;b=y;c=;"},
        {"<p><a>  x </a><b> \n </b></p>", "a=  x ;b=;"},
        {"<p><a k='v' j=\"w\">x</a><b/><c />\n<d></d ></p>", "a=x;b=;c=;d=;"},
        {"<p>\n  <a>x</a>\n  <b>y</b>\n</p>", "a=x;b=y;"},
        {"<p><a>&amp;</a><b>x&#x41;</b></p>", "a=&;b=xA;"},
        {"<p><a>1<b>2</b>3</a><c><d/></c></p>", "a=123;c=;"},
        {"<p><a><![CDATA[<x>]]></a><b>y<!--c--></b><!-- <z>z</z> --><?pi?><c>z</c></p>", "a=<x>;b=y;c=z;"},
        {"<p><ab>x</ab><a>y</a><ab>z</ab><abc>w</abc></p>", "ab=x;a=y;ab=z;abc=w;"},
        {"<p><c>1</c><c>2</c><c/><c k='v'>3</c><c>&amp;</c><c> </c><c>4</c><d>5</d></p>",
         "c=1;c=2;c=;c=3;c=&;c=;c=4;d=5;"},
        {"<p><a>x</a>text between<b>y</b></p>", "a=x;b=y;"},
        {"<p></p>", ""},
        {"<p/>", ""},
    };
    for (const auto& [parent, expected] : cases) {
        const std::string doc = std::string(parent) + "<end/>";
        // All three read modes must produce the same string for every case.
        for (const Read read : {Read::Separate, Read::Combined, Read::Hinted})
            EXPECT_EQ(childTexts(doc, read), expected) << parent << " read " << static_cast<int>(read);
    }
}

TEST(XmlReader, SkipAndLeaveToTrackDepth) {
    // Each empty element written both ways: <x/> is entered and left like <x></x>.
    for (const bool selfClosing : {true, false}) {
        const auto empty = [&](const std::string& name) {
            // With selfClosing false the same names are written with separate end tags, and every
            // step below must still give the same depths.
            return selfClosing ? "<" + name + "/>" : "<" + name + "></" + name + ">";
        };
        const std::string doc = "<r><a><b>" + empty("c") + "t</b>u</a>" + empty("d") + empty("dd") +
                                empty("ddd") + "<e><f>" + empty("g") + "</f></e><h>x</h></r><s/>";
        SCOPED_TRACE(doc);
        // The reader views doc, a std::string that outlives it within this loop pass.
        XmlReader reader(doc);
        XmlElement element;
        const auto enter = [&](std::string_view name, std::size_t depth) {
            // An ASSERT inside a lambda returns only from the lambda, so the test goes on after a
            // failed enter.
            ASSERT_TRUE(reader.nextChild(element)) << name;
            EXPECT_EQ(element.name, name);
            EXPECT_EQ(reader.depth(), depth) << name;
        };
        const auto end = [&](std::size_t depth) {
            EXPECT_FALSE(reader.nextChild(element));
            EXPECT_EQ(reader.depth(), depth);
        };
        EXPECT_EQ(reader.depth(), 0u);
        enter("r", 1);
        enter("a", 2);
        enter("b", 3);
        // skip from inside b, at depth 3, passes b's child c and its text and leaves b, ending at
        // depth 2.
        reader.skip();
        EXPECT_EQ(reader.depth(), 2u);
        end(1); // a ends after its text "u"
        enter("d", 2);
        // skip on an entered element without content leaves it at once.
        reader.skip();
        EXPECT_EQ(reader.depth(), 1u);
        enter("dd", 2);
        reader.leaveTo(2); // already there: stays inside dd
        EXPECT_EQ(reader.depth(), 2u);
        end(1);
        enter("ddd", 2);
        // From depth 2 inside ddd, leaveTo(1) leaves just ddd.
        reader.leaveTo(1);
        EXPECT_EQ(reader.depth(), 1u);
        enter("e", 2);
        enter("f", 3);
        enter("g", 4);
        // From depth 4, leaveTo(1) leaves g, f and e in one call.
        reader.leaveTo(1);
        EXPECT_EQ(reader.depth(), 1u);
        enter("h", 2);
        // leaveTo(0) leaves h and then r.
        reader.leaveTo(0);
        EXPECT_EQ(reader.depth(), 0u);
        enter("s", 1); // reading goes on right after </r>
        end(0);
        // At document level past the last element, nextChild keeps returning false and the depth
        // stays 0.
        end(0);
    }
}

TEST(XmlReader, ReaderOfOneElementStopsAtItsEndTag) {
    // The text after <a> is broken on purpose: a reader of a's content must never look at it.
    const Exact exact("<r><a k='1'><b>x</b>y<c/></a><e/><f></f></r><<<");
    const std::string_view doc = exact.view();
    XmlReader outer(doc);
    XmlElement r, a, e, f, child;
    ASSERT_TRUE(outer.nextChild(r));
    ASSERT_TRUE(outer.nextChild(a));
    ASSERT_EQ(a.name, "a");
    // Plus 4 for the length of "</a>", so this is the offset right after a's end tag.
    const std::size_t afterA = doc.find("</a>") + 4;

    XmlReader walk(doc, a);
    // A reader built from an element starts inside it, at depth 1.
    EXPECT_EQ(walk.depth(), 1u);
    EXPECT_EQ(outline(walk), "b c");
    EXPECT_EQ(walk.depth(), 0u);
    // Leaving a puts the offset right after "</a>", before the broken trailing text.
    EXPECT_EQ(walk.offset(), afterA);
    EXPECT_FALSE(walk.nextChild(child)); // stays ended
    EXPECT_EQ(walk.offset(), afterA);

    std::string scratch;
    std::string_view text;
    XmlReader read(doc, a);
    // The text of b and a's own text are joined; c adds nothing.
    EXPECT_EQ(read.readText(scratch), "xy");
    EXPECT_EQ(read.offset(), afterA);
    EXPECT_FALSE(read.nextChildText(child, text, scratch));

    XmlReader left(doc, a);
    ASSERT_TRUE(left.nextChild(child));
    // leaveTo(0) from inside b leaves b and then a itself, ending the sub-reader.
    left.leaveTo(0);
    EXPECT_EQ(left.offset(), afterA);
    EXPECT_FALSE(left.nextChild(child));

    // The outer reader is unaffected and finds the empty siblings, each written its own way.
    outer.skip();
    ASSERT_TRUE(outer.nextChild(e));
    // e is written as <e/>, so its element is flagged empty; f, written with an end tag, is not.
    EXPECT_TRUE(e.empty);
    outer.skip();
    ASSERT_TRUE(outer.nextChild(f));
    EXPECT_FALSE(f.empty);
    outer.skip();
    for (const XmlElement* empty : {&e, &f}) {
        SCOPED_TRACE(empty->name);
        // Both forms must behave alike in a sub-reader: it starts at depth 1 and the first
        // nextChild leaves the element.
        XmlReader sub(doc, *empty);
        EXPECT_EQ(sub.depth(), 1u);
        EXPECT_FALSE(sub.nextChild(child));
        EXPECT_EQ(sub.depth(), 0u);
        EXPECT_FALSE(sub.nextChild(child));
        EXPECT_EQ(XmlReader(doc, *empty).readText(scratch), "");
        XmlReader skipped(doc, *empty);
        // skip on a reader of an element without content ends it at depth 0.
        skipped.skip();
        EXPECT_EQ(skipped.depth(), 0u);
        EXPECT_FALSE(skipped.nextChildText(child, text, scratch));
    }
}

TEST(XmlReader, MalformedTextThrowsWithItsOffset) {
    const struct {
        const char* label;
        std::string_view text;
    } cases[] = {
        {"mismatched end tag", "<a></b>"},
        {"mismatched nesting", "<r><a><b></a></b></r>"},
        {"end tag prefix of the name", "<r><ab>x</a></r>"},
        {"end tag longer than the name", "<r><a>x</ab></r>"},
        {"end tag without a name", "<r><a>x</></r>"},
        {"end tag with nothing open", "</a>"},
        {"end tag after the document element", "<a/></a>"},
        {"ends inside the document element", "<a>"},
        {"ends inside a nested element", "<r><a><b>text"},
        {"ends in text after an entity", "<r><a>&amp;"},
        {"ends inside a start tag", "<r><a"},
        {"ends inside a start tag after an attribute", "<r><a x='1'"},
        {"ends inside a start tag like the one before", "<r><a>x</a><a"},
        {"ends after <", "<r><"},
        {"ends inside an end tag", "<r><a>x</a"},
        {"ends after </", "<r></"},
        {"unterminated comment", "<r><!-- x </r>"},
        {"unterminated comment at document level", "<!-- x"},
        {"unterminated CDATA", "<r><a>x<![CDATA[x</a></r>"},
        {"unterminated PI", "<r><?pi </r>"},
        {"unterminated declaration", "<?xml version='1.0'"},
        {"unterminated DOCTYPE", "<!DOCTYPE a [ <!ELEMENT a ANY> <a/>"},
        {"unterminated quote in DOCTYPE", "<!DOCTYPE a SYSTEM \"x><a/>"},
        {"tag without a name", "<>"},
        {"nested tag without a name", "<r><a><></a></r>"},
        {"space before the name", "<r>< a/></r>"},
        {"attribute without a value", "<r><a x></a></r>"},
        {"attribute with = but no value", "<r><a x=></a></r>"},
        {"attribute without quotes", "<r><a x=1></a></r>"},
        {"unterminated quote", "<r><a x='1></a></r>"},
        {"mismatched quotes", "<r><a x=\"1'></a></r>"},
        {"ends at the attribute name", "<r><a x"},
        {"ends at =", "<r><a x="},
        {"ends at the opening quote", "<r><a x='"},
        {"attributes without space between", "<r><a x='1'y='2'/></r>"},
        {"unknown <! markup", "<r><a><!x></a></r>"},
        {"<!ELEMENT outside a DOCTYPE", "<!ELEMENT a ANY><a/>"},
        {"<! markup shaped like an element", "<r><!x>y</!x></r>"},
        {"PI shaped like an element", "<r><?x>y</?x></r>"},
        {"lone <!", "<r><!"},
        {"/ not followed by >", "<r><a/ ></r>"},
        {"/ before an attribute", "<r><a / x='1'></a></r>"},
        {"/ at the end", "<r><a/"},
        {"/ in the document element", "<a/b>"},
    };
    using Walk = void (*)(XmlReader&);
    // Each malformed text is walked five ways, each reading to the end, so every method must
    // detect each error along its own path.
    const std::pair<const char*, Walk> walks[] = {
        {"nextChild", [](XmlReader& r) { outline(r); }},
        {"readText",
         [](XmlReader& r) {
             XmlElement e;
             std::string scratch;
             while (r.nextChild(e))
                 r.readText(scratch);
         }},
        {"nextChildText, the name before as hint",
         [](XmlReader& r) {
             XmlElement e, c;
             std::string scratch;
             std::string_view text, hint;
             while (r.nextChild(e))
                 while (r.nextChildText(c, text, scratch, hint))
                     hint = c.name;
         }},
        {"skip",
         [](XmlReader& r) {
             XmlElement e;
             while (r.nextChild(e))
                 r.skip();
         }},
        {"leaveTo",
         [](XmlReader& r) {
             XmlElement e;
             while (r.nextChild(e))
                 r.leaveTo(0);
         }},
    };
    for (const auto& c : cases)
        for (const auto& [how, walk] : walks) {
            const Exact exact(c.text);
            const std::string_view text = exact.view();
            try {
                XmlReader reader(text);
                walk(reader);
                // Reaching this line means the walk finished without throwing, which fails the
                // case.
                ADD_FAILURE() << c.label << " (" << how << "): no error";
            } catch (const XmlError& e) {
                const std::string message = e.what();
                const std::size_t at = message.find("offset ");
                ASSERT_NE(at, std::string::npos) << c.label << ": " << message;
                // stoul reads the digits after "offset ". The offset may equal the text size, for
                // errors found at the end of the text.
                EXPECT_LE(std::stoul(message.substr(at + 7)), text.size()) << c.label << ": " << message;
            }
        }
}

// what() is a C string: a NUL byte in a quoted name must not cut the offset off the message.
TEST(XmlReader, ErrorMessageKeepsItsOffsetPastANulInAName) {
    // The length is given explicitly because the literal holds a NUL inside the end tag's name;
    // without it the string would stop at that byte.
    const std::string text("<a></a\0>", 8);
    try {
        outline(text);
        ADD_FAILURE() << "no error";
    } catch (const XmlError& e) {
        EXPECT_NE(std::string_view(e.what()).find("offset"), std::string_view::npos) << e.what();
    }
}
