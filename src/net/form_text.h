#pragma once
// The form text of a request: name=value pairs joined by "&", sent as raw UTF-8.
#include <string>
#include <string_view>

namespace vx {

// Percent-encodes "&", "=" and "+" so that a value like "A&B+C" reaches the server intact, and a
// "%" that does not begin a %XX escape ("50%"); an escape such as "%20" goes as it is, for the
// service to decode. Every other byte (Chinese text included) goes as it is.
std::string EncodeFormValue(std::string_view value);

class FormText {
  public:
    // Appends name=value ("&" before every pair but the first); the value is encoded.
    FormText& add(std::string_view name, std::string_view value);
    FormText& add(std::string_view name, int value);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

} // namespace vx
