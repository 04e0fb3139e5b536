#include "reply_writer.h"

#include "net/mime64.h"
#include "platform/utf8.h"

#include <sstream>

namespace vx::service {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

std::string hexBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

void appendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0x0F];
}

// Decodes one UTF-8 sequence at `i` (already validated) and advances past it.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += 1 + extra;
    return cp;
}

} // namespace

std::string EscapeText(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii = ascii && c < 0x80;
    if (ascii || !platform::isValidUtf8(utf8)) return hexBytes(utf8);

    // A plain prefix may not hold a backslash: "\u" would start the escapes early.
    size_t prefix = 0;
    while (prefix < utf8.size() && static_cast<unsigned char>(utf8[prefix]) < 0x80 && utf8[prefix] != '\\')
        ++prefix;
    std::string out(utf8.substr(0, prefix));
    for (size_t i = prefix; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnit(out, 0xD800 + (cp >> 10));
            appendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUnit(out, cp);
        }
    }
    return out;
}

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
    if (!value.empty()) node.text().set(EscapeText(value).c_str());
    return node;
}

std::string Scramble(std::string text, std::string_view key) {
    SetEncrypt(text, key);
    return Base64Encode2(text);
}

} // namespace vx::service
