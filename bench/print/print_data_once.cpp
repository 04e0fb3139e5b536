// One cold run of the print-data path in a process of its own, for whole-process timings:
//   print_data_once write ROWS DIR   writes DIR/reply.txt (scrambled) and DIR/reply.xml (plain)
//   print_data_once whole DIR        reply.txt -> unscramble, parse, PrintDataSets (merged)
//   print_data_once parse DIR        reply.xml -> pugixml parse only
#include "bench/print/print_data_payload.h"
#include "core/process_config.h"
#include "core/session.h"
#include "net/mime64.h"
#include "net/reply.h"
#include "platform/interaction.h"
#include "platform/text_file.h"
#include "print/print_data_load.h"

#include <cstdio>
#include <pugixml.hpp>
#include <string>

namespace {

constexpr const char* kKey = "0123456789ABCDEF0123456789ABCDEF";

// Reports on stderr and returns 1 so that main can return it as the exit status.
int fail(const std::string& why) {
    std::fprintf(stderr, "print_data_once: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Each mode checks its exact argument count, so a missing or extra argument reaches the usage
    // message.
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "write" && argc == 4) {
        // reply.xml keeps the plain text for parse mode, and reply.txt the scrambled bytes in
        // Base64, the form that whole mode hands to DecodeResponse.
        const std::string xml = vx::bench::longOrderReply(std::stoi(argv[2]));
        std::string bytes = xml;
        vx::SetEncrypt(bytes, kKey);
        const std::string dir = argv[3];
        if (!vx::platform::writeWholeFileAtomically(dir + "/reply.xml", xml) ||
            !vx::platform::writeWholeFileAtomically(dir + "/reply.txt", vx::Base64Encode2(bytes)))
            return fail("cannot write to " + dir);
        return 0;
    }
    if (mode == "parse" && argc == 3) {
        auto xml = vx::platform::readWholeFile(std::string(argv[2]) + "/reply.xml");
        if (!xml) return fail("no reply.xml");
        pugi::xml_document doc;
        if (!doc.load_buffer(xml->data(), xml->size(), pugi::parse_default, pugi::encoding_utf8))
            return fail("not well-formed");
        // A reply from longOrderReply has a single top-level element, <response>, so this prints 1
        // when the parse succeeds.
        std::printf("%zu\n", static_cast<size_t>(std::distance(doc.begin(), doc.end())));
        return 0;
    }
    if (mode == "whole" && argc == 3) {
        auto reply = vx::platform::readWholeFile(std::string(argv[2]) + "/reply.txt");
        if (!reply) return fail("no reply.txt");
        vx::Session session;
        session.m_asEncry = "true";
        session.m_asModeID = "2012";
        // This repeats the start-up state that the in-process benchmarks set, so that the cold
        // timing covers the same work.
        vx::SetProcessConfig({kKey});
        vx::ForceLocaleFormats();
        vx::platform::setInteraction(std::make_unique<vx::platform::ScriptedInteraction>(true));
        const std::string xml = vx::DecodeResponse(session, std::move(*reply));
        vx::print::PrintData data;
        // A nonzero result from ReadPrintReply means the reply was refused; otherwise the merged
        // record count printed equals ROWS from the write run.
        if (vx::print::ReadPrintReply(xml, data, session)) return fail("the reply refuses");
        std::printf("%d\n", data.MergedSet.recordCount());
        return 0;
    }
    return fail("usage: print_data_once write ROWS DIR | whole DIR | parse DIR");
}
