#include "print/print_data_load.h"

#include "core/ini_values.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/session.h"
#include "net/reply.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "platform/convert.h"
#include "platform/interaction.h"
#include "platform/translation.h"
#include "print/print_data_text.h"
#include "print/print_fields.h"

#include <array>
#include <utility>
#include <vector>

namespace vx::print {

using platform::XmlElement;
using platform::XmlReader;

namespace {

constexpr int kLists = 5; // in PrintList order
constexpr std::array<std::string_view, kLists> kFieldLists = {
    "master_field", "detail1_field", "detail2_field", "detail3_field", "approved_field"};
constexpr std::array<std::string_view, kLists> kRowLists = {"master_data", "detail1_data", "detail2_data",
                                                            "detail3_data", "approved_data"};
constexpr std::array<const char*, kLists> kRowLabels = {"Master", "Detail", "Detail2", "Detail3", "Approval"};

// The header texts; the last two are read on service line "10" only.
enum Header { KeyField, CompanyName, Printor, PrintDate, ReportName, AccSetName, kHeaders };
constexpr std::array<std::string_view, kHeaders> kHeaderNames = {"keyfield",  "companyname", "printor",
                                                                 "printdate", "reportname",  "accsetname"};

template <size_t N> int indexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

bool headerRead(int header, const Session& session) {
    return header < ReportName || session.m_asIsA4 == "10";
}

// One pass over a payload (the content of xml_data), then the steps of the retrieval in their
// order. While the header texts and field lists have all come before the first row list, the row
// lists are stored as they are read and the steps' outcomes are kept to be shown in order at the
// end ("streaming"); an element that would have changed them coming later ends that, and the row
// lists are then read again from where they were found.
class PayloadPass {
  public:
    // `owned`, when given, holds the text of `xml`: it is emptied once the rows are read, before
    // merging, so that a long document's text and its merged rows are not held together.
    PayloadPass(std::string_view xml, PrintData& data, const Session& session, std::string* owned = nullptr)
        : xml_(xml), data_(data), session_(session), owned_(owned) {}

    // The reader is just inside xml_data; reads it to its end tag.
    void read(XmlReader& reader) {
        XmlElement child;
        while (reader.nextChild(child)) {
            if (int f = indexOf(kFieldLists, child.name); f >= 0 && !fieldLists_[f]) {
                fieldLists_[f] = child;
                if (mode_ == Mode::Streaming) abandonStreaming();
            } else if (int h = indexOf(kHeaderNames, child.name); h >= 0 && !headers_[h]) {
                headers_[h] = child;
                if (mode_ == Mode::Streaming && headerRead(h, session_)) abandonStreaming();
            } else if (int r = indexOf(kRowLists, child.name); r >= 0 && !rowLists_[r]) {
                rowLists_[r] = child;
                if (mode_ == Mode::Collecting && headersPresent()) startStreaming();
                if (mode_ == Mode::Streaming) {
                    fillReports_[r] = fill(r, reader);
                    continue;
                }
            }
            reader.skip();
        }
    }

    // After the envelope has been read to its end and did not refuse.
    void finish() {
        if (mode_ == Mode::Streaming) {
            for (const StepReport& report : defineReports_)
                data_.Show(report);
            commitHeaders();
            for (const auto& report : fillReports_)
                if (report) data_.Show(*report);
        } else {
            prepare(true);
            commitHeaders();
            for (int r = 0; r < kLists; ++r)
                if (rowLists_[r]) {
                    XmlReader reader(xml_, *rowLists_[r]);
                    data_.Show(fill(r, reader));
                }
        }
        if (owned_) {
            xml_ = {};
            std::string().swap(*owned_);
        }
        mergeAndCompute();
    }

  private:
    enum class Mode { Collecting, Streaming, Abandoned };

    bool headersPresent() const {
        for (int h = 0; h < kHeaders; ++h)
            if (headerRead(h, session_) && !headers_[h]) return false;
        return true;
    }

    void startStreaming() {
        try {
            prepare(false);
            mode_ = Mode::Streaming;
        } catch (const platform::XmlError&) {
            throw;
        } catch (const std::exception&) {
            // The ordered steps after the pass meet this failure again and report it in its place.
            abandonStreaming();
        }
    }

    void abandonStreaming() {
        mode_ = Mode::Abandoned;
        defineReports_.clear();
        for (auto& report : fillReports_)
            report.reset();
        data_.Reset();
    }

    // Defines the datasets from the field lists found so far and decodes the header texts. `show`:
    // each definition's outcome is shown at once, otherwise kept in defineReports_.
    void prepare(bool show) {
        auto define = [&](PrintList list) {
            const int f = static_cast<int>(list);
            if (!fieldLists_[f]) return false;
            XmlReader reader(xml_, *fieldLists_[f]);
            XmlElement field;
            // A field list counts only when it has at least one field element.
            if (!reader.nextChild(field)) return false;
            XmlReader fields(xml_, *fieldLists_[f]);
            StepReport report = data_.DefineFields(fields, list);
            if (show)
                data_.Show(report);
            else
                defineReports_.push_back(std::move(report));
            return true;
        };
        if (define(PrintList::Master)) CopyDataSetStructure(data_.MasterSet, data_.MasterCopySet);
        if (define(PrintList::Detail1)) CopyDataSetStructure(data_.Detail1Set, data_.MergedSet);
        // The merged rows carry the detail fields followed by the header's "m_" fields.
        CopyDataSetStructure(data_.MasterCopySet, data_.MergedSet);
        define(PrintList::Detail2);
        define(PrintList::Detail3);
        define(PrintList::Approved);

        std::string scratch;
        for (int h = 0; h < kHeaders; ++h) {
            if (!headerRead(h, session_)) continue;
            if (!headers_[h])
                throw PrintDataError(platform::withArgs(
                    platform::translate("vx::print::PrintData", "The print data have no <%1> element"),
                    {kHeaderNames[h]}));
            XmlReader reader(xml_, *headers_[h]);
            DecodePayloadText(reader.readText(scratch), headerTexts_[h]);
        }
    }

    void commitHeaders() {
        data_.m_asKeyField = headerTexts_[KeyField];
        data_.m_asCompanyname = headerTexts_[CompanyName];
        data_.m_asPrintor = headerTexts_[Printor];
        data_.m_asPrintdate = headerTexts_[PrintDate];
        if (headerRead(ReportName, session_)) {
            data_.m_asReportname = headerTexts_[ReportName];
            data_.m_asAccsetname = headerTexts_[AccSetName];
        }
    }

    StepReport fill(int r, XmlReader& reader) {
        platform::DataSet& dataSet = data_.dataSetFor(static_cast<PrintList>(r));
        return data_.FillRows(reader, dataSet, kRowLabels[r], r == 0);
    }

    void mergeAndCompute() {
        PrintData& p = data_;
        // Document type "2057" sums the detail rows after the merge; otherwise they are not read
        // again and move into the merged rows.
        const bool sumsDetail = session_.m_asModeID == "2057";
        if (p.Detail1Set.active() && p.Detail1Set.recordCount() > 0)
            p.MergePrintData(p.Detail1Set, p.MergedSet, true,
                             sumsDetail ? PrintData::SourceRows::Kept : PrintData::SourceRows::Released);
        if (p.MasterSet.active() && p.MasterSet.recordCount() > 0)
            p.MergePrintData(p.MasterSet, p.MergedSet, p.MergedSet.recordCount() == 0);
        if (sumsDetail && p.Detail1Set.active() && p.Detail1Set.recordCount() > 0)
            p.ComputeShouldAmounts(session_.m_asBillID);
        // From here on the report reads the merged rows only: the detail rows go (the fields stay),
        // so that a long document is not held twice while it prints.
        if (p.Detail1Set.active()) {
            p.Detail1Set.close();
            p.Detail1Set.open();
        }
    }

    std::string_view xml_;
    PrintData& data_;
    const Session& session_;
    std::string* owned_;
    Mode mode_ = Mode::Collecting;
    std::array<std::optional<XmlElement>, kLists> fieldLists_;
    std::array<std::optional<XmlElement>, kLists> rowLists_;
    std::array<std::optional<XmlElement>, kHeaders> headers_;
    std::array<std::string, kHeaders> headerTexts_;
    std::vector<StepReport> defineReports_;
    std::array<std::optional<StepReport>, kLists> fillReports_;
};

} // namespace

namespace {
std::optional<std::string> readReply(std::string_view xml, PrintData& printData, const Session& session,
                                     std::string* owned) {
    printData.Reset();
    PayloadPass pass(xml, printData, session, owned);
    StreamedEnvelope envelope = ReadEnvelopeStreamed(xml, [&](XmlReader& reader) { pass.read(reader); });
    if (envelope.errnum == -1) {
        printData.Reset();
        return envelope.errmsg;
    }
    if (!envelope.hasData)
        throw PrintDataError(
            platform::translate("vx::print::PrintData", "The reply has no <xml_data> element"));
    pass.finish();
    return std::nullopt;
}
} // namespace

std::optional<std::string> ReadPrintReply(std::string_view xml, PrintData& printData,
                                          const Session& session) {
    return readReply(xml, printData, session, nullptr);
}

std::optional<std::string> ReadPrintReply(std::string&& xml, PrintData& printData, const Session& session) {
    std::string text = std::move(xml);
    return readReply(text, printData, session, &text);
}

void ReadPrintPayload(std::string_view xml, PrintData& printData, const Session& session) {
    printData.Reset();
    PayloadPass pass(xml, printData, session);
    try {
        XmlReader reader(xml);
        XmlElement root, other;
        if (!reader.nextChild(root)) throw ReplyError("The reply holds no XML element");
        pass.read(reader);
        while (reader.nextChild(other))
            reader.skip();
    } catch (const platform::XmlError& e) {
        throw ReplyError(std::string("The reply is not well-formed XML (") + e.what() + ")");
    }
    pass.finish();
}

PrintDataLimits ConfiguredPrintDataLimits() {
    PrintDataLimits limits;
    if (auto cells = platform::tryStrToInt(ReadIniString("VXPRINT", "max_print_cells", ""));
        cells && *cells > 0)
        limits.cells = static_cast<std::uint64_t>(*cells);
    if (auto mib = platform::tryStrToInt(ReadIniString("VXPRINT", "max_print_text_mb", "")); mib && *mib > 0)
        limits.textBytes = static_cast<std::uint64_t>(*mib) << 20;
    return limits;
}

bool LoadPrintData(const Session& session, PrintData& printData) {
    WriteLog("获取打印数据    Begin. ", "数据");
    printData.SetLimits(ConfiguredPrintDataLimits());
    std::string failure;
    std::optional<std::string> refusal;
    {
        platform::BusyCursor busy;
        ActionReply reply = FetchServerReply(session, GetPrintDataRequest(session));
        // Address, init and connection failures have been shown; they end without "End.".
        if (reply.status == ActionStatus::BadAddress || reply.status == ActionStatus::InitFailed ||
            reply.status == ActionStatus::ConnectionFailed)
            return false;
        try {
            if (reply.status != ActionStatus::Ok) throw PrintDataError(reply.failure);
            reply.http.reset(); // its connection is not used again
            refusal = ReadPrintReply(std::move(reply.text), printData, session);
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty())
                failure = platform::translate("vx::print::PrintData", "an error without a message");
        }
    }
    // Shown with the normal cursor back.
    if (refusal) {
        MsgError(*refusal, platform::kErrorTitle);
        return false;
    }
    if (!failure.empty()) MsgError("Failed to get print data！\r\n" + failure, platform::kErrorTitle);
    WriteLog("获取打印数据    End. ", "数据");
    return failure.empty();
}

} // namespace vx::print
