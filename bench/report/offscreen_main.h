#pragma once
// The main of a report benchmark program: Qt on the offscreen platform (fonts, painting, widgets
// without a display), then the benchmarks the command line selects.
#include <QApplication>

#include <benchmark/benchmark.h>

namespace vx::bench {

inline int runOffscreenBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vx::bench
