/*
 * Builds reply envelopes as pugixml trees. A new Reply starts as <response> with errno 0 and an
 * empty errmsg; failure sets errno to -1. data adds the xml_data element only once, and xml
 * serialises without indentation or declaration.
 */
#include "reply_writer.h"

#include "net/mime64.h"

#include <sstream>

namespace vx::service {

Reply::Reply() {
    envelope_ = doc_.append_child("response");
    envelope_.append_child("errno").text().set("0");
    envelope_.append_child("errmsg");
}

Reply Reply::failure(std::string_view message) {
    Reply reply;
    reply.envelope_.child("errno").text().set("-1");
    reply.setMessage(message);
    return reply;
}

void Reply::setMessage(std::string_view message) {
    envelope_.child("errmsg").text().set(EscapeText(message).c_str());
}

pugi::xml_node Reply::data() {
    pugi::xml_node data = envelope_.child("xml_data");
    return data ? data : envelope_.append_child("xml_data");
}

std::string Reply::xml() const {
    std::ostringstream out;
    doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

pugi::xml_node AddText(pugi::xml_node parent, const char* name, std::string_view value) {
    pugi::xml_node node = parent.append_child(name);
    // An empty value leaves the element without a text node, so it is written as <name/>.
    if (!value.empty()) node.text().set(EscapeText(value).c_str());
    return node;
}

std::string Scramble(std::string text, std::string_view key) {
    SetEncrypt(text, key);
    return Base64Encode2(text);
}

} // namespace vx::service
