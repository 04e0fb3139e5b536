#pragma once
// Public API of the report kit.
#include <string>

namespace vx::report {

// Where a printer puts the page against where it was asked to: what printing to it shifts and
// scales the page by (measured off its calibration page), so that text lands in a pre-printed
// form's boxes. Never applied to a PDF file.
struct PaperShift {
    double xMm = 0, yMm = 0; // right and down
    double scale = 1;        // about the page's top left corner
    bool none() const { return xMm == 0 && yMm == 0 && scale == 1; }
    friend bool operator==(const PaperShift&, const PaperShift&) = default;
};

// Printing without the dialog.
struct PrintOptions {
    std::string printerName; // empty: the default printer
    int copies = 1;
    enum class Duplex { Auto, Off, LongSide, ShortSide } duplex = Duplex::Auto;
    std::string paper; // the job's media (a name of printPaperNames()); empty: the document's paper
    PaperShift shift;
    int fromPage = 0, toPage = 0; // 1-based, inclusive; 0: all pages
    std::string outputFile;       // set: write the print job's PDF here instead of printing (tests)
};

} // namespace vx::report
