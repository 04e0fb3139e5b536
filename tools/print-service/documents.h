#pragma once
// The sample documents (print data) of the service: one XML file per document or group of
// documents, texts unescaped (see samples/documents/). Loaded once; read-only afterwards.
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

// Replaces a row list marked repeat="N" by N rows, cycling through its pattern rows; in every text
// "{n}" becomes the row number and "{n:0W}" the row number padded with zeros to W digits.
void ExpandRepeatedRows(pugi::xml_node list);

// Splits "11,12" into its bill ids (blanks trimmed, empty items dropped).
std::vector<std::string> SplitBillIds(const std::string& text);

} // namespace vx::service
