#pragma once
// One QApplication for a test program, on the offscreen platform unless another is set.
#include <QApplication>

#include <cstdlib>

namespace vx::test {

inline QApplication& qtApp() {
    static QApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "vxprint-tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv); // lives until the process ends, as Qt expects
    }();
    return *app;
}

} // namespace vx::test
