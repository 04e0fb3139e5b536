// Whatever a server sends, reading the reply ends in a result or a ReplyError: the first byte picks
// plain or scrambled, the rest is the reply body.
#include "core/process_config.h"
#include "core/session.h"
#include "net/reply.h"
#include "net/template_files.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Every text of the payload, as the consumers read them: rows of "list", elements of xml_data.
void readPayload(pugi::xml_node data) {
    for (pugi::xml_node child : data.children()) {
        (void)vx::OptionalReplyText(data, child.name());
        for (pugi::xml_node row : child.children())
            for (pugi::xml_node column : row.children())
                (void)vx::OptionalReplyText(row, column.name());
    }
    (void)vx::ReadTemplateLocation(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool keyed = [] {
        vx::SetProcessConfig({"5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B"});
        return true;
    }();
    (void)keyed;
    vx::Session session;
    session.m_asEncry = (data[0] & 1) ? "false" : "true";
    const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        pugi::xml_document doc;
        vx::ResponseEnvelope envelope = vx::LoadEnvelope(doc, vx::DecodeResponse(session, reply));
        if (!envelope.element) std::abort();
        if (envelope.errnum == -1) (void)vx::ReplyText(envelope.element, "errmsg");
        readPayload(envelope.data);
    } catch (const vx::ReplyError&) {
    }
    return 0;
}
