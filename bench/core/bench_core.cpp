// Reply decoding throughput against a plain memcpy of the same buffer, and the cost of one log entry.
#include "core/data_folder.h"
#include "core/log.h"
#include "net/mime64.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

constexpr size_t kReplyBytes = 20 << 20; // a 20 MB reply, Base64 text
const std::string kKey = "0123456789ABCDEF0123456789ABCDEF";

const std::string& base64Reply() {
    static const std::string text = [] {
        std::mt19937 rng(1);
        std::string bytes(kReplyBytes / 4 * 3, '\0');
        for (auto& c : bytes)
            c = static_cast<char>(rng());
        return vx::Base64Encode2(bytes);
    }();
    return text;
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& text = base64Reply();
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_Base64DecodeAndUnscramble(benchmark::State& state) {
    const std::string& text = base64Reply();
    std::string bytes;
    for (auto _ : state) {
        vx::Base64Decode2(text, bytes);
        vx::SetEncrypt(bytes, kKey);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64DecodeAndUnscramble)->Unit(benchmark::kMillisecond);

void BM_Base64DecodeWrapped(benchmark::State& state) {
    // Replies wrapped at 76 characters take the slow path after the first line break.
    static const std::string wrapped = [] {
        const std::string& text = base64Reply();
        std::string out;
        for (size_t i = 0; i < text.size(); i += 76)
            out.append(text, i, 76).append("\r\n");
        return out;
    }();
    std::string bytes;
    for (auto _ : state) {
        vx::Base64Decode2(wrapped, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wrapped.size()));
}
BENCHMARK(BM_Base64DecodeWrapped)->Unit(benchmark::kMillisecond);

// One entry into a log of `range(0)` lines: an append whatever the size (the cap is kept by TrimLog).
void BM_WriteLog(benchmark::State& state) {
    const auto lines = static_cast<size_t>(state.range(0));
    std::string dir = (std::filesystem::temp_directory_path() / "vxprint-bench-log").string();
    std::filesystem::create_directories(dir);
    vx::SetDataPaths(vx::DataPathsIn(dir));
    std::string content;
    for (size_t i = 0; i < lines; ++i)
        content += "2026-12-15 10:00:00[数据] 获取打印数据    Begin. line " + std::to_string(i) + "\r\n";
    size_t written = 0;
    for (auto _ : state) {
        if (written % 1000 == 0) {
            state.PauseTiming();
            std::ofstream(dir + "/vxprint.log", std::ios::binary | std::ios::trunc) << content;
            state.ResumeTiming();
        }
        vx::WriteLog("设置打印明细数据....... ", "打印");
        ++written;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteLog)->Arg(1000)->Arg(29000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// The trim at the start or end of a run: a log at the cap (counted, not rewritten) and one past it.
void BM_TrimLog(benchmark::State& state) {
    const auto lines = static_cast<size_t>(state.range(0));
    std::string dir = (std::filesystem::temp_directory_path() / "vxprint-bench-trim").string();
    std::filesystem::create_directories(dir);
    vx::SetDataPaths(vx::DataPathsIn(dir));
    std::string content;
    for (size_t i = 0; i < lines; ++i)
        content += "2026-12-15 10:00:00[数据] 获取打印数据    Begin. line " + std::to_string(i) + "\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(dir + "/vxprint.log", std::ios::binary | std::ios::trunc) << content;
        state.ResumeTiming();
        vx::TrimLog();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TrimLog)->Arg(30000)->Arg(30050)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
