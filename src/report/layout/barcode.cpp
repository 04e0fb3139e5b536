/*
 * Turns barcode data into a BarcodeShape through libzint's vector output. The symbol's rectangles
 * are shifted so the drawn bars start at 0,0 and are divided into module units. The zint symbol is
 * freed by SymbolDeleter on every return path. Failures come back as a shape whose error is set
 * rather than as an exception. encodeBarcode keeps a process-wide map from symbology and data to
 * the shape it already produced.
 */
#include "report/layout/barcode.h"

#include <zint.h>

#include <map>

namespace vx::report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

std::shared_ptr<const BarcodeShape> encode(Symbology symbology, const std::string& data) {
    auto shape = std::make_shared<BarcodeShape>();
    // Empty data is refused before zint is called.
    if (data.empty()) {
        shape->error = "no data";
        return shape;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        shape->error = "out of memory";
        return shape;
    }
    switch (symbology) {
    case Symbology::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case Symbology::EAN13:
        symbol->symbology = BARCODE_EANX;
        break;
    case Symbology::QR:
        symbol->symbology = BARCODE_QRCODE;
        break;
    }
    // The data is passed as UTF-8 bytes with an explicit length, so it need not be
    // null-terminated.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the text is drawn by layout, in the report's font
    int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), 0);
    // Warnings below ZINT_ERROR are accepted, while errors copy zint's own message into the shape.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        shape->error = symbol->errtxt;
        return shape;
    }
    const zint_vector* v = symbol->vector;
    // Normalise to modules: zint's vector unit is its X dimension times the scale.
    const double unit = symbol->scale > 0 ? 2.0 * symbol->scale : 2.0;
    // The bounding box starts inverted, with min at the full vector size and max at 0. The first
    // dark rectangle then sets all four edges.
    double minX = v->width, minY = v->height, maxX = 0, maxY = 0;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour == 8) continue; // white: background
        minX = std::min<double>(minX, r->x);
        minY = std::min<double>(minY, r->y);
        maxX = std::max<double>(maxX, r->x + r->width);
        maxY = std::max<double>(maxY, r->y + r->height);
    }
    // No dark rectangle, or one of zero extent, leaves the box empty.
    if (maxX <= minX || maxY <= minY) {
        shape->error = "empty symbol";
        return shape;
    }
    // With a scale of 1 the unit is 2, so a 200-wide box gives a width of 100 modules.
    shape->width = (maxX - minX) / unit;
    shape->height = (maxY - minY) / unit;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour == 8) continue;
        shape->bars.push_back(
            {(r->x - minX) / unit, (r->y - minY) / unit, r->width / unit, r->height / unit});
    }
    // QR shapes carry no human-readable text.
    if (symbology != Symbology::QR) shape->text = reinterpret_cast<const char*>(symbol->text);
    return shape;
}

} // namespace

std::shared_ptr<const BarcodeShape> encodeBarcode(Symbology symbology, const std::string& data) {
    // Reports repeat the same few symbols on every page; a small cache spares re-encoding them.
    static std::map<std::pair<int, std::string>, std::shared_ptr<const BarcodeShape>> cache;
    auto key = std::make_pair(static_cast<int>(symbology), data);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // At 512 entries the whole cache is cleared before the new shape is added. Shapes already
    // handed out stay alive through their shared_ptr.
    if (cache.size() >= 512) cache.clear();
    auto shape = encode(symbology, data);
    cache.emplace(std::move(key), shape);
    return shape;
}

} // namespace vx::report
