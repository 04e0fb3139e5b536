#pragma once
// TrueType font subsets for embedding in PDF: bytes of the face's tables in, a font program with only
// the used glyphs out. Pure byte work, no font engine, so it can be tested on bytes alone.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vx::report {

// A face's tables by tag ("glyf", "cvt "...): views of bytes the caller keeps alive.
using SfntTables = std::map<std::string, std::string_view, std::less<>>;

// The tables of a TrueType font file (a single face); throws std::runtime_error when the table
// directory does not fit the bytes.
SfntTables readSfntTables(std::string_view file);

// The big-endian 16-bit number at `at` of a table.
std::uint16_t sfntU16(std::string_view table, std::size_t at);
// Appends a big-endian 16- or 32-bit number, as font tables hold them.
void appendSfnt16(std::string& out, std::uint32_t value);
void appendSfnt32(std::string& out, std::uint32_t value);

// The checksum of a table (or of a whole font): the sum of its big-endian 32-bit words, zero padded.
std::uint32_t sfntChecksum(std::string_view data);

// A font program with only the used glyphs, numbered anew from 0 in the order of their old ids;
// `newGlyph` maps an old glyph id to its new one. The PDF keeps the old ids as character ids and
// maps them through a CIDToGIDMap, so content streams need not wait for the whole glyph set. A CJK
// face's full loca and hmtx (~400 KB) are left behind, which keeps the PDF small and quick to write.
struct FontSubset {
    std::string program;
    std::unordered_map<std::uint32_t, std::uint16_t> newGlyph;
};

// Keeps glyph 0 (.notdef), the used glyphs and the components of composite glyphs among them.
// Needs head and maxp; carries loca/glyf/hhea/hmtx (rebuilt) and cvt, fpgm, prep (as they are).
// Throws std::runtime_error on a face it cannot subset.
FontSubset subsetTrueType(const SfntTables& tables, const std::set<std::uint32_t>& used);

} // namespace vx::report
