#pragma once
// Builders for print-data payloads as the print service writes them: every text value as
// hexadecimal UTF-8.
#include "core/file_encoders.h"
#include "platform/xml_reader.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::test {

inline std::string hex(std::string_view text) {
    return StreamToHex(text);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// <list><name>HEX(type|size)</name>...</list>
inline std::string fieldList(const std::string& list, const Pairs& fields) {
    std::string xml = "<" + list + ">";
    for (const auto& [name, typeAndSize] : fields)
        xml += "<" + name + ">" + hex(typeAndSize) + "</" + name + ">";
    return xml + "</" + list + ">";
}

// <list><row><col>HEX(value)</col>...</row>...</list>
inline std::string rowList(const std::string& list, const std::vector<Pairs>& rows) {
    std::string xml = "<" + list + ">";
    for (const auto& row : rows) {
        xml += "<row>";
        for (const auto& [name, value] : row)
            xml += "<" + name + ">" + hex(value) + "</" + name + ">";
        xml += "</row>";
    }
    return xml + "</" + list + ">";
}

inline std::string headerElements(const std::string& keyField = "billid") {
    return "<keyfield>" + hex(keyField) + "</keyfield><companyname>" + hex("示例公司") +
           "</companyname><printor>" + hex("张三") + "</printor><printdate>" + hex("2026-12-15") +
           "</printdate>";
}

// A reader just inside the document element of `xml`, as the print data's steps receive a list.
class InsideRoot {
  public:
    explicit InsideRoot(std::string xml) : xml_(std::move(xml)), reader_(xml_) {
        platform::XmlElement root;
        reader_.nextChild(root);
    }
    InsideRoot(const InsideRoot&) = delete;
    InsideRoot& operator=(const InsideRoot&) = delete;
    operator platform::XmlReader&() { return reader_; }

  private:
    std::string xml_;
    platform::XmlReader reader_;
};

} // namespace vx::test
