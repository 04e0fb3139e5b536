#pragma once
// Replies as the print service sends them: an envelope (errno, errmsg, xml_data) whose text values
// are escaped, serialised without an XML declaration, and optionally scrambled.
#include "core/escaped_text.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vx::service {

using vx::EscapeText; // core/escaped_text.h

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
