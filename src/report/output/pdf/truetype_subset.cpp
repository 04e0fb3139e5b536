// Subsets of TrueType fonts for embedding: only the used glyphs (and the components of composite
// glyphs), renumbered from 0, with loca, hmtx and the table checksums made anew.
#include "report/output/pdf/truetype_subset.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vx::report {

namespace {

std::uint16_t be16(std::string_view b, std::size_t at) {
    return sfntU16(b, at);
}
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(be16(b, at)) << 16) | be16(b, at + 2);
}

// Each component reference inside a composite glyph's data, as the byte offset of its glyph index.
template <typename Visit> void forEachComponent(const char* data, std::uint32_t length, Visit visit) {
    auto u16 = [data](std::uint32_t at) {
        return std::uint16_t((std::uint8_t(data[at]) << 8) | std::uint8_t(data[at + 1]));
    };
    // Offset 0 holds numberOfContours, and a negative value marks a composite glyph; components
    // start after the 10-byte glyph header. Simple, empty or header-only glyphs visit nothing.
    if (length <= 10 || std::int16_t(u16(0)) >= 0) return;
    std::uint32_t pos = 10;
    for (;;) {
        // Each component record needs at least its flags and its glyph index, 4 bytes.
        if (pos + 4 > length) break;
        const std::uint16_t flags = u16(pos);
        visit(pos + 2, u16(pos + 2));
        // Bit 0x0001 makes the two arguments 16-bit words (4 bytes) instead of bytes (2). The
        // transform then adds 2, 4 or 8 bytes. For example, flags 0x0021 move pos by 8 and go on,
        // because 0x0020 says more components follow.
        pos += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            pos += 2;
        else if (flags & 0x0040)
            pos += 4;
        else if (flags & 0x0080)
            pos += 8;
        if (!(flags & 0x0020)) break;
    }
}

} // namespace

// Builds the closure of kept glyphs, gives them new ids in ascending old-id order, rebuilds glyf,
// loca and hmtx with long offsets and one long metric per glyph, then assembles a new font with a
// sorted table directory and fresh checksums.
FontSubset subsetTrueType(const SfntTables& tables, const std::set<std::uint32_t>& used) {
    auto table = [&](std::string_view tag) {
        const auto it = tables.find(tag);
        return it == tables.end() ? std::string_view() : it->second;
    };
    const std::string_view head = table("head"), maxp = table("maxp"), loca = table("loca"),
                           glyf = table("glyf"), hhea = table("hhea"), hmtx = table("hmtx");
    if (head.size() < 54 || maxp.size() < 6) throw std::runtime_error("font without head/maxp tables");
    // indexToLocFormat at offset 50 of head: nonzero means 32-bit loca entries. Short entries hold
    // half the byte offset, hence the doubling below.
    const bool longLoca = be16(head, 50) != 0;
    const int numGlyphs = be16(maxp, 4);
    auto offset = [&](int gid) -> std::uint32_t {
        // A loca too short for the id yields 0, so such a glyph gets no outline rather than a read
        // past the table.
        if (longLoca) return 4 * std::size_t(gid + 1) <= loca.size() ? be32(loca, 4 * gid) : 0;
        return 2 * std::size_t(gid + 1) <= loca.size() ? std::uint32_t(be16(loca, 2 * gid)) * 2 : 0;
    };
    auto outline = [&](std::uint32_t gid) -> std::string_view {
        if (int(gid) >= numGlyphs) return {};
        const std::uint32_t start = offset(int(gid)), end = offset(int(gid) + 1);
        // Empty glyphs (end equal to start) and entries pointing past glyf both give an empty
        // view. The glyph is then kept with no outline.
        if (end <= start || end > std::uint32_t(glyf.size())) return {};
        return {glyf.data() + start, end - start};
    };
    // Composite glyphs bring their components; glyph 0 (.notdef) always stays first.
    std::set<std::uint32_t> keep(used.begin(), used.end());
    keep.insert(0);
    // Only ids that are newly inserted get pushed, so each glyph is scanned at most once, even
    // with shared or repeated components.
    std::vector<std::uint32_t> queue(keep.begin(), keep.end());
    while (!queue.empty()) {
        const std::string_view data = outline(queue.back());
        queue.pop_back();
        forEachComponent(data.data(), std::uint32_t(data.size()),
                         [&](std::uint32_t, std::uint16_t component) {
                             if (keep.insert(component).second) queue.push_back(component);
                         });
    }
    // New glyph ids and numGlyphs are 16-bit.
    if (keep.size() > 0xFFFF) throw std::runtime_error("too many glyphs for one embedded font");

    FontSubset subset;
    // std::set iterates ascending, so glyph 0 becomes 0 and the order is kept. For example, used
    // {5, 3} gives keep {0, 3, 5} and new ids 0, 1, 2.
    for (std::uint32_t gid : keep)
        subset.newGlyph.emplace(gid, std::uint16_t(subset.newGlyph.size()));
    const int glyphCount = int(keep.size());
    // numberOfHMetrics sits at offset 34 of hhea and is taken as at least 1. Without a usable
    // hhea, longMetrics is 0 and neither hhea nor hmtx is written.
    const int longMetrics = hhea.size() >= 36 ? std::max(1, int(be16(hhea, 34))) : 0;

    std::string newGlyf, newLoca, newHmtx;
    for (std::uint32_t gid : keep) {
        // The entry is written before the outline is appended, so it is this glyph's start; the
        // last entry is added after the loop.
        appendSfnt32(newLoca, std::uint32_t(newGlyf.size()));
        const std::string_view data = outline(gid);
        const std::size_t at = newGlyf.size();
        newGlyf.append(data);
        // Component references inside the copied outline are rewritten in place to the new ids.
        forEachComponent(data.data(), std::uint32_t(data.size()),
                         [&](std::uint32_t pos, std::uint16_t component) {
                             const auto it = subset.newGlyph.find(component);
                             const std::uint16_t renumbered = it == subset.newGlyph.end() ? 0 : it->second;
                             newGlyf[at + pos] = char(renumbered >> 8);
                             newGlyf[at + pos + 1] = char(renumbered & 0xFF);
                         });
        // Padding keeps every glyph start on a 4-byte boundary.
        while (newGlyf.size() % 4)
            newGlyf += '\0';
        if (longMetrics) {
            // Every glyph gets a long metric: glyphs past the original long ones take the last
            // advance and their own side bearing.
            const int last = std::min(int(gid), longMetrics - 1);
            const std::size_t advanceAt = 4 * std::size_t(last);
            const std::size_t bearingAt =
                int(gid) < longMetrics
                    ? advanceAt + 2
                    : 4 * std::size_t(longMetrics) + 2 * std::size_t(int(gid) - longMetrics);
            // Reads past the end of hmtx give 0 instead of failing.
            appendSfnt16(newHmtx, advanceAt + 2 <= std::size_t(hmtx.size()) ? be16(hmtx, int(advanceAt)) : 0);
            appendSfnt16(newHmtx, bearingAt + 2 <= std::size_t(hmtx.size()) ? be16(hmtx, int(bearingAt)) : 0);
        }
    }
    appendSfnt32(newLoca, std::uint32_t(newGlyf.size()));

    std::string newHead(head);
    // checkSumAdjustment must be zero while the checksums are computed.
    newHead[8] = newHead[9] = newHead[10] = newHead[11] = 0; // checkSumAdjustment, set below
    newHead[50] = 0;
    newHead[51] = 1; // long offsets
    std::string newMaxp(maxp);
    newMaxp[4] = char(glyphCount >> 8);
    newMaxp[5] = char(glyphCount & 0xFF);
    std::map<std::string, std::string> out = {
        {"glyf", newGlyf}, {"head", newHead}, {"loca", newLoca}, {"maxp", newMaxp}};
    if (longMetrics) {
        std::string newHhea(hhea);
        // Every kept glyph now has a long metric, so numberOfHMetrics equals the glyph count.
        newHhea[34] = char(glyphCount >> 8);
        newHhea[35] = char(glyphCount & 0xFF);
        out["hhea"] = newHhea;
        out["hmtx"] = newHmtx;
    }
    // Hinting tables are copied unchanged, and only when present.
    for (const char* tag : {"cvt ", "fpgm", "prep"}) {
        if (const std::string_view t = table(tag); !t.empty()) out[tag] = std::string(t);
    }
    // std::map keeps the tags in ascending order, which is the order the table directory needs.
    const std::uint16_t n = static_cast<std::uint16_t>(out.size());
    // searchRange, entrySelector and rangeShift. For example, n = 6 gives power 4 and log2 2, so
    // the values are 64, 2 and 96 − 64 = 32.
    std::uint16_t power = 1, log2 = 0;
    while (power * 2 <= n)
        power *= 2, ++log2;
    std::string font;
    appendSfnt32(font, 0x00010000);
    appendSfnt16(font, n);
    appendSfnt16(font, power * 16u);
    appendSfnt16(font, log2);
    appendSfnt16(font, n * 16u - power * 16u);
    // Table data begins after the 12-byte offset table and one 16-byte directory record per table.
    std::uint32_t at = 12 + 16u * n;
    std::string body;
    std::size_t headAt = 0;
    for (const auto& [tag, data] : out) {
        font += tag;
        appendSfnt32(font, sfntChecksum(data));
        appendSfnt32(font, at + std::uint32_t(body.size()));
        appendSfnt32(font, std::uint32_t(data.size()));
        // The position of head is remembered so its checkSumAdjustment can be patched once the
        // whole font exists.
        if (tag == "head") headAt = at + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    font += body;
    // The whole-font checksum is taken while the adjustment is still zero. Adding the adjustment
    // makes the font sum to the constant.
    std::uint32_t adjustment = 0xB1B0AFBAu - sfntChecksum(font);
    for (int k = 0; k < 4; ++k)
        font[headAt + 8 + std::size_t(k)] = char((adjustment >> (24 - 8 * k)) & 0xFF);
    subset.program = std::move(font);
    return subset;
}

void appendSfnt16(std::string& out, std::uint32_t value) {
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

void appendSfnt32(std::string& out, std::uint32_t value) {
    appendSfnt16(out, value >> 16);
    appendSfnt16(out, value & 0xFFFF);
}

std::uint16_t sfntU16(std::string_view table, std::size_t at) {
    return static_cast<std::uint16_t>((std::uint8_t(table[at]) << 8) | std::uint8_t(table[at + 1]));
}

std::uint32_t sfntChecksum(std::string_view data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? std::uint8_t(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

SfntTables readSfntTables(std::string_view file) {
    if (file.size() < 12) throw std::runtime_error("not a TrueType font: too short");
    const std::uint16_t count = be16(file, 4);
    // The check guards the directory reads below against a count that claims more entries than the
    // bytes hold.
    if (12 + 16 * std::size_t(count) > file.size())
        throw std::runtime_error("not a TrueType font: the table directory is cut off");
    SfntTables tables;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t entry = 12 + 16 * k;
        const std::uint32_t offset = be32(file, entry + 8), length = be32(file, entry + 12);
        // Written as a subtraction so that offset plus length cannot overflow.
        if (offset > file.size() || length > file.size() - offset)
            throw std::runtime_error("not a TrueType font: a table lies outside the file");
        // The values are views into `file`, so they stay valid only while the caller keeps those
        // bytes.
        tables.emplace(std::string(file.substr(entry, 4)), file.substr(offset, length));
    }
    return tables;
}

} // namespace vx::report
