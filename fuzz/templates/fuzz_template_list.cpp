// Run: fuzz_template_list -max_len=65536 CORPUS_DIR fuzz/seeds/fuzz_template_list
// The template list reply as design mode lists it on standard output: whatever the service sends,
// the listing is one line a row of four tab-separated values, shows no raw control or invisible
// character (one that could forge a line or hide or reorder what a reader sees) and never the
// key. The first byte picks a plain or scrambled reply, the rest is the reply body.
#include "core/process_config.h"
#include "core/secret_key.h"
#include "core/session.h"
#include "net/reply.h"
#include "platform/dataset.h"
#include "templates/template_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kKey = "5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B";

// A raw C0 control other than tab and newline, DEL, a C1 control, a line or paragraph separator
// or a bidi control.
bool showsRaw(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return true;
        const auto next = [&](std::size_t k) {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        };
        if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return true;
        if (c == 0xE2 && next(1) == 0x80 && next(2) >= 0xA8 && next(2) <= 0xAE) return true;
        if (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const bool keyed = [] {
        vx::SetProcessConfig({kKey});
        vx::KeepOutOfSight(kKey);
        return true;
    }();
    (void)keyed;
    vx::Session session;
    session.m_asEncry = (data[0] & 1) ? "false" : "true";
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    vx::platform::DataSet rows;
    vx::templates::DefineTemplateFields(rows);
    rows.createDataSet();
    try {
        pugi::xml_document doc;
        vx::ResponseEnvelope envelope = vx::LoadEnvelope(doc, vx::DecodeResponse(session, reply));
        vx::templates::AppendTemplateRows(rows, envelope.data);
    } catch (const vx::ReplyError&) {
        // The rows before the bad one stay, and are listed.
    }
    const std::string listing = vx::templates::TemplateListing(rows);
    if (std::count(listing.begin(), listing.end(), '\n') != rows.recordCount()) std::abort();
    if (std::count(listing.begin(), listing.end(), '\t') != 3 * rows.recordCount()) std::abort();
    if (showsRaw(listing)) std::abort();
    if (listing.find(kKey) != std::string::npos) std::abort();
    return 0;
}
