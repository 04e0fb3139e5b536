#pragma once
// What a PDF file says, read back with poppler's tools: its page count and where a word stands.
#include "support/process.h"

#include <regex>
#include <string>
#include <utility>

namespace vx::test {

// The number of pages pdfinfo finds; -1 when it reads none.
inline int pdfPageCount(const std::string& pdf) {
    const std::string info = runProcess({"/usr/bin/pdfinfo", pdf}).out;
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// The text of page `page` (from 1).
inline std::string pdfPageText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return runProcess({"/usr/bin/pdftotext", "-f", n, "-l", n, pdf, "-"}).out;
}

// Where pdftotext puts the first `word` of a PDF's first page: its left and top edge in points;
// {-1, -1} when it is not there.
inline std::pair<double, double> pdfWordPosition(const std::string& pdf, const std::string& word) {
    const std::string html = runProcess({"/usr/bin/pdftotext", "-bbox", "-l", "1", pdf, "-"}).out;
    std::smatch m;
    const std::regex re("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "<");
    if (!std::regex_search(html, m, re)) return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

} // namespace vx::test
