#pragma once
// Barcode symbols through libzint: the bars or modules of a symbol as rectangles in a unit square
// of the symbol's own aspect, ready to be scaled into a control's box.
#include "report/model/template_model.h"

#include <memory>
#include <string>
#include <vector>

namespace vx::report {

struct BarcodeShape {
    double width = 0, height = 0; // the symbol's natural size in modules
    struct Bar {
        double x, y, w, h; // modules
    };
    std::vector<Bar> bars;
    std::string text;  // human-readable text (with a check digit where the symbology adds one)
    std::string error; // set when the data cannot be encoded
};

// Encodes `data`; shapes are cached, so a repeated symbol costs one lookup.
std::shared_ptr<const BarcodeShape> encodeBarcode(Symbology symbology, const std::string& data);

} // namespace vx::report
