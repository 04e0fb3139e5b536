#include "report/layout/text_layout.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::report {

namespace {

using platform::decodeUtf8At;

inline bool isSpace(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000;
}

inline bool isWide(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Closing punctuation never starts a line.
inline bool noBreakBefore(char32_t cp) {
    switch (cp) {
    case U'，':
    case U'。':
    case U'、':
    case U'；':
    case U'：':
    case U'？':
    case U'！':
    case U'）':
    case U'》':
    case U'」':
    case U'』':
    case U'】':
    case U'〕':
    case U'〉':
    case U'’':
    case U'”':
    case U'…':
    case U'％':
    case U'ー':
    case U'々':
    case U'·':
    case ',':
    case '.':
    case ';':
    case ':':
    case '?':
    case '!':
    case ')':
    case ']':
    case '}':
    case '%':
        return true;
    default:
        return false;
    }
}

// Opening punctuation never ends a line.
inline bool noBreakAfter(char32_t cp) {
    switch (cp) {
    case U'（':
    case U'《':
    case U'「':
    case U'『':
    case U'【':
    case U'〔':
    case U'〈':
    case U'‘':
    case U'“':
    case '(':
    case '[':
    case '{':
    case U'￥':
    case U'¥':
    case '$':
        return true;
    default:
        return false;
    }
}

inline bool canBreakBetween(char32_t prev, char32_t cur) {
    if (isSpace(cur)) return false;
    if (isSpace(prev)) return true;
    if (noBreakBefore(cur) || noBreakAfter(prev)) return false;
    if (isWide(prev) || isWide(cur)) return true;
    return prev == '-' && cur > '9';
}

} // namespace

FaceMetrics::FaceMetrics(std::function<float(char32_t)> advanceOf, float ascent, float descent, float leading)
    : advanceOf_(std::move(advanceOf)), ascent_(ascent), descent_(descent), leading_(leading) {}

float FaceMetrics::advance(char32_t cp) const {
    if (cp > 0x10FFFF) cp = 0xFFFD;
    if (const AdvancePage* page = pages_[cp >> 8].load(std::memory_order_acquire)) {
        const float known = (*page)[cp & 0xFF].load(std::memory_order_relaxed);
        if (!std::isnan(known)) return known;
    }
    return lookUp(cp);
}

float FaceMetrics::lookUp(char32_t cp) const {
    std::lock_guard lock(lookUpMutex_);
    AdvancePage* page = pages_[cp >> 8].load(std::memory_order_relaxed);
    if (!page) {
        auto made = std::make_unique<AdvancePage>();
        for (auto& slot : *made)
            slot.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        page = ownedPages_.emplace_back(std::move(made)).get();
        pages_[cp >> 8].store(page, std::memory_order_release);
    }
    std::atomic<float>& slot = (*page)[cp & 0xFF];
    float advance = slot.load(std::memory_order_relaxed);
    if (std::isnan(advance)) {
        advance = advanceOf_(cp);
        slot.store(advance, std::memory_order_relaxed);
    }
    return advance;
}

FixedMeasurer::FixedMeasurer()
    : face_([](char32_t cp) { return cp < 0x80 ? 0.5f : 1.0f; }, 0.8f, 0.2f, 0.0f) {}

const FaceMetrics& FixedMeasurer::face(const FontSpec&) const {
    return face_;
}

double textWidthEm(std::string_view text, const FaceMetrics& face) {
    double width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Char d = decodeUtf8At(text, i);
        if (d.cp != '\n' && d.cp != '\r') width += face.advance(d.cp);
        i += d.length;
    }
    return width;
}

std::size_t fitPrefix(std::string_view text, const FaceMetrics& face, double maxWidthEm) {
    double width = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const platform::Utf8Char d = decodeUtf8At(text, i);
        double w = face.advance(d.cp);
        if (width + w > maxWidthEm + 1e-9) break;
        width += w;
        i += d.length;
    }
    return i;
}

// The end of `text` with its trailing blanks and carriage returns left out.
std::size_t trimmedEnd(std::string_view text) {
    std::size_t end = text.size();
    for (;;) {
        if (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
            --end;
        else if (end >= 3 && text.substr(end - 3, 3) == "\u3000")
            end -= 3;
        else
            return end;
    }
}

std::vector<TextLine> breakLines(std::string_view text, const FaceMetrics& face, double maxWidthEm, bool wrap,
                                 const LineStop& stop) {
    std::vector<TextLine> lines;
    if (stop.lines == 0) return lines;
    constexpr std::size_t npos = std::string_view::npos;
    const double limit = maxWidthEm + 1e-9;

    std::size_t lineStart = 0;
    double width = 0;          // of the line so far, trailing blanks included
    double trailingBlanks = 0; // width of the blanks at the end of the line so far
    std::size_t trailingBytes = 0;
    // The last place where the line may break: the trimmed end of the first part, its width, and
    // where the next line begins together with the width up to there.
    std::size_t breakEnd = npos, breakNext = 0;
    double breakWidth = 0, widthAtNext = 0;
    char32_t prev = 0;

    // True when no more lines are wanted.
    auto emit = [&](std::size_t end, double w) {
        lines.push_back(TextLine{lineStart, end, w});
        return lines.size() >= stop.lines;
    };
    const double stopWidth = wrap ? std::numeric_limits<double>::infinity() : stop.widthEm;

    std::size_t i = 0;
    while (i < text.size()) {
        const platform::Utf8Char d = decodeUtf8At(text, i);
        if (d.cp == '\r') { // ends no line by itself; kept out of the line's text
            trailingBytes += d.length;
            i += d.length;
            continue;
        }
        if (d.cp == '\n') {
            if (emit(i - trailingBytes, width - trailingBlanks)) return lines;
            i += d.length;
            lineStart = i;
            width = trailingBlanks = 0;
            trailingBytes = 0;
            breakEnd = npos;
            prev = 0;
            continue;
        }
        const double advance = face.advance(d.cp);
        if (i > lineStart && canBreakBetween(prev, d.cp)) {
            breakEnd = i - trailingBytes;
            breakWidth = width - trailingBlanks;
            breakNext = i;
            widthAtNext = width;
        }
        if (wrap && !isSpace(d.cp) && i > lineStart && width + advance > limit) {
            if (breakEnd != npos) {
                if (emit(breakEnd, breakWidth)) return lines;
                lineStart = breakNext;
                width -= widthAtNext;
            } else { // one word wider than the line: break inside it
                if (emit(i - trailingBytes, width - trailingBlanks)) return lines;
                lineStart = i;
                width = 0;
            }
            trailingBlanks = 0;
            trailingBytes = 0;
            breakEnd = npos;
            // The rest of the line may still be too wide for the new line only when it is one
            // long word; that is handled on the next character.
        }
        width += advance;
        if (isSpace(d.cp)) {
            trailingBlanks += advance;
            trailingBytes += d.length;
        } else {
            trailingBlanks = 0;
            trailingBytes = 0;
        }
        prev = d.cp;
        i += d.length;
        if (width - trailingBlanks > stopWidth) { // the rest of this line is not measured
            const std::size_t newline = std::min(text.find('\n', i), text.size());
            if (emit(std::max(lineStart, trimmedEnd(text.substr(0, newline))), width - trailingBlanks))
                return lines;
            i = newline + 1;
            lineStart = i;
            width = trailingBlanks = 0;
            trailingBytes = 0;
            breakEnd = npos;
            prev = 0;
            if (i > text.size()) return lines; // the text ended without "\n"
        }
    }
    emit(text.size() - trailingBytes, width - trailingBlanks);
    return lines;
}

} // namespace vx::report
