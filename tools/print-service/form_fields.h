#pragma once
// The form text of a request as the print service reads it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::service {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "%XX" becomes the byte; "+" becomes a blank, as form decoding does.
std::string PercentDecode(std::string_view text);
// name=value pairs separated by "&"; a pair without "=" has an empty value.
FormFields ParseFormText(std::string_view body);
// Value of the first pair named `name` (exact); empty when absent.
std::string FormValue(const FormFields& fields, std::string_view name);

} // namespace vx::service
