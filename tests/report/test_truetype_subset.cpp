// TrueType subsets checked on font bytes: a small face built here (simple and nested composite
// glyphs, short loca, fewer long metrics than glyphs) and an installed face. Each subset must be a
// well-formed font: a consistent loca over glyf, right table checksums and whole-font adjustment,
// components renumbered to glyphs that are in the subset.
#include "report/output/pdf/truetype_subset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace vx::report {
namespace {

constexpr auto put16 = appendSfnt16;
constexpr auto put32 = appendSfnt32;
std::uint32_t u32(std::string_view s, std::size_t at) {
    return (std::uint32_t(sfntU16(s, at)) << 16) | sfntU16(s, at + 2);
}

// Sum of big-endian words, written out here rather than taken from the subsetter.
std::uint32_t wordSum(std::string_view data) {
    std::string padded(data);
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < padded.size(); i += 4)
        sum += u32(padded, i);
    return sum;
}

std::string simpleGlyph(char marker) {
    std::string g;
    put16(g, 1); // one contour
    for (int k = 0; k < 4; ++k)
        put16(g, 0);             // bounding box
    g += std::string(5, marker); // stands for the outline
    return g;
}

// A composite glyph: each component with word arguments, MORE_COMPONENTS on all but the last.
std::string compositeGlyph(const std::vector<std::uint16_t>& components) {
    std::string g;
    put16(g, 0xFFFF); // numberOfContours -1
    for (int k = 0; k < 4; ++k)
        put16(g, 0);
    for (std::size_t i = 0; i < components.size(); ++i) {
        put16(g, 0x0001 | (i + 1 < components.size() ? 0x0020 : 0)); // ARG_1_AND_2_ARE_WORDS
        put16(g, components[i]);
        put32(g, 0); // dx, dy
    }
    return g;
}

struct Face {
    std::vector<std::string> glyphs;
    std::map<std::string, std::string> tables;
    std::string file;
};

// Glyphs: 0 .notdef, 1 unused, 2 simple, 3 unused, 4 composite of 2 and 6, 5 unused, 6 simple,
// 7 composite of 4 (nested). Three long metrics: glyphs 3.. share the last advance.
Face testFace() {
    Face f;
    f.glyphs = {simpleGlyph('n'),       simpleGlyph('a'), simpleGlyph('b'),       simpleGlyph('c'),
                compositeGlyph({2, 6}), simpleGlyph('d'), simpleGlyph('e') + "x", compositeGlyph({4})};
    std::string glyf, loca;
    for (const std::string& g : f.glyphs) {
        put16(loca, std::uint32_t(glyf.size() / 2)); // short offsets count words
        glyf += g;
        if (glyf.size() % 2) glyf += '\0';
    }
    put16(loca, std::uint32_t(glyf.size() / 2));
    std::string head(54, '\0');
    head[18] = 0x08; // unitsPerEm 2048
    head[51] = 0;    // short loca
    std::string maxp;
    put32(maxp, 0x00005000);
    put16(maxp, std::uint32_t(f.glyphs.size()));
    std::string hhea(36, '\0');
    hhea[35] = 3; // numberOfHMetrics
    std::string hmtx;
    for (int g = 0; g < 3; ++g) {
        put16(hmtx, 500 + 100 * g); // advance
        put16(hmtx, 10 + g);        // left side bearing
    }
    for (int g = 3; g < int(f.glyphs.size()); ++g)
        put16(hmtx, 10 + g);
    f.tables = {{"head", head}, {"maxp", maxp}, {"hhea", hhea},  {"hmtx", hmtx},
                {"loca", loca}, {"glyf", glyf}, {"fpgm", "FPGM"}};
    // As a file too, for readSfntTables.
    put32(f.file, 0x00010000);
    put16(f.file, std::uint32_t(f.tables.size()));
    put16(f.file, 0);
    put16(f.file, 0);
    put16(f.file, 0);
    std::uint32_t at = 12 + 16 * std::uint32_t(f.tables.size());
    std::string body;
    for (const auto& [tag, data] : f.tables) {
        f.file += tag;
        put32(f.file, wordSum(data));
        put32(f.file, at + std::uint32_t(body.size()));
        put32(f.file, std::uint32_t(data.size()));
        body += data;
        body.resize((body.size() + 3) / 4 * 4, '\0');
    }
    f.file += body;
    return f;
}

// The checks every subset must pass; returns the glyph data by new id.
std::vector<std::string_view> expectWellFormed(const FontSubset& subset, std::size_t glyphCount) {
    const std::string& font = subset.program;
    const SfntTables tables = readSfntTables(font);
    const std::uint16_t count = sfntU16(font, 4);
    EXPECT_EQ(count, tables.size());
    for (std::size_t k = 0; k < count; ++k) {
        const std::string tag = font.substr(12 + 16 * k, 4);
        const std::uint32_t offset = u32(font, 12 + 16 * k + 8);
        EXPECT_EQ(offset % 4, 0u) << tag;
        std::string data(tables.at(tag));
        if (tag == "head") data.replace(8, 4, 4, '\0'); // the adjustment is not part of its sum
        EXPECT_EQ(u32(font, 12 + 16 * k + 4), wordSum(data)) << "checksum of " << tag;
    }
    EXPECT_EQ(wordSum(font), 0xB1B0AFBAu) << "checkSumAdjustment";

    const std::string_view head = tables.at("head"), loca = tables.at("loca"), glyf = tables.at("glyf");
    EXPECT_EQ(sfntU16(head, 50), 1) << "long loca";
    EXPECT_EQ(sfntU16(tables.at("maxp"), 4), glyphCount);
    EXPECT_EQ(loca.size(), 4 * (glyphCount + 1));
    std::vector<std::string_view> glyphs;
    for (std::size_t g = 0; g < glyphCount && loca.size() >= 4 * (g + 2); ++g) {
        const std::uint32_t start = u32(loca, 4 * g), end = u32(loca, 4 * g + 4);
        EXPECT_LE(start, end);
        EXPECT_LE(end, glyf.size());
        glyphs.push_back(glyf.substr(start, end - start));
    }
    if (loca.size() >= 4) {
        EXPECT_EQ(u32(loca, loca.size() - 4), glyf.size()) << "loca ends at glyf's end";
    }
    // Components of composites point inside the subset.
    for (std::string_view g : glyphs) {
        if (g.size() <= 10 || std::int16_t(sfntU16(g, 0)) >= 0) continue;
        for (std::size_t pos = 10; pos + 4 <= g.size();) {
            const std::uint16_t flags = sfntU16(g, pos);
            EXPECT_LT(sfntU16(g, pos + 2), glyphCount) << "component outside the subset";
            if (!(flags & 0x0020)) break; // MORE_COMPONENTS
            pos += 4 + ((flags & 0x0001) ? 4 : 2) +
                   ((flags & 0x0008)   ? 2
                    : (flags & 0x0040) ? 4
                    : (flags & 0x0080) ? 8
                                       : 0);
        }
    }
    return glyphs;
}

TEST(TrueTypeSubset, KeepsUsedGlyphsAndTheirComponentsRenumbered) {
    const Face face = testFace();
    const SfntTables tables = readSfntTables(face.file);
    ASSERT_EQ(tables.size(), face.tables.size());
    for (const auto& [tag, data] : face.tables)
        EXPECT_EQ(tables.at(tag), data) << tag;

    const FontSubset subset = subsetTrueType(tables, {7});
    const std::unordered_map<std::uint32_t, std::uint16_t> renumbered = {
        {0, 0}, {2, 1}, {4, 2}, {6, 3}, {7, 4}};
    EXPECT_EQ(subset.newGlyph, renumbered);
    const auto glyphs = expectWellFormed(subset, renumbered.size());
    ASSERT_EQ(glyphs.size(), 5u);

    // Simple glyphs keep their bytes (padded to four); composites point at the new ids.
    for (const auto& [old, now] : renumbered) {
        const std::string& original = face.glyphs[old];
        if (old == 4 || old == 7) continue;
        EXPECT_EQ(glyphs[now].substr(0, original.size()), original) << "glyph " << old;
        EXPECT_EQ(glyphs[now].size() % 4, 0u);
    }
    EXPECT_EQ(glyphs[2].substr(0, 26), compositeGlyph({1, 3})) << "composite 4 -> components 2, 6 renumbered";
    EXPECT_EQ(glyphs[4].substr(0, 18), compositeGlyph({2})) << "composite 7 -> component 4 renumbered";

    // Every kept glyph has a long metric: its own below numberOfHMetrics, else the last advance.
    const SfntTables out = readSfntTables(subset.program);
    EXPECT_EQ(sfntU16(out.at("hhea"), 34), 5);
    const std::string_view hmtx = out.at("hmtx");
    ASSERT_EQ(hmtx.size(), 5u * 4);
    const std::pair<int, int> metrics[] = {{500, 10}, {700, 12}, {700, 14}, {700, 16}, {700, 17}};
    for (std::size_t g = 0; g < 5; ++g) {
        EXPECT_EQ(sfntU16(hmtx, 4 * g), metrics[g].first) << "advance of new glyph " << g;
        EXPECT_EQ(sfntU16(hmtx, 4 * g + 2), metrics[g].second) << "bearing of new glyph " << g;
    }
    EXPECT_EQ(out.at("fpgm"), "FPGM") << "hinting programs carried";
}

TEST(TrueTypeSubset, RejectsWhatIsNotAFont) {
    const std::string cases[] = {"", "\x00\x01\x00\x00\x00\x09",
                                 std::string("\x00\x01\x00\x00\x00\x01", 6) + std::string(6, '\0') + "glyf" +
                                     std::string("\0\0\0\0\0\0\x10\0\0\0\0\x10", 12)};
    for (const std::string& bytes : cases)
        EXPECT_THROW(readSfntTables(bytes), std::runtime_error) << bytes.size() << " bytes";
    EXPECT_THROW(subsetTrueType({}, {1}), std::runtime_error) << "no head and maxp";
}

TEST(TrueTypeSubset, InstalledFaceWithCompositeGlyphs) {
    const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (fonts-dejavu-core)";
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const SfntTables tables = readSfntTables(file);
    // The first composite glyphs of the face (accented letters), found from its own loca.
    const std::string_view head = tables.at("head"), loca = tables.at("loca"), glyf = tables.at("glyf");
    const bool longLoca = sfntU16(head, 50) != 0;
    auto offset = [&](std::size_t g) { return longLoca ? u32(loca, 4 * g) : 2u * sfntU16(loca, 2 * g); };
    std::set<std::uint32_t> used = {36}; // and a simple one
    const std::size_t glyphCount = sfntU16(tables.at("maxp"), 4);
    for (std::size_t g = 1; g < glyphCount && used.size() < 6; ++g) {
        const std::uint32_t start = offset(g);
        if (offset(g + 1) - start > 10 && std::int16_t(sfntU16(glyf, start)) < 0)
            used.insert(std::uint32_t(g));
    }
    ASSERT_GT(used.size(), 3u) << "no composite glyphs found";
    const FontSubset subset = subsetTrueType(tables, used);
    EXPECT_GT(subset.newGlyph.size(), used.size()) << "components come along";
    for (std::uint32_t g : used)
        EXPECT_TRUE(subset.newGlyph.count(g)) << "glyph " << g;
    expectWellFormed(subset, subset.newGlyph.size());
    EXPECT_LT(subset.program.size(), file.size() / 10);
}

} // namespace
} // namespace vx::report
