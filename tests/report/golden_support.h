#pragma once
// Golden text files for layout: tests/report/golden/NAME.txt holds the expected dump of every page.
// Run with VX_UPDATE_GOLDEN=1 to rewrite them after a reviewed change.
#include "report/layout/layout.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

// Layout options with a fixed print date, so pages compare equal from run to run.
inline report::LayoutOptions fixedDate() {
    report::LayoutOptions o;
    o.printDate = platform::dateTimeFromCivil({2026, 1, 5, 9, 30, 0});
    return o;
}

inline std::string dumpDocument(const report::Document& doc) {
    std::string out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out += report::dumpPage(doc.page(i));
    return out;
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// On a mismatch, shows the first differing line with a few lines around it, so the failure says
// what moved.
inline void expectGolden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(VX_SOURCE_DIR) + "/tests/report/golden/" + name + ".txt";
    if (std::getenv("VX_UPDATE_GOLDEN")) {
        writeFile(path, actual);
        return;
    }
    const std::string expected = readFile(path);
    if (expected == actual) return;
    auto e = splitLines(expected), a = splitLines(actual);
    std::size_t i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i])
        ++i;
    std::ostringstream msg;
    msg << "layout differs from " << path << " at line " << i + 1 << " (expected " << e.size()
        << " lines, got " << a.size() << ")\n";
    for (std::size_t k = i >= 3 ? i - 3 : 0; k < i + 4; ++k) {
        if (k < e.size()) msg << "  expected " << k + 1 << ": " << e[k] << "\n";
        if (k < a.size()) msg << "  actual   " << k + 1 << ": " << a[k] << "\n";
    }
    ADD_FAILURE() << msg.str();
}

} // namespace vx::test
