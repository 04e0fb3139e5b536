#pragma once
#include <string>

namespace vx::report {

// Printing without the dialog.
struct PrintOptions {
    std::string printerName; // empty: the default printer
    int copies = 1;
    enum class Duplex { Auto, Off, LongSide, ShortSide } duplex = Duplex::Auto;
    int fromPage = 0, toPage = 0; // 1-based, inclusive; 0: all pages
    std::string outputFile;       // set: write the print job's PDF here instead of printing (tests)
};

} // namespace vx::report
