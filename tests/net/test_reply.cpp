// Reading replies: connection-failure check, unscrambling, the envelope and its escaped texts.
#include "net/mime64.h"
#include "net/reply.h"
#include "net_test_session.h"
#include "support/fresh_process.h"

namespace vx {
namespace {

using test::NetTest;

// The same key scrambles the test replies and is installed as the configured key.
constexpr const char* kKey = "0123456789ABCDEF0123456789ABCDEF";

// Scrambles the way the service does: SetEncrypt in place on the XML, then Base64Encode2.
std::string scrambled(std::string xml, const std::string& key) {
    SetEncrypt(xml, key);
    return Base64Encode2(xml);
}

class ReplyTest : public NetTest {};

// HttpMessage is false only for texts containing the connection-failure marker, and the match is
// case-sensitive. A refused text is shown as "[错误] " followed by the text, while accepted texts
// show nothing.
TEST_F(ReplyTest, HttpMessageRejectsOnlyConnectionFailures) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {"PHJlc3BvbnNlPg==", true},
        {"连接服务失败：Failed to connect to 127.0.0.1 port 9: Connection refused", false},
        {"<r>Connection service failed</r>", false},
        {"connection service failed", true}, // case-sensitive
    };
    for (const auto& c : cases) {
        boxes_->clear();
        EXPECT_EQ(HttpMessage(c.text), c.accepted) << c.text;
        if (c.accepted)
            EXPECT_TRUE(shown().empty()) << c.text;
        else
            EXPECT_EQ(shown(), std::vector<std::string>{"[错误] " + c.text});
    }
}

// Only the exact value "false" skips unscrambling; "FALSE", "False", "0" and an empty flag still
// unscramble. A plain session works even with an empty key.
TEST_F(ReplyTest, DecodeResponseUnscramblesUnlessIsencryIsExactlyFalse) {
    const std::string xml = "<response><errno>0</errno><errmsg>\\u6210\\u529F</errmsg></response>";
    test::UseScrambleKey(kKey);
    for (const char* flag : {"true", "", "FALSE", "0", "False"}) {
        session.m_asEncry = flag;
        EXPECT_EQ(DecodeResponse(session, scrambled(xml, kKey)), xml) << "isencry=" << flag;
    }
    session.m_asEncry = "false";
    EXPECT_EQ(DecodeResponse(session, xml), xml);
    test::UseScrambleKey("");
    EXPECT_EQ(DecodeResponse(session, xml), xml); // a plain session needs no key
}

// The reply is scrambled with "0123", but an empty key and a one-character key both fail with a
// ReplyError saying no scramble key is configured.
TEST_F(ReplyTest, ScrambledReplyWithoutUsableKeyFailsClearly) {
    session.m_asEncry = "true";
    for (const char* key : {"", "7"}) {
        test::UseScrambleKey(key);
        try {
            DecodeResponse(session, scrambled("<r/>", "0123"));
            ADD_FAILURE() << "no error for key '" << key << "'";
        } catch (const ReplyError& e) {
            EXPECT_NE(std::string(e.what()).find("no scramble key is configured"), std::string::npos)
                << e.what();
        }
    }
}

// Any root element name is accepted. Leading blanks in errno are allowed, as are a declaration and
// a comment before the root. data is the xml_data child, or a null node when that child is absent.
TEST_F(ReplyTest, EnvelopeErrnoMinusOneIsTheOnlyFailure) {
    struct Case {
        const char* xml;
        int errnum;
        bool hasData;
    };
    const Case cases[] = {
        {"<response><errno>0</errno><errmsg/><xml_data><list/></xml_data></response>", 0, true},
        {"<response><errno>1</errno></response>", 1, false},
        {"<response><errno>-2</errno></response>", -2, false},
        {"<response><errno>-1</errno><errmsg>E4B8AD</errmsg></response>", -1, false},
        {"<?xml version=\"1.0\"?><!-- before --><r><errno> 5</errno><xml_data/></r>", 5, true},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ResponseEnvelope envelope = LoadEnvelope(doc, c.xml);
        EXPECT_EQ(envelope.errnum, c.errnum) << c.xml;
        EXPECT_EQ(static_cast<bool>(envelope.data), c.hasData) << c.xml;
    }
}

// Empty text, an unclosed element and an embedded NUL are not well-formed. A missing errno is its
// own error, and an errno that is empty, non-numeric or beyond int range is not an integer.
TEST_F(ReplyTest, UnreadableEnvelopesThrowReplyError) {
    struct Case {
        std::string xml;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not well-formed"},
        {"<response><errno>0</errno><xml_data>", "not well-formed"},
        {std::string("<r>\0</r>", 8), "not well-formed"},
        {"<response><errmsg/></response>", "no errno"},
        {"<response><errno>abc</errno></response>", "not an integer"},
        {"<response><errno>99999999999</errno></response>", "not an integer"},
        {"<response><errno></errno></response>", "not an integer"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        try {
            LoadEnvelope(doc, c.xml);
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const ReplyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReplyTest, ReplyTextDecodesAndNamesWhatIsMissing) {
    pugi::xml_document doc;
    ResponseEnvelope envelope = LoadEnvelope(
        doc,
        "<r><errno>0</errno><xml_data><a>\\u4E2D\\u6587</a><b>31303031</b><c/><d>ABC</d></xml_data></r>");
    EXPECT_EQ(ReplyText(envelope.data, "a"), "中文");
    EXPECT_EQ(ReplyText(envelope.data, "b"), "1001");
    EXPECT_EQ(ReplyText(envelope.data, "c"), "");
    EXPECT_EQ(OptionalReplyText(envelope.data, "missing"), std::nullopt);
    EXPECT_THROW(
        {
            try {
                ReplyText(envelope.data, "filename");
            } catch (const ReplyError& e) {
                EXPECT_STREQ(e.what(), "The reply has no filename");
                throw;
            }
        },
        ReplyError);
    EXPECT_THROW(ReplyText(envelope.data, "d"), ReplyError); // odd number of hex digits
}

// A reply unscrambled with the session's key turns whatever the sender could not choose into key
// bytes: a message quoting reply text would show the key. Each shape once quoted its text.
TEST_F(ReplyTest, MessagesAboutAReplyNeverQuoteItsText) {
    // Each case puts k where an error message might quote reply text. Both the streamed reader and
    // the tree loader must throw, and neither message may contain it.
    session.m_asEncry = "true";
    test::UseScrambleKey(kKey);
    const std::string k = "K3YB1T5"; // stands for bytes the sender could not choose
    const struct {
        const char* label;
        std::string xml;
    } cases[] = {
        {"ends inside an element", "<" + k + ">"},
        {"ends inside a nested element", "<r><" + k + ">text"},
        {"malformed tag", "<r><" + k + "\"></r>"},
        {"malformed attribute", "<r><a " + k + "=/></r>"},
        {"attribute without a value", "<r><a " + k + "></a></r>"},
        {"end tag that closes nothing", "</" + k + ">"},
        {"end tag that does not match", "<r></" + k + "></r>"},
        {"errno not an integer", "<r><errno>" + k + "</errno></r>"},
        {"errmsg not escaped text", "<r><errno>-1</errno><errmsg>\\u" + k + "</errmsg></r>"},
        {"errmsg of odd length", "<r><errno>-1</errno><errmsg>" + k + "</errmsg></r>"},
    };
    for (const auto& c : cases) {
        const std::string text = DecodeResponse(session, scrambled(c.xml, kKey));
        std::string streamed = "(none)", tree = "(none)";
        try {
            ReadEnvelopeStreamed(text, [](platform::XmlReader& reader) { reader.skip(); });
        } catch (const ReplyError& e) {
            streamed = e.what();
        }
        try {
            pugi::xml_document doc;
            ResponseEnvelope envelope = LoadEnvelope(doc, text);
            // errmsg is read only for errno -1, since that is when its text would be shown.
            if (envelope.errnum == -1) (void)ReplyText(envelope.element, "errmsg");
        } catch (const ReplyError& e) {
            tree = e.what();
        }
        EXPECT_NE(streamed, "(none)") << c.label;
        EXPECT_NE(tree, "(none)") << c.label;
        EXPECT_EQ(streamed.find("K3Y"), std::string::npos) << c.label << ": " << streamed;
        EXPECT_EQ(tree.find("K3Y"), std::string::npos) << c.label << ": " << tree;
    }

    // The attack itself: one lucky guess of the key's first character makes the rest of the key
    // the name of an element that never ends.
    std::string crafted(40, '\0');
    // Forty zero bytes with the first byte set to '<' XOR the key's first character. The error may
    // give an offset but must not contain the key's later characters.
    crafted[0] = static_cast<char>('<' ^ kKey[0]);
    const std::string reply = Base64Encode2(crafted);
    try {
        ReadEnvelopeStreamed(DecodeResponse(session, reply),
                             [](platform::XmlReader& reader) { reader.skip(); });
        ADD_FAILURE() << "a reply without an end was read";
    } catch (const ReplyError& e) {
        EXPECT_EQ(std::string(e.what()).find("123456789ABCDEF"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace vx
