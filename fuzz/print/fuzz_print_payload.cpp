// Any print-data payload ends in the print job's messages or a reason, never in a crash: the
// payload reading (definition, filling, merging, the fee-list pass) on arbitrary XML and on
// payloads built from the input; and the fast value decoder agrees with the general one.
//
// First input byte: 0 - the rest is the XML inside <xml_data>; 1 - the rest is the text of one
// payload value; 2 - the rest is a whole reply (envelope and all); anything else - the rest drives
// a generated payload.
#include "core/application.h"
#include "core/data_folder.h"
#include "core/escaped_text.h"
#include "core/file_encoders.h"
#include "core/log.h"
#include "core/session.h"
#include "platform/interaction.h"
#include "platform/locale_formats.h"
#include "print/print_data_load.h"
#include "print/print_data_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Reads choices from the input; zeros once it runs out.
class Choices {
  public:
    Choices(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    unsigned next(unsigned range) { return range == 0 ? 0 : (pos_ < size_ ? data_[pos_++] : 0) % range; }
    template <size_t N> const char* pick(const char* const (&options)[N]) { return options[next(N)]; }
    // Up to `max` raw bytes of the input.
    std::string bytes(size_t max) {
        size_t n = std::min<size_t>(next(static_cast<unsigned>(max) + 1), size_ - pos_);
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

  private:
    const std::uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

std::string hex(std::string_view text) {
    return vx::StreamToHex(text);
}

const char* const kNames[] = {
    "billid",       "BillID", "amount",   "qty",       "goodsname",   "m_billid", "m_billid_1", "expenseamt",
    "lcexpenseamt", "appamt", "lcappamt", "shouldamt", "lcshouldamt", "lcamount", "d",          "x_1"};
const char* const kTypes[] = {"t_keyid", "t_amount", "varchar", "t_date", "t_datetime",
                              "t_bool",  "int8",     "",        "0"};
const char* const kValues[] = {
    "1", "2",   "-3",    "0.125",      "1.5E3",     "12.5", "2024-5-6", "2024-5-6 7:08:09",
    "",  "abc", "1,234", "9999999999", "2024-2-30", "中文"};
const char* const kKeys[] = {"billid", "BILLID", "qty", "", "nothing"};
const char* const kBillIds[] = {"1", "1,2", "2, 1,,3", "", "abc"};

// How a value is written: escaped as the service does, raw, or raw input bytes.
std::string value(Choices& c) {
    switch (c.next(4)) {
    case 0:
        return hex(c.pick(kValues));
    case 1:
        return c.pick(kValues);
    case 2:
        return hex(c.bytes(8));
    default:
        return "\\u" + hex(c.bytes(2)).substr(0, c.next(6));
    }
}

std::string generatedPayload(Choices& c) {
    std::string xml;
    const char* lists[] = {"master", "detail1", "detail2", "detail3", "approved"};
    for (const char* list : lists) {
        if (c.next(3) == 0) continue;
        xml += std::string("<") + list + "_field>";
        for (unsigned i = c.next(7); i > 0; --i) {
            const char* name = c.pick(kNames);
            std::string typeAndSize =
                c.next(4) ? std::string(c.pick(kTypes)) + "|" + std::to_string(c.next(300)) : "";
            if (c.next(8) == 0) typeAndSize = "decimal|x";
            xml += std::string("<") + name + ">" + hex(typeAndSize) + "</" + name + ">";
        }
        xml += std::string("</") + list + "_field>";
        if (c.next(4) == 0) continue;
        xml += std::string("<") + list + "_data>";
        for (unsigned r = c.next(9); r > 0; --r) {
            xml += "<row>";
            for (unsigned k = c.next(7); k > 0; --k) {
                const char* name = c.pick(kNames);
                xml += std::string("<") + name + ">" + value(c) + "</" + name + ">";
            }
            xml += "</row>";
        }
        xml += std::string("</") + list + "_data>";
    }
    const char* headers[] = {"keyfield", "companyname", "printor", "printdate", "reportname", "accsetname"};
    for (const char* header : headers) {
        if (c.next(10) == 0) continue;
        const std::string text = std::string(header) == "keyfield" ? hex(c.pick(kKeys)) : value(c);
        xml += std::string("<") + header + ">" + text + "</" + header + ">";
    }
    return xml;
}

void readPayload(const vx::Session& session, const std::string& inner) {
    const std::string xml = "<xml_data>" + inner + "</xml_data>";
    vx::print::PrintData data;
    try {
        vx::print::ReadPrintPayload(xml, data, session);
    } catch (const std::exception&) {
        return; // the retrieval's own message
    }
    // Whatever was built can be read back.
    const vx::platform::DataSet& merged = data.MergedSet;
    for (int row = 0; row < merged.recordCount(); ++row)
        for (int f = 0; f < merged.fieldCount(); ++f)
            (void)merged.valueAt(row, f).toString();
}

void compareDecoders(std::string_view raw) {
    std::string fast, general;
    bool fastFailed = false, generalFailed = false;
    try {
        vx::print::DecodePayloadText(raw, fast);
    } catch (const std::exception&) {
        fastFailed = true;
    }
    try {
        general = vx::DecodeEscapedText(raw);
    } catch (const std::exception&) {
        generalFailed = true;
    }
    if (fastFailed != generalFailed || (!fastFailed && fast != general)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const bool ready = [] {
        auto dir = std::filesystem::temp_directory_path() / "vxprint-fuzz-payload";
        std::filesystem::create_directories(dir);
        vx::SetDataPaths(vx::DataPathsIn(dir.string()));
        vx::ForceLocaleFormats();
        return true;
    }();
    (void)ready;
    // Whatever one input leaves behind (message boxes, the log) is dropped before
    // it returns: memory still held at the end of an input makes libFuzzer run a leak check after
    // it, which cost thirty times the input itself.
    static vx::platform::ScriptedInteraction* const boxes = [] {
        auto owned = std::make_unique<vx::platform::ScriptedInteraction>(false);
        auto* raw = owned.get();
        vx::platform::setInteraction(std::move(owned));
        return raw;
    }();
    struct DropAtEnd {
        ~DropAtEnd() {
            boxes->clear();
            std::remove(vx::LogFilePath().c_str());
        }
    } dropAtEnd;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    vx::ClearTerminateRequest();
    vx::Session session;
    switch (data[0]) {
    case 0:
        readPayload(session, std::string(rest));
        break;
    case 1:
        compareDecoders(rest);
        break;
    case 2: {
        vx::print::PrintData data;
        try {
            (void)vx::print::ReadPrintReply(rest, data, session);
        } catch (const std::exception&) {
            // the retrieval's own message
        }
        break;
    }
    default: {
        Choices c(data + 1, size - 1);
        session.m_asModeID = c.next(2) ? "2057" : "2012";
        session.m_asBillID = c.pick(kBillIds);
        session.m_asIsA4 = c.next(3) ? "0" : "10";
        readPayload(session, generatedPayload(c));
    }
    }
    return 0;
}
