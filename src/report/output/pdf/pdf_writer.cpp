/*
 * Turns laid-out report pages into a PDF through PdfObjectWriter. addPage builds each page's
 * drawing as a content stream of PDF operators, hands it to the background packer and writes its
 * page object at once; pictures become image objects the first time they appear. Fonts are
 * resolved per FontSpec into a chain of a primary and a fallback face. Each face is a resource
 * whose object number is reserved up front, while the glyphs it uses are collected across all
 * pages. finish writes every font as a TrueType subset, then the page tree, catalog and info;
 * canWrite lets the caller check a page before addPage.
 */
#include "report/output/pdf/pdf_writer.h"

#include "platform/ascii.h"
#include "platform/utf8.h"
#include "report/model/picture.h"
#include "report/model/report_error.h"
#include "report/output/pdf/pdf_objects.h"
#include "report/output/pdf/truetype_subset.h"
#include "report/output/qt_measurer.h"

#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx::report {

namespace {

// Reads a big-endian 16-bit value from a raw font table through the shared sfnt reader.
std::uint16_t be16(const QByteArray& table, std::size_t at) {
    return sfntU16(std::string_view(table.constData(), std::size_t(table.size())), at);
}

void appendColor(std::string& s, Color c, const char* op) {
    appendReal(s, ((c >> 16) & 0xFF) / 255.0);
    s += ' ';
    appendReal(s, ((c >> 8) & 0xFF) / 255.0);
    s += ' ';
    appendReal(s, (c & 0xFF) / 255.0);
    s += ' ';
    s += op;
    s += '\n';
}

} // namespace

// ------------------------------------------------------------------------------------------------

class PdfWriter::Impl {
  public:
    // Catalog and page-tree numbers are reserved first, so pages can name their parent before it
    // is written in finish.
    Impl(const std::string& path, const std::string& title, std::shared_ptr<const TextMeasurer> measurer)
        : file_(path), title_(title), measurer_(std::move(measurer)) {
        catalog_ = file_.newObject();
        pages_ = file_.newObject();
    }

    // A page is writable only when every face in every font chain has TrueType outlines to embed.
    // Calling chainFor here also creates and caches the chains that addPage will use.
    bool canWrite(const Page& page) {
        for (const auto& fontSpec : page.fonts)
            for (Resource* r : chainFor(fontSpec).resources)
                if (!r->embeddable) return false;
        return true;
    }

    void addPage(const Page& page) {
        const double ptPerLu = 72.0 / 2540.0;
        std::string c;
        c.reserve(64 * 1024);
        // The page's base transform. 0.0283464567 is 72/2540, points per layout unit; it is
        // negated on y and shifted by the page height so the rest of the stream can use layout
        // coordinates with y growing downward. A 29700-unit page is 841.89 points tall.
        c += "0.0283464567 0 0 -0.0283464567 0 ";
        appendReal(c, page.height * ptPerLu);
        c += " cm\n";
        // Each content stream starts from the PDF defaults, so state cached from the previous page
        // must not suppress operators here.
        state_ = GraphicsState{};
        std::set<Resource*> fonts;
        std::set<int> images;
        std::vector<Chain*> chains; // the page's fonts, looked up once
        for (const auto& fontSpec : page.fonts)
            chains.push_back(&chainFor(fontSpec));
        bool inText = false;
        for (const auto& item : page.items) {
            const bool isText = std::holds_alternative<TextItem>(item);
            // Consecutive text items share one BT...ET text object. Any other item closes it
            // first, because path and image operators are not allowed inside a text object.
            if (isText != inText) {
                c += isText ? "BT\n" : "ET\n";
                inText = isText;
            }
            if (const auto* t = std::get_if<TextItem>(&item)) {
                // A font index outside the page's font list draws nothing.
                if (t->font < chains.size()) text(c, page.fonts[t->font], *chains[t->font], *t, fonts);
            } else if (const auto* l = std::get_if<LineItem>(&item)) {
                line(c, *l);
            } else if (const auto* r = std::get_if<RectItem>(&item)) {
                rect(c, *r);
            } else if (const auto* im = std::get_if<ImageItem>(&item)) {
                // Image space is the unit square with y up. This matrix scales it to w by h, flips
                // it and puts its top row at im->y, so the picture fills its layout box under the
                // flipped base transform.
                if (int id = image(*im); id > 0) {
                    images.insert(id);
                    c += "q ";
                    appendInt(c, im->w);
                    c += " 0 0 ";
                    appendInt(c, -im->h);
                    c += ' ';
                    appendInt(c, im->x);
                    c += ' ';
                    appendInt(c, im->y + im->h);
                    c += " cm /Im";
                    appendInt(c, id);
                    c += " Do Q\n";
                }
            }
        }
        // Closes the last text object when the page ends on text.
        if (inText) c += "ET\n";

        const int contents = file_.newObject();
        // Level 1: page text is most of a long document, and level 6 packs it only a fifth smaller
        // at twice the time.
        file_.writeStreamInBackground(contents, std::move(c), 1);
        // The page object can be written now, although its contents are still packing; only their
        // offsets in the xref tie them together.
        const int pageObject = file_.newObject();
        pageObjects_.push_back(pageObject);
        std::string p = "<< /Type /Page /Parent ";
        appendInt(p, pages_);
        p += " 0 R /MediaBox [0 0 ";
        appendReal(p, page.width * ptPerLu);
        p += ' ';
        appendReal(p, page.height * ptPerLu);
        p += "] /Contents ";
        appendInt(p, contents);
        p += " 0 R /Resources << /ProcSet [/PDF /Text /ImageC]";
        if (!fonts.empty()) {
            // In the fonts' own order, not their addresses': the same report gives the same bytes.
            std::vector<Resource*> named(fonts.begin(), fonts.end());
            std::sort(named.begin(), named.end(),
                      [](const Resource* a, const Resource* b) { return a->number < b->number; });
            p += " /Font <<";
            for (Resource* r : named) {
                p += " /F";
                appendInt(p, r->number);
                p += ' ';
                appendInt(p, r->type0);
                p += " 0 R";
            }
            p += " >>";
        }
        // images is a std::set, so XObject names come out in ascending id order. Each is /Im plus
        // its own object number, matching the Do operators in the stream.
        if (!images.empty()) {
            p += " /XObject <<";
            for (int id : images) {
                p += " /Im";
                appendInt(p, id);
                p += ' ';
                appendInt(p, id);
                p += " 0 R";
            }
            p += " >>";
        }
        p += " >> >>";
        file_.writeObject(pageObject, p);
    }

    void finish() {
        // The last page's stream is written before the fonts, whose glyph lists are complete only
        // once every page has been added.
        file_.writePendingStream();
        // Every resource with a reserved number is written, even an unused one, so no xref entry
        // is left at offset 0.
        for (auto& r : resources_)
            writeFont(*r);
        std::string kids = "<< /Type /Pages /Kids [";
        for (int id : pageObjects_) {
            appendInt(kids, id);
            kids += " 0 R ";
        }
        kids += "] /Count ";
        appendInt(kids, static_cast<long long>(pageObjects_.size()));
        kids += " >>";
        file_.writeObject(pages_, kids);
        file_.writeObject(catalog_, "<< /Type /Catalog /Pages " + std::to_string(pages_) + " 0 R >>");
        // The info object is numbered last. The title goes in as a UTF-16 hex string so that text
        // in any script survives.
        const int info = file_.newObject();
        file_.writeObject(info, "<< /Title " + pdfTextString(title_) +
                                    " /Creator (VXPrint) /Producer (VXPrint report kit) >>");
        file_.finish(catalog_, info);
    }

  private:
    // One embedded font: a face with a style synthesised or not.
    struct Resource {
        QRawFont raw;
        // Per-em metrics from the measurer, the same ones layout used for advances.
        const FaceMetrics* metrics = nullptr;
        bool syntheticBold = false, syntheticItalic = false;
        bool embeddable = false;
        // number names the font /F<number> in content streams; type0 is its reserved object
        // number, which is 0 for the placeholder of an unnamed font.
        int number = 0, type0 = 0;
        // Cache from character to glyph id; misses are kept as 0.
        std::unordered_map<char32_t, std::uint32_t> glyphOf;
        // Ordered by glyph id, which the W array and the ToUnicode map rely on; emplace keeps the
        // first character seen for each glyph.
        std::map<std::uint32_t, std::pair<char32_t, float>> used; // glyph: character, advance (em)
    };
    struct Chain {
        std::vector<Resource*> resources; // the font, then its fallback for characters it lacks
        // Font size in layout units: 10 pt gives 352.78.
        double sizeLu = 0;
    };
    // What the content stream has already set, so repeated operators are skipped. -1 and empty
    // optionals mean unknown, which forces the first use to emit its operator.
    struct GraphicsState {
        Resource* font = nullptr;
        double size = -1;
        std::optional<Color> fill, stroke;
        Lu lineWidth = -1;
        int dash = -1, cap = -1, render = 0;
    };

    // A face's table, read once: the face copies a table out on every call, and glyf runs to
    // megabytes.
    const QByteArray& faceTable(const QRawFont& raw, const char* tag) {
        const std::string key =
            raw.familyName().toStdString() + '|' + raw.styleName().toStdString() + '|' + tag;
        auto it = faceTables_.find(key);
        // fontTable returns an empty array for a table the face lacks, and that empty result is
        // cached too.
        if (it == faceTables_.end()) it = faceTables_.emplace(key, raw.fontTable(tag)).first;
        return it->second;
    }

    // The tables the subsetter reads; they stay in faceTables_.
    SfntTables tablesOf(const QRawFont& raw) {
        SfntTables tables;
        // Tables missing from the face are left out rather than passed empty; 'cvt ' keeps its
        // trailing space as part of the four-character tag.
        for (const char* tag : {"head", "maxp", "loca", "glyf", "hhea", "hmtx", "cvt ", "fpgm", "prep"})
            if (const QByteArray& bytes = faceTable(raw, tag); !bytes.isEmpty())
                tables.emplace(tag, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return tables;
    }

    Resource* resourceFor(const QRawFont& raw, const FontSpec& fontSpec) {
        // The face's own style (head.macStyle: bit 0 bold, bit 1 italic) tells whether Qt drew a
        // style it had to make up; the PDF then makes it up the same way.
        const QByteArray& head = faceTable(raw, "head");
        // macStyle sits at byte 44 of head. A table too short to hold it reads as no style, so any
        // requested bold or italic is then synthesised.
        const std::uint16_t macStyle = head.size() >= 46 ? be16(head, 44) : 0;
        const bool synthBold = fontSpec.bold && !(macStyle & 1);
        const bool synthItalic = fontSpec.italic && !(macStyle & 2);
        // The key separates synthesised style, requested style and requested family, so each
        // distinct combination becomes its own embedded font, even on the same face.
        const std::string key = raw.familyName().toStdString() + "|" + raw.styleName().toStdString() + "|" +
                                (synthBold ? "b" : "") + (synthItalic ? "i" : "") + "|" +
                                (fontSpec.bold ? "B" : "") + (fontSpec.italic ? "I" : "") + "|" +
                                fontSpec.family;
        auto it = resourceIndex_.find(key);
        if (it != resourceIndex_.end()) return it->second;
        auto r = std::make_unique<Resource>();
        r->raw = raw;
        FontSpec face = fontSpec;
        // Size 1 makes the measurer's advances per em, which text later multiplies by the font
        // size.
        face.size = 1;
        r->metrics = &measurer_->face(face);
        r->syntheticBold = synthBold;
        r->syntheticItalic = synthItalic;
        // Only faces with glyf and loca outlines can be subset; a face without them makes canWrite
        // refuse the page.
        r->embeddable = !faceTable(raw, "glyf").isEmpty() && !faceTable(raw, "loca").isEmpty();
        // Resource numbers are 1-based in creation order, which keeps the /F names stable for the
        // same report.
        r->number = static_cast<int>(resources_.size()) + 1;
        r->type0 = file_.newObject();
        Resource* ptr = r.get();
        resources_.push_back(std::move(r));
        resourceIndex_.emplace(key, ptr);
        return ptr;
    }

    Chain& chainFor(const FontSpec& fontSpec) {
        char size[32];
        // %g keeps the key short and equal for equal sizes: 10.0 gives '10'.
        std::snprintf(size, sizeof size, "%g", fontSpec.size);
        const std::string key =
            fontSpec.family + "|" + size + (fontSpec.bold ? "|b" : "|") + (fontSpec.italic ? "i" : "");
        auto it = chains_.find(key);
        if (it != chains_.end()) return it->second;
        Chain chain;
        chain.sizeLu = fontSpec.size * 2540.0 / 72.0;
        QFont font = makeFont(fontSpec);
        // Glyph ids and font tables do not depend on this pixel size; advances come from the
        // measurer instead.
        font.setPixelSize(256);
        QRawFont primary = QRawFont::fromFont(font);
        if (primary.isValid()) chain.resources.push_back(resourceFor(primary, fontSpec));
        // A second face chosen for the Simplified Chinese writing system serves characters the
        // first lacks. It is added only when it is a different family from the primary.
        QRawFont fallback = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
        if (fallback.isValid() && (!primary.isValid() || fallback.familyName() != primary.familyName()))
            chain.resources.push_back(resourceFor(fallback, fontSpec));
        if (chain.resources.empty()) { // nothing Qt can name: mark the page for the fallback path
            // The placeholder has no outlines and a type0 of 0, so canWrite rejects the page and
            // writeFont skips it.
            auto r = std::make_unique<Resource>();
            chain.resources.push_back(r.get());
            resources_.push_back(std::move(r));
        }
        // Chains live in a std::map, whose nodes do not move, so the references and pointers that
        // addPage keeps stay valid.
        return chains_.emplace(key, std::move(chain)).first->second;
    }

    static std::uint32_t glyphIn(Resource& r, char32_t cp) {
        auto it = r.glyphOf.find(cp);
        if (it != r.glyphOf.end()) return it->second;
        QChar chars[2];
        int n = 0;
        // Qt looks characters up as UTF-16, so a code point above U+FFFF is passed as a surrogate
        // pair; U+1F600 becomes D83D DE00.
        if (cp > 0xFFFF) {
            chars[0] = QChar::highSurrogate(cp);
            chars[1] = QChar::lowSurrogate(cp);
            n = 2;
        } else {
            chars[0] = QChar(char16_t(cp));
            n = 1;
        }
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        // Glyph 0 means missing, whether the lookup fails or the face has no such character; the
        // result is cached either way.
        if (!r.raw.glyphIndexesForChars(chars, n, glyphs, &count)) glyphs[0] = 0;
        r.glyphOf.emplace(cp, glyphs[0]);
        return glyphs[0];
    }

    void setFill(std::string& c, Color color) {
        // The operator is skipped when the fill already has this colour; the unset optional
        // compares unequal, so the first fill is always emitted.
        if (state_.fill == color) return;
        appendColor(c, color, "rg");
        state_.fill = color;
    }
    void setStroke(std::string& c, Color color) {
        if (state_.stroke == color) return;
        appendColor(c, color, "RG");
        state_.stroke = color;
    }
    void setLineWidth(std::string& c, Lu width) {
        if (state_.lineWidth == width) return;
        // Line width is an integer in layout units, which the base transform scales to points.
        appendInt(c, width);
        c += " w\n";
        state_.lineWidth = width;
    }

    void text(std::string& c, const FontSpec& fontSpec, Chain& chain, const TextItem& t,
              std::set<Resource*>& fonts) {
        setFill(c, t.color);
        double x = t.x;
        std::size_t i = 0;
        const std::string& s = t.text;
        Resource* current = nullptr;
        std::string glyphs;
        // Writes the glyphs gathered for one face as a single Tj, setting font, render mode and
        // text matrix only when needed. startX is where this run began along the baseline.
        auto flush = [&](double startX) {
            if (!current || glyphs.empty()) return;
            fonts.insert(current);
            // Comparing the size as well forces Tf after an underline reset, and when a chain of
            // another size uses the same face.
            if (state_.font != current || state_.size != chain.sizeLu) {
                c += "/F";
                appendInt(c, current->number);
                c += ' ';
                appendReal(c, chain.sizeLu);
                c += " Tf\n";
                state_.font = current;
                state_.size = chain.sizeLu;
            }
            // Synthetic bold is render mode 2, which fills and strokes, with an outline 3% of the
            // size thick; 10 pt text gets an 11-unit stroke.
            const int render = current->syntheticBold ? 2 : 0;
            if (render != state_.render) {
                c += render ? "2 Tr\n" : "0 Tr\n";
                state_.render = render;
            }
            if (render) {
                setStroke(c, t.color);
                setLineWidth(c, static_cast<Lu>(std::lround(chain.sizeLu * 0.03)));
            }
            if (t.angle != 0) { // turned about the start of the baseline
                // With the base transform flipping y, this matrix turns the text by angle degrees
                // while the glyphs stay upright against the turned baseline. A run that begins
                // `along` units after t.x starts that far along the turned baseline.
                const double a = t.angle * 3.14159265358979323846 / 180, cs = std::cos(a), sn = std::sin(a);
                const double along = startX - t.x;
                appendReal(c, cs);
                c += ' ';
                appendReal(c, -sn);
                c += ' ';
                appendReal(c, -sn);
                c += ' ';
                appendReal(c, -cs);
                c += ' ';
                appendReal(c, t.x + along * cs);
                c += ' ';
                appendReal(c, t.y - along * sn);
            } else {
                // The -1 undoes the base flip so glyphs stand upright; synthetic italic adds a 0.2
                // shear to the text matrix.
                c += current->syntheticItalic ? "1 0 0.2 -1 " : "1 0 0 -1 ";
                appendReal(c, startX);
                c += ' ';
                appendInt(c, t.y);
            }
            // glyphs holds four hex digits per glyph id, matching the two-byte codes of
            // Identity-H.
            c += " Tm <";
            c += glyphs;
            c += "> Tj\n";
            glyphs.clear();
        };
        double segmentX = x;
        while (i < s.size()) {
            // The decoder layout measured with: malformed bytes advance alike.
            const auto [cp, length] = platform::decodeUtf8At(s, i);
            i += length;
            // The first face that has the character wins; when none has it, glyph 0 of the primary
            // face is drawn.
            Resource* r = chain.resources.front();
            std::uint32_t gid = glyphIn(*r, cp);
            for (std::size_t k = 1; gid == 0 && k < chain.resources.size(); ++k) {
                if (std::uint32_t g = glyphIn(*chain.resources[k], cp)) {
                    r = chain.resources[k];
                    gid = g;
                }
            }
            // A change of face ends the current run, so each Tj uses one font.
            if (r != current) {
                flush(segmentX);
                current = r;
                segmentX = x;
            }
            // Advance in ems from the chosen face's metrics. Scaling it by the size moves x, so
            // each run starts where layout placed it.
            const float advance = r->metrics->advance(cp);
            r->used.emplace(gid, std::make_pair(cp, advance));
            glyphs += hex4(gid);
            x += advance * chain.sizeLu;
        }
        flush(segmentX);
        if (fontSpec.underline) {
            // Underline: outside the text object, so close and reopen it.
            c += "ET\n";
            setStroke(c, t.color);
            // The underline is 5% of the size thick and sits 12% of the size below the baseline.
            // It runs from the text start to the end x reached by the glyph loop.
            setLineWidth(c, static_cast<Lu>(std::lround(chain.sizeLu * 0.05)));
            const Lu y = t.y + static_cast<Lu>(std::lround(chain.sizeLu * 0.12));
            appendInt(c, t.x);
            c += ' ';
            appendInt(c, y);
            c += " m ";
            appendInt(c, static_cast<long long>(std::lround(x)));
            c += ' ';
            appendInt(c, y);
            c += " l S\nBT\n";
            state_.font = nullptr; // a new text object starts without a font
        }
    }

    void line(std::string& c, const LineItem& l) {
        setStroke(c, l.color);
        setLineWidth(c, l.width);
        // Dash state is cached by the style's enum value, so switching styles emits a new pattern.
        const int dash = static_cast<int>(l.style);
        if (dash != state_.dash) {
            // Patterns are in layout units, 2540 to the inch. Dashes are 1.5 mm on and 1 mm off
            // with butt caps. Dots are 0.2 mm with round caps, which round them off. Solid lines
            // use projecting caps.
            c += l.style == LineStyle::Dash  ? "[150 100] 0 d 0 J\n"
                 : l.style == LineStyle::Dot ? "[20 60] 0 d 1 J\n"
                                             : "[] 0 d 2 J\n";
            state_.dash = dash;
        }
        appendInt(c, l.x1);
        c += ' ';
        appendInt(c, l.y1);
        c += " m ";
        appendInt(c, l.x2);
        c += ' ';
        appendInt(c, l.y2);
        c += " l S\n";
    }

    void rect(std::string& c, const RectItem& r) {
        // re takes the corner and the size; the fill and the outline both reuse it.
        auto box = [&] {
            appendInt(c, r.x);
            c += ' ';
            appendInt(c, r.y);
            c += ' ';
            appendInt(c, r.w);
            c += ' ';
            appendInt(c, r.h);
            c += " re ";
        };
        // The fill is drawn before the outline so the stroke stays on top.
        if (r.fill) {
            setFill(c, *r.fill);
            box();
            c += "f\n";
        }
        if (r.penWidth > 0) {
            setStroke(c, r.penColor);
            setLineWidth(c, r.penWidth);
            // Outlines are always solid, so a dash left by an earlier line is cleared and the
            // cached value becomes 0.
            if (state_.dash != 0) {
                c += "[] 0 d 2 J\n";
                state_.dash = 0;
            }
            box();
            c += "S\n";
        }
    }

    // A JPEG as it came, for the reader to decode: no loss from recoding, and the file holds the
    // photo's own compressed size. 0 when the PDF cannot carry it so.
    int jpegImage(const std::string& bytes) {
        const PictureProbe probe = probePicture(bytes);
        // Only a JPEG that the probe marks fit for pass-through is kept as it is; anything else
        // returns 0 so the caller decodes it.
        if (!probe.info || probe.info->format != PictureFormat::Jpeg || !probe.info->dctPassThrough) return 0;
        const PictureInfo& info = *probe.info;
        std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(info.width) +
                           " /Height " + std::to_string(info.height) + " /ColorSpace " +
                           (info.components == 1   ? "/DeviceGray"
                            : info.components == 3 ? "/DeviceRGB"
                                                   : "/DeviceCMYK") +
                           " /BitsPerComponent 8 /Filter /DCTDecode";
        // Adobe's CMYK JPEGs store the inks inverted.
        if (info.components == 4 && info.adobeInverted) dict += " /Decode [1 0 1 0 1 0 1 0]";
        const int id = file_.newObject();
        file_.writeEncodedStream(id, dict, bytes);
        return id;
    }

    // A picture as an image XObject (written once however often it is used): a JPEG as it is, a
    // PNG decoded to pixels; 0 when the bytes do not decode.
    int image(const ImageItem& im) {
        // Items share the byte buffer through a shared_ptr; identical bytes held in separate
        // buffers are written twice.
        if (!im.png) return 0;
        auto it = images_.find(im.png);
        // A picture that failed before is cached as 0 and skipped again without decoding.
        if (it != images_.end()) return it->second;
        if (int id = jpegImage(*im.png)) {
            images_.emplace(im.png, id);
            return id;
        }
        QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(im.png->data()),
                                          static_cast<int>(im.png->size()));
        int id = 0;
        if (!decoded.isNull()) {
            // Converted to 8-bit RGB. Scan lines are copied a row at a time because QImage pads
            // each row to a multiple of 4 bytes: a 3-pixel row is 9 bytes of data in 12.
            const QImage rgb = decoded.convertToFormat(QImage::Format_RGB888);
            std::string pixels;
            pixels.reserve(std::size_t(rgb.width()) * rgb.height() * 3);
            for (int y = 0; y < rgb.height(); ++y)
                pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                              std::size_t(rgb.width()) * 3);
            std::string mask;
            int maskId = 0;
            // Transparency goes into a separate grayscale image, which the colour image references
            // as its soft mask through /SMask.
            if (decoded.hasAlphaChannel()) {
                const QImage alpha = decoded.convertToFormat(QImage::Format_Alpha8);
                for (int y = 0; y < alpha.height(); ++y)
                    mask.append(reinterpret_cast<const char*>(alpha.constScanLine(y)),
                                std::size_t(alpha.width()));
                maskId = file_.newObject();
                file_.writeStream(maskId,
                                  "/Type /XObject /Subtype /Image /Width " + std::to_string(alpha.width()) +
                                      " /Height " + std::to_string(alpha.height()) +
                                      " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                  mask);
            }
            id = file_.newObject();
            std::string dict = "/Type /XObject /Subtype /Image /Width " + std::to_string(rgb.width()) +
                               " /Height " + std::to_string(rgb.height()) +
                               " /ColorSpace /DeviceRGB /BitsPerComponent 8";
            if (maskId) dict += " /SMask " + std::to_string(maskId) + " 0 R";
            file_.writeStream(id, dict, pixels);
        }
        // Failures are recorded too, as 0.
        images_.emplace(im.png, id);
        return id;
    }

    void writeFont(Resource& r) {
        if (!r.type0 || r.used.empty()) {
            if (r.type0) file_.writeObject(r.type0, "null"); // a slot taken for a font no page used
            return;
        }
        // The subset keeps exactly these glyph ids, and the set's order makes the last one the
        // highest.
        std::set<std::uint32_t> glyphs;
        for (const auto& [gid, info] : r.used)
            glyphs.insert(gid);
        FontSubset subset;
        try {
            subset = subsetTrueType(tablesOf(r.raw), glyphs);
        } catch (const std::runtime_error& e) {
            throw ReportError(std::string("cannot embed the font ") + r.raw.familyName().toStdString() +
                              ": " + e.what());
        }
        const std::string& program = subset.program;
        // Subset tag from the glyph set, so the same subset gets the same name.
        std::uint32_t hash = 2166136261u;
        for (std::uint32_t g : glyphs)
            hash = (hash ^ g) * 16777619u;
        std::string tag;
        for (int k = 0; k < 6; ++k, hash /= 26)
            tag += char('A' + hash % 26);
        std::string name;
        // Only printable ASCII is kept from the family name, without spaces or characters that
        // would end a PDF name, so 'My Face (Bold)' becomes 'MyFaceBold'.
        for (QChar ch : r.raw.familyName())
            if (ch.unicode() > 32 && ch.unicode() < 127 && ch != '(' && ch != ')' && ch != '/')
                name += char(ch.unicode());
        if (name.empty()) name = "Font" + std::to_string(r.number);
        // Synthetic bold is marked in the font name as well as by the render mode.
        if (r.syntheticBold) name += ",Bold";
        const std::string baseFont = tag + "+" + name;

        const int fontFile = file_.newObject();
        // Length1 is the unpacked size of the font program.
        file_.writeStream(fontFile, "/Length1 " + std::to_string(program.size()), program);

        const QByteArray &head = faceTable(r.raw, "head"), &hhea = faceTable(r.raw, "hhea");
        // unitsPerEm sits at byte 18 of head, and every metric in the descriptor is rescaled to
        // 1000 units per em; with 2048 units, a value of 1638 becomes 800.
        const double unitsPerEm = head.size() >= 20 ? be16(head, 18) : 1000;
        auto scaled = [&](std::int16_t v) {
            return static_cast<long long>(std::lround(v * 1000.0 / unitsPerEm));
        };
        std::string d = "<< /Type /FontDescriptor /FontName /" + baseFont + " /Flags 4 /FontBBox [";
        // FontBBox comes from head bytes 36 to 43 (xMin, yMin, xMax, yMax) as signed values; it is
        // left empty when head is too short.
        if (head.size() >= 44) {
            for (int at : {36, 38, 40, 42}) {
                appendInt(d, scaled(std::int16_t(be16(head, at))));
                d += ' ';
            }
        }
        d += "] /ItalicAngle 0 /Ascent ";
        // Ascender and descender come from hhea bytes 4 and 6, or 800 and -200 when the table is
        // too short.
        appendInt(d, hhea.size() >= 8 ? scaled(std::int16_t(be16(hhea, 4))) : 800);
        d += " /Descent ";
        appendInt(d, hhea.size() >= 8 ? scaled(std::int16_t(be16(hhea, 6))) : -200);
        // CapHeight and StemV are fixed values, not read from the face.
        d += " /CapHeight 700 /StemV 80 /FontFile2 " + std::to_string(fontFile) + " 0 R >>";
        const int descriptor = file_.newObject();
        file_.writeObject(descriptor, d);

        // Widths as layout measured them, so the PDF places each glyph where the preview does.
        std::string widths = "[";
        for (const auto& [gid, info] : r.used) {
            appendInt(widths, gid);
            widths += " [";
            // Advance in ems times 1000, the glyph space of a CID font: 0.5 em gives 500.
            appendReal(widths, info.second * 1000.0);
            widths += "] ";
        }
        widths += "]";
        // Character ids are the face's glyph ids; the map gives each its glyph in the subset.
        std::string gidMap(2 * std::size_t(*glyphs.rbegin() + 1), '\0');
        for (std::uint32_t cid : glyphs) {
            // at throws std::out_of_range for a glyph the subset does not map.
            const std::uint16_t gid = subset.newGlyph.at(cid);
            gidMap[2 * cid] = char(gid >> 8);
            gidMap[2 * cid + 1] = char(gid & 0xFF);
        }
        const int cidToGid = file_.newObject();
        file_.writeStream(cidToGid, "", gidMap);
        const int cidFont = file_.newObject();
        file_.writeObject(cidFont,
                          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseFont +
                              " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                              "/FontDescriptor " +
                              std::to_string(descriptor) + " 0 R /DW 1000 /W " + widths + " /CIDToGIDMap " +
                              std::to_string(cidToGid) + " 0 R >>");

        // The ToUnicode map turns each two-byte code, the face's glyph id, back into the character
        // it was first drawn for, so readers can copy and search the text.
        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<std::pair<std::uint32_t, char32_t>> map;
        for (const auto& [gid, info] : r.used)
            map.emplace_back(gid, info.first);
        // A bfchar block holds at most 100 entries, so 250 mappings become blocks of 100, 100 and
        // 50.
        for (std::size_t k = 0; k < map.size(); k += 100) {
            const std::size_t n = std::min<std::size_t>(100, map.size() - k);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (std::size_t j = k; j < k + n; ++j) {
                cmap += '<';
                cmap += hex4(map[j].first);
                cmap += "> <";
                char32_t cp = map[j].second;
                // The destination is UTF-16BE: U+1F600 minus 0x10000 is 0xF600, which gives D83D
                // DE00.
                if (cp > 0xFFFF) {
                    cp -= 0x10000;
                    cmap += hex4(0xD800 + (cp >> 10)) + hex4(0xDC00 + (cp & 0x3FF));
                } else {
                    cmap += hex4(cp);
                }
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const int toUnicode = file_.newObject();
        file_.writeStream(toUnicode, "", cmap);

        // The Type0 font goes into the slot reserved when the resource was created, which pages
        // already reference as /F<number>.
        file_.writeObject(r.type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont +
                                       " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                                       " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
    }

    PdfObjectWriter file_;
    std::string title_;
    std::shared_ptr<const TextMeasurer> measurer_;
    int catalog_ = 0, pages_ = 0;
    std::vector<int> pageObjects_;
    std::vector<std::unique_ptr<Resource>> resources_;
    // resources_ owns every Resource; resourceIndex_ and the chains only borrow the pointers.
    std::map<std::string, Resource*> resourceIndex_;
    std::map<std::string, QByteArray> faceTables_; // family|style|tag
    std::map<std::string, Chain> chains_;
    // By the identity of the bytes (held, so never reused while the writer lives).
    std::map<std::shared_ptr<const std::string>, int, std::owner_less<>> images_;
    GraphicsState state_;
};

// The file is opened through PdfObjectWriter, so a failure to create it throws here.
PdfWriter::PdfWriter(const std::string& path, const std::string& title,
                     std::shared_ptr<const TextMeasurer> measurer)
    : impl_(std::make_unique<Impl>(path, title, std::move(measurer))) {}
PdfWriter::~PdfWriter() = default;
bool PdfWriter::canWrite(const Page& page) {
    return impl_->canWrite(page);
}
void PdfWriter::addPage(const Page& page) {
    impl_->addPage(page);
}
void PdfWriter::finish() {
    impl_->finish();
}

} // namespace vx::report
