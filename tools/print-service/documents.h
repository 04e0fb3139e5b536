#pragma once
// The sample documents (print data) of the service: one XML file per document or group of
// documents, texts unescaped (see samples/documents/). Loaded once; read-only afterwards.
#include "print/sample_document.h"

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace vx::service {

class Documents {
  public:
    // Loads every *.xml file of `folder`, expanding generated rows; throws std::runtime_error for a
    // file that is not well-formed.
    explicit Documents(const std::filesystem::path& folder);

    // The document files of a document type that hold a header row of one of `billIds`.
    std::vector<pugi::xml_node> find(const std::string& modeid,
                                     const std::vector<std::string>& billIds) const;
    // The first document file of a document type (its field lists make the field catalogue).
    pugi::xml_node first(const std::string& modeid) const;
    size_t size() const { return docs_.size(); }

  private:
    std::vector<std::unique_ptr<pugi::xml_document>> docs_;
};

// The sample documents' file form is the print library's (print/sample_document.h).
using print::ExpandRepeatedRows;
using print::SplitBillIds;

} // namespace vx::service
