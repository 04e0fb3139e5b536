// The print job's data path for a long document, from the scrambled reply to the merged datasets,
// against a bare pugixml parse of the same XML; with the peak heap of each, relative to the XML size.
// The allocator keeps freed memory for reuse, so that repeated iterations measure the work rather
// than this machine's cost of faulting fresh pages in (whole-process timings cover the cold case).
//
//   WholePath    = unscramble + read the reply + define, fill and merge the PrintDataSets
//   BareParse    = pugixml parsing the same (unscrambled) XML into a document, with the options the
//                  program's other replies use (this one is read without a document tree)
//   ReadPayload  = the whole path without the unscrambling
//   WholeOverBare = both in turn in every iteration, and the ratio of their times
//   FeeList      = ReadPayload for a "2057" list of rows / 10 bills: merging by key and the per-bill
//                  pass; linear growth from 10k to 100k rows shows neither is quadratic
#include "bench/print/print_data_payload.h"
#include "core/process_config.h"
#include "core/session.h"
#include "net/mime64.h"
#include "net/reply.h"
#include "platform/interaction.h"
#include "print/print_data_load.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <new>
#include <pugixml.hpp>

namespace {

// --- Heap accounting: every operator new and every pugixml allocation -----------------------------

std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    long long now = g_current += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void uncounted(void* p) {
    if (!p) return;
    g_current -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

// Peak heap above the level at the start of `work`, in bytes.
template <typename Work> long long peakOf(Work&& work) {
    const long long base = g_current.load();
    g_peak = base;
    work();
    return g_peak.load() - base;
}

// --- The document ---------------------------------------------------------------------------------

constexpr const char* kKey = "0123456789ABCDEF0123456789ABCDEF";

struct Reply {
    std::string xml;       // unscrambled
    std::string scrambled; // as the service sends it
};

const Reply& replyFor(int rows) {
    static std::map<int, Reply> cache;
    auto it = cache.find(rows);
    if (it != cache.end()) return it->second;
    Reply r;
    r.xml = vx::bench::longOrderReply(rows);
    std::string bytes = r.xml;
    vx::SetEncrypt(bytes, kKey);
    r.scrambled = vx::Base64Encode2(bytes);
    return cache.emplace(rows, std::move(r)).first->second;
}

// The long order's session, and the process as start-up leaves it.
vx::Session setUpSession() {
    vx::SetProcessConfig({kKey});
    vx::ForceLocaleFormats(); // as start-up does
    vx::platform::setInteraction(std::make_unique<vx::platform::ScriptedInteraction>(false));
    vx::Session session;
    session.m_asEncry = "true";
    session.m_asModeID = "2012";
    return session;
}

// The whole path; checks the result so that a broken build cannot look fast.
// `received` is the reply as the HTTP client hands it over.
void wholePath(const vx::Session& session, std::string received, int rows) {
    const std::string xml = vx::DecodeResponse(session, std::move(received));
    vx::print::PrintData data;
    if (vx::print::ReadPrintReply(xml, data, session)) std::abort();
    if (data.MergedSet.recordCount() != rows || data.MergedSet.fieldCount() != 25) std::abort();
    benchmark::DoNotOptimize(data.MergedSet.valueAt(rows - 1, 24));
}

void bareParse(const Reply& reply) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(reply.xml.data(), reply.xml.size(), pugi::parse_default | pugi::parse_embed_pcdata,
                        pugi::encoding_utf8);
    if (!parsed) std::abort();
    benchmark::DoNotOptimize(doc.first_child());
}

void report(benchmark::State& state, const Reply& reply, long long peak) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.xml.size()));
    state.counters["xml_MB"] = static_cast<double>(reply.xml.size()) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_per_xml"] = static_cast<double>(peak) / static_cast<double>(reply.xml.size());
}

void BM_WholePath(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Reply& reply = replyFor(rows);
    const vx::Session session = setUpSession();
    // The received reply counts: the path decodes it in its own memory.
    const long long peak = peakOf([&] { wholePath(session, reply.scrambled, rows); });
    for (auto _ : state) {
        state.PauseTiming();
        std::string received = reply.scrambled;
        state.ResumeTiming();
        wholePath(session, std::move(received), rows);
    }
    report(state, reply, peak);
}

void BM_BareParse(benchmark::State& state) {
    const Reply& reply = replyFor(static_cast<int>(state.range(0)));
    const long long peak = peakOf([&] { bareParse(reply); });
    for (auto _ : state)
        bareParse(reply);
    report(state, reply, peak);
}

void BM_ReadPayload(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Reply& reply = replyFor(rows);
    const vx::Session session = setUpSession();
    long long peak = 0;
    for (auto _ : state) {
        vx::print::PrintData data;
        peak = peakOf([&] { vx::print::ReadPrintReply(reply.xml, data, session); });
        if (data.MergedSet.recordCount() != rows) std::abort();
    }
    report(state, reply, peak);
}

void BM_FeeList(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    vx::Session session = setUpSession();
    std::string billIds;
    const std::string xml = vx::bench::feeListReply(rows, billIds);
    session.m_asModeID = "2057";
    session.m_asBillID = billIds;
    for (auto _ : state) {
        vx::print::PrintData data;
        vx::print::ReadPrintReply(xml, data, session);
        // 10 x 18.125 - 100 = 81.25 for every bill.
        if (data.MergedSet.recordCount() != rows ||
            data.MergedSet.valueAt(rows - 1, data.MergedSet.fieldByName("m_shouldamt").index()) !=
                vx::platform::Variant(81.25))
            std::abort();
    }
    state.counters["rows"] = rows;
}

// Both paths in turn within each iteration, each on a fresh copy of its input (as a reply arrives)
// and in alternating order: their ratio holds even while the machine's speed drifts (shared
// machines do), which two separate benchmarks do not show.
void BM_WholeOverBare(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const Reply& reply = replyFor(rows);
    const vx::Session session = setUpSession();
    using Clock = std::chrono::steady_clock;
    Clock::duration whole{}, bare{};
    bool wholeFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::string received = reply.scrambled;
        Reply plain;
        plain.xml = reply.xml;
        auto timeWhole = [&] {
            const auto start = Clock::now();
            wholePath(session, std::move(received), rows);
            whole += Clock::now() - start;
        };
        auto timeBare = [&] {
            const auto start = Clock::now();
            bareParse(plain);
            bare += Clock::now() - start;
        };
        if (wholeFirst) {
            timeWhole();
            timeBare();
        } else {
            timeBare();
            timeWhole();
        }
        wholeFirst = !wholeFirst;
        state.ResumeTiming();
    }
    state.counters["whole_over_bare"] =
        std::chrono::duration<double>(whole) / std::chrono::duration<double>(bare);
    state.counters["whole_ms"] =
        std::chrono::duration<double, std::milli>(whole).count() / state.iterations();
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / state.iterations();
}

BENCHMARK(BM_WholePath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPayload)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeOverBare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FeeList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// pugixml's allocations are counted too.
static const bool g_pugiCounted = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    pugi::set_memory_management_functions(counted, uncounted);
    return true;
}();

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

BENCHMARK_MAIN();
