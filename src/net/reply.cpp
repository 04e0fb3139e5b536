/*
 * Turns the raw text of a print-service reply into readable data. HttpMessage screens out
 * connection failures, and DecodeResponse undoes the Base64 and XOR scrambling unless the session
 * marks replies as plain. The envelope readers then take errno and xml_data from the decoded text.
 * LoadEnvelope and LoadEnvelopeInPlace build a pugixml tree in the caller's document, while
 * ReadEnvelopeStreamed walks the text once with an XmlReader and hands xml_data to a callback.
 * ReplyText and OptionalReplyText decode the escaped text values of child elements, and problems
 * with the reply's content are raised as ReplyError.
 */
#include "net/reply.h"

#include <cstring>

#include "core/escaped_text.h"
#include "core/messages.h"
#include "core/process_config.h"
#include "core/session.h"
#include "net/http_client.h"
#include "net/mime64.h"
#include "net/transfer.h"
#include "platform/control_escape.h"
#include "platform/convert.h"
#include "platform/interaction.h"
#include "platform/translation.h"

namespace vx {

// True only for exactly kFailurePrefix followed by kCancelledReason, so a cancellation text with
// anything added does not count.
bool IsCancelledFailure(const std::string& text) {
    return text == std::string(kFailurePrefix) + kCancelledReason;
}

// Either phrase anywhere in the text counts, so a reply body that merely contains one is also
// treated as a connection failure; the cancellation test is reached only after a phrase was found,
// so a cancelled text returns false only if it contains one.
bool HttpMessage(const std::string& text) {
    if (text.find("Connection service failed") == std::string::npos &&
        text.find("连接服务失败") == std::string::npos)
        return true;
    if (IsCancelledFailure(text)) return false;                      // the user cancelled: nothing to tell
    // Control characters are escaped because the text shown may be a body sent by the server
    // rather than the client's own message.
    MsgError(platform::escapeControls(text), platform::kErrorTitle); // may be a reply body
    return false;
}

namespace {

// A key of zero or one character is refused here because SetEncrypt would throw
// std::invalid_argument, which callers that catch ReplyError would not handle.
const std::string& scrambleKey() {
    const std::string& key = processConfig().secret_char;
    if (key.size() < 2)
        throw ReplyError(
            "The reply is scrambled but no scramble key is configured (secret_char in system.ini, "
            "or VXPRINT_SECRET_CHAR)");
    return key;
}

} // namespace

std::string DecodeResponse(const Session& session, const std::string& reply) {
    // Only the exact value "false" turns unscrambling off; an empty or any other isencry value
    // treats the reply as Base64 text.
    if (session.m_asEncry == "false") return reply;
    // The key is checked before decoding, so a missing key fails without any work being spent on a
    // large reply.
    const std::string& key = scrambleKey();
    std::string bytes;
    // Base64Decode2 never fails, so a reply that was not actually scrambled gives meaningless
    // bytes rather than an error; such a mistake surfaces only later, if at all, when the text is
    // parsed as XML.
    Base64Decode2(reply, bytes);
    // The symmetric XOR with the same key restores the XML text.
    SetEncrypt(bytes, key);
    return bytes;
}

std::string DecodeResponse(const Session& session, std::string&& reply) {
    if (session.m_asEncry == "false") return std::move(reply);
    const std::string& key = scrambleKey();
    // Decoding in the moved string's own buffer keeps only one copy of a large reply alive; Base64
    // output is shorter than its input, so it fits.
    std::string bytes = std::move(reply);
    Base64DecodeInPlace(bytes);
    SetEncrypt(bytes, key);
    return bytes;
}

namespace {

// Text values are read with child_value(), so they can live inside their elements: about half the
// nodes of a print-data reply, and with them much of the document's memory and parse time.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// Shared by both loaders: the parse result is checked first, then a root element with an errno
// child whose text is an integer is required; xml_data is optional and stays a null node when
// absent.
ResponseEnvelope readEnvelope(pugi::xml_document& doc, const pugi::xml_parse_result& parsed) {
    if (!parsed)
        throw ReplyError(platform::withArgs(
            platform::translate("vx::ReplyError", "The reply is not well-formed XML (%1 at offset %2)"),
            {parsed.description(), std::to_string(parsed.offset)}));
    ResponseEnvelope envelope;
    envelope.element = doc.document_element();
    if (!envelope.element)
        throw ReplyError(platform::translate("vx::ReplyError", "The reply holds no XML element"));
    pugi::xml_node errnum = envelope.element.child("errno");
    if (!errnum) throw ReplyError(platform::translate("vx::ReplyError", "The reply has no errno"));
    // The errno text is read raw, not through ReplyText, so it is not unescaped; e.g. "-1" gives
    // -1, while "abc" throws with the element's offset.
    auto value = platform::tryStrToInt(errnum.child_value());
    if (!value)
        throw ReplyError(platform::withArgs(
            platform::translate("vx::ReplyError", "The reply's errno at offset %1 is not an integer"),
            {std::to_string(errnum.offset_debug())}));
    envelope.errnum = *value;
    envelope.data = envelope.element.child("xml_data");
    return envelope;
}

} // namespace

ResponseEnvelope LoadEnvelope(pugi::xml_document& doc, std::string_view xml) {
    // The document is emptied first, so nodes of an earlier reply are gone even when this parse
    // fails.
    doc.reset();
    return readEnvelope(doc, doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8));
}

ResponseEnvelope LoadEnvelopeInPlace(pugi::xml_document& doc, std::string&& xml) {
    doc.reset();
    const size_t size = xml.size();
    // pugixml's own allocator is used because load_buffer_inplace_own hands the buffer to the
    // document to free; one byte is asked for an empty reply so that it is not taken for a failed
    // allocation.
    void* buffer = pugi::get_memory_allocation_function()(size == 0 ? 1 : size);
    if (!buffer) throw ReplyError(platform::translate("vx::ReplyError", "The reply is too large to be read"));
    std::memcpy(buffer, xml.data(), size);
    std::string().swap(xml); // give the text's memory back before the document grows
    // From here the document owns the buffer, and with embedded pcdata the text values live inside
    // it.
    return readEnvelope(doc, doc.load_buffer_inplace_own(buffer, size, kParseOptions, pugi::encoding_utf8));
}

namespace {

// The reason of a failed decoding quotes the text, so it is left out here: reply text is never shown.
std::string decodedText(std::string_view raw, const char* name) {
    // The original exception's message is dropped; only the element name reaches the ReplyError.
    try {
        return DecodeEscapedText(raw);
    } catch (const std::exception&) {
        throw ReplyError(platform::withArgs(
            platform::translate("vx::ReplyError",
                                "The reply's %1 is not escaped text (\\u escapes or hexadecimal UTF-8)"),
            {name}));
    }
}

} // namespace

// Only the root's direct children are scanned, and the first errno, errmsg and xml_data each count
// once while later duplicates are skipped. errmsg is only located during the scan and is read and
// decoded only when errno is -1, so a bad errmsg on a successful reply goes unnoticed.
StreamedEnvelope ReadEnvelopeStreamed(std::string_view xml,
                                      const std::function<void(platform::XmlReader&)>& readData) {
    StreamedEnvelope envelope;
    std::optional<std::string> errnum;
    size_t errnumOffset = 0;
    std::optional<platform::XmlElement> errmsg;
    try {
        platform::XmlReader reader(xml);
        platform::XmlElement root, child;
        if (!reader.nextChild(root))
            throw ReplyError(platform::translate("vx::ReplyError", "The reply holds no XML element"));
        // One scratch string serves every readText call; errnum copies its text at once because
        // the returned view may refer to scratch, which later reads overwrite.
        std::string scratch;
        while (reader.nextChild(child)) {
            if (child.name == "errno" && !errnum) {
                errnumOffset = child.contentBegin;
                errnum = std::string(reader.readText(scratch));
            } else if (child.name == "errmsg" && !errmsg) {
                errmsg = child;
                reader.skip();
            } else if (child.name == "xml_data" && !envelope.hasData) {
                envelope.hasData = true;
                // The callback runs inside the try, so an XmlError it throws becomes a ReplyError
                // while its other exceptions pass through.
                readData(reader);
            } else {
                reader.skip();
            }
        }
        // Whatever follows the envelope must be well-formed too.
        while (reader.nextChild(child))
            reader.skip();
        // errno is checked only after the whole text has been read, so a malformed tail is
        // reported before a missing errno.
        if (!errnum) throw ReplyError(platform::translate("vx::ReplyError", "The reply has no errno"));
        auto value = platform::tryStrToInt(*errnum);
        if (!value)
            throw ReplyError(platform::withArgs(
                platform::translate("vx::ReplyError", "The reply's errno at offset %1 is not an integer"),
                {std::to_string(errnumOffset)}));
        envelope.errnum = *value;
        if (envelope.errnum == -1) {
            if (!errmsg) throw ReplyError(platform::translate("vx::ReplyError", "The reply has no errmsg"));
            // A second reader, positioned at the saved errmsg element in the same text, reads its
            // content now.
            platform::XmlReader text(xml, *errmsg);
            envelope.errmsg = platform::escapeControls(decodedText(text.readText(scratch), "errmsg"));
        }
    } catch (const platform::XmlError& e) {
        // Only XML syntax errors are wrapped here; a ReplyError from inside the try passes on
        // unchanged.
        throw ReplyError(platform::withArgs(
            platform::translate("vx::ReplyError", "The reply is not well-formed XML (%1)"), {e.what()}));
    }
    return envelope;
}

// A present but empty child is decoded like any other text; only a missing child gives nullopt.
std::optional<std::string> OptionalReplyText(pugi::xml_node parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    if (!child) return std::nullopt;
    return decodedText(child.child_value(), name);
}

// Built on OptionalReplyText so that both report a decoding failure the same way; only absence
// adds its own error, which names the element.
std::string ReplyText(pugi::xml_node parent, const char* name) {
    auto text = OptionalReplyText(parent, name);
    if (!text)
        throw ReplyError(
            platform::withArgs(platform::translate("vx::ReplyError", "The reply has no %1"), {name}));
    return *text;
}

} // namespace vx
