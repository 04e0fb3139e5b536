#pragma once
// The template file format (".grf"): UTF-8 JSON, described in docs/template-format.md.
#include "report/model/json.h"
#include "report/model/template_model.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

constexpr std::string_view kTemplateFormatName = "vxprint-report";
constexpr int kTemplateFormatVersion = 1;

class TemplateError : public std::runtime_error {
  public:
    // NotATemplate: the text is no template of this format at all (another program's file, or one
    // damaged past reading); Fault: a template of this format with a fault, or a file not read.
    enum class Kind { Fault, NotATemplate };
    explicit TemplateError(const std::string& what, Kind kind = Kind::Fault)
        : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// Reads a template text; throws TemplateError with a message that names the place of the fault.
// A key that looks like a mistyped known key adds a warning naming its path to `warnings`.
ReportDefinition readTemplate(std::string_view text, std::vector<std::string>* warnings = nullptr);
// The canonical text of a template: fixed key order, defaults left out, unknown keys kept.
std::string writeTemplate(const ReportDefinition& def);

// Files: TemplateError on failure ("cannot read template file PATH: ...").
ReportDefinition loadTemplateFile(const std::string& path, std::vector<std::string>* warnings = nullptr);
void saveTemplateFile(const std::string& path, const ReportDefinition& def);

// The JSON form of one report definition (also a sub-report's "report" object).
Json reportToJson(const ReportDefinition& def);
ReportDefinition reportFromJson(const Json& json, const std::string& where, int depth);

} // namespace vx::report
