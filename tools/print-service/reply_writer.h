#pragma once
// Replies as the print service sends them: an envelope (errno, errmsg, xml_data) whose text values
// are escaped, serialised without an XML declaration, and optionally scrambled.
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vx::service {

// Escapes one text value the way the program decodes it: text with non-ASCII characters as "\u"
// escapes of its UTF-16 units (a leading run of plain ASCII stays as it is), any other text as the
// hexadecimal digits of its bytes. Invalid UTF-8 goes as hexadecimal bytes.
std::string EscapeText(std::string_view utf8);

class Reply {
  public:
    Reply();
    static Reply failure(std::string_view message); // errno -1 with that errmsg

    void setMessage(std::string_view message); // errmsg (escaped)
    // The payload element, created on first use.
    pugi::xml_node data();
    // The envelope as text, without an XML declaration.
    std::string xml() const;

  private:
    pugi::xml_document doc_;
    pugi::xml_node envelope_;
};

// Appends <name>escaped value</name> to `parent`.
pugi::xml_node AddText(pugi::xml_node parent, const char* name, std::string_view value);

// Base64 of the text XOR-scrambled with `key` (the program's unscrambling reversed).
std::string Scramble(std::string text, std::string_view key);

} // namespace vx::service
