// The reply path of the largest sample document (10,000 detail rows): what the service does to
// answer it, what the program does to read it, and the whole request over loopback.
#include "core/data_folder.h"
#include "core/process_config.h"
#include "core/session.h"
#include "data_folder.h"
#include "net/protocol.h"
#include "sample_service.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace vx;

// A prepared data folder and the service over it, shared by the benchmarks.
struct Fixture {
    fs::path root;
    std::unique_ptr<service::PrintService> service;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vxbench-net-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        service::SampleSources sources{VX_SOURCE_DIR "/samples/documents",
                                       {VX_SOURCE_DIR "/samples/templates", VX_SOURCE_DIR "/tests/net/data"}};
        service::PrepareDataFolder(root / "data", sources);
        service = std::make_unique<service::PrintService>(service::ServiceConfig{root / "data"});
        SetDataPaths(DataPathsIn((root / "client").string()));
        fs::create_directories(dataPaths().tempDir);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

service::FormFields longDocumentRequest() {
    return {{"modeid", "2012"}, {"billid", "9001"}, {"printid", "2"}, {"encode", "utf8"}};
}

// The long document's session on `host`, with the service's scramble key.
Session sessionOn(const std::string& host) {
    SetProcessConfig({service::kDemoKey});
    Session session;
    session.m_Host = host;
    session.m_Url = "http://" + host + "/ERP/common/print/printdata";
    session.m_asEncry = "true";
    session.m_asModeID = "2012";
    session.m_asBillID = "9001";
    session.m_asPrintID = "2";
    return session;
}

// The service: look up, escape, serialise and scramble the long document.
void BM_ServiceAnswersLongDocument(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::string body = f.service->encode(f.service->answer("GetPrintData", longDocumentRequest()));
        benchmark::DoNotOptimize(body);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(body.size()));
    }
}
BENCHMARK(BM_ServiceAnswersLongDocument)->Unit(benchmark::kMillisecond);

// The program: unscramble, parse, read the envelope and decode every text of the payload.
void BM_ReadLongDocumentReply(benchmark::State& state) {
    auto& f = fixture();
    const Session session = sessionOn("unused");
    const std::string body = f.service->encode(f.service->answer("GetPrintData", longDocumentRequest()));
    for (auto _ : state) {
        pugi::xml_document doc;
        ResponseEnvelope envelope = LoadEnvelopeInPlace(doc, DecodeResponse(session, body));
        size_t chars = 0;
        for (const char* list : {"master_data", "detail1_data"})
            for (pugi::xml_node row : envelope.data.child(list).children())
                for (pugi::xml_node column : row.children())
                    chars += ReplyText(row, column.name()).size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadLongDocumentReply)->Unit(benchmark::kMillisecond);

// Only the unscrambling and the parse (the part of the request cycle itself).
void BM_DecodeAndLoadLongDocumentReply(benchmark::State& state) {
    auto& f = fixture();
    const Session session = sessionOn("unused");
    const std::string body = f.service->encode(f.service->answer("GetPrintData", longDocumentRequest()));
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(LoadEnvelopeInPlace(doc, DecodeResponse(session, body)).errnum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeAndLoadLongDocumentReply)->Unit(benchmark::kMillisecond);

// The sample service on a free loopback port for one benchmark, with the session pointed at it.
class LoopbackService {
  public:
    LoopbackService() {
        fixture().service->install(server_);
        const int port = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
        session = sessionOn("127.0.0.1:" + std::to_string(port));
    }
    ~LoopbackService() {
        server_.stop();
        listener_.join();
    }
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    Session session;

  private:
    httplib::Server server_;
    std::thread listener_;
};

// The whole request cycle over loopback against the service (gzip on the wire).
void BM_RequestCycleLongDocument(benchmark::State& state) {
    LoopbackService service;
    for (auto _ : state) {
        pugi::xml_document reply;
        ActionResult result = RunServerAction(service.session, GetPrintDataRequest(service.session), reply);
        if (!result.ok()) state.SkipWithError(result.failure.c_str());
        benchmark::DoNotOptimize(result.data);
    }
}
BENCHMARK(BM_RequestCycleLongDocument)->Unit(benchmark::kMillisecond);

// A small action: the template list, over loopback.
void BM_RequestCycleTemplateList(benchmark::State& state) {
    LoopbackService service;
    for (auto _ : state) {
        pugi::xml_document reply;
        ActionResult result = RunServerAction(service.session, GetTplListRequest(service.session), reply);
        if (!result.ok()) state.SkipWithError(result.failure.c_str());
    }
}
BENCHMARK(BM_RequestCycleTemplateList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
