#pragma once
// Reading a print-service reply: connection-failure check, unscrambling, the envelope
// (errno, errmsg, xml_data) and its escaped text values.
#include "core/session.h"
#include "platform/xml_reader.h"

#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

// A reply that cannot be read: undecodable, not well-formed, errno missing or not an integer,
// a required element missing or an escaped value that does not decode.
class ReplyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// False, after showing `text` with MsgError, when it reports a connection failure
// ("连接服务失败" or "Connection service failed" anywhere); true otherwise. A cancelled request is
// false too, but shows nothing.
bool HttpMessage(const std::string& text);
// The FailureText of a request the user cancelled.
bool IsCancelledFailure(const std::string& text);

// The XML text of a reply: unchanged when the session's "isencry" is "false", otherwise Base64
// decoded and unscrambled with the process's secret_char. Throws ReplyError when the key is missing
// or shorter than two characters.
std::string DecodeResponse(const Session& session, const std::string& reply);
// The same, reusing the reply's memory for the result.
std::string DecodeResponse(const Session& session, std::string&& reply);

struct ResponseEnvelope {
    int errnum = 0;         // -1: the action failed
    pugi::xml_node element; // the envelope element itself
    pugi::xml_node data;    // xml_data; null when absent
};

// Parses decoded reply text into `doc` (replacing what it held) and reads the envelope.
// Throws ReplyError.
ResponseEnvelope LoadEnvelope(pugi::xml_document& doc, std::string_view xml);
// The same, parsing the decoded reply in place: the text's memory becomes the document's, so a
// large reply is never held twice.
ResponseEnvelope LoadEnvelopeInPlace(pugi::xml_document& doc, std::string&& xml);

// The envelope of a reply read straight from its text, without a document tree: for a reply large
// enough that a tree would cost more than the data it carries (the print data).
struct StreamedEnvelope {
    int errnum = 0;
    bool hasData = false;              // xml_data was there (and was handed to the reader)
    std::optional<std::string> errmsg; // decoded, control characters escaped; read only when errnum is -1
};
// Reads the whole reply text in one pass, checking that it is well-formed; the first xml_data is
// handed to `readData` with the reader just inside it, which must read it to its end (leaveTo).
// Throws ReplyError for what LoadEnvelope rejects, and lets what `readData` throws through.
StreamedEnvelope ReadEnvelopeStreamed(std::string_view xml,
                                      const std::function<void(platform::XmlReader&)>& readData);

// Decoded text of the child `name` of `parent`. Throws ReplyError when the child is missing or its
// text does not decode.
std::string ReplyText(pugi::xml_node parent, const char* name);
// As ReplyText, but nullopt when the child is missing.
std::optional<std::string> OptionalReplyText(pugi::xml_node parent, const char* name);

} // namespace vx
