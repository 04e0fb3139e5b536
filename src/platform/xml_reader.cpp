/*
 * Pulls elements and text out of a string_view that stays in place. p_ walks forward over the
 * text, and open_ keeps the names, as views into the text, of elements entered but not yet closed.
 * nextChild enters a child, readText or nextChildText collect text, and skip or leaveTo pass over
 * what is left. Each child returned must be read to its end or skipped before its next sibling is
 * requested, because the name stack has to match the end tags. A self-closing element is still
 * pushed, and enteredEmpty_ makes the next call pop it instead of scanning; attributes are checked
 * for form but dropped.
 */
#include "platform/xml_reader.h"

#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::platform {

namespace {

// Characters that end a tag or attribute name.
constexpr std::array<bool, 256> makeNameEnds() {
    // Built at compile time so that scanning a name costs one table lookup per byte.
    std::array<bool, 256> ends{};
    for (unsigned char c : std::string_view(" \t\r\n/><=\"'"))
        ends[c] = true;
    return ends;
}
constexpr auto kNameEnds = makeNameEnds();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Callers use it to turn indentation between tags into empty text.
bool allSpace(std::string_view text) {
    for (char c : text)
        if (!isSpace(c)) return false;
    return true;
}

const char* skipSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// The first "<" or "&" in [p, end), or end. Cell texts are short, so this is the reader's inner loop.
const char* findMarkup(const char* p, const char* end) {
#if defined(__SSE2__)
    // Compares 16 bytes at once with both characters; movemask packs one bit per byte and the
    // lowest set bit is the first hit, so mask 0x20 returns p + 5.
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lt), _mm_cmpeq_epi8(block, amp)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    // Handles a tail shorter than 16 bytes, or the whole range without SSE2.
    while (p < end && *p != '<' && *p != '&')
        ++p;
    return p;
}

const char* find(const char* p, const char* end, std::string_view what) {
    // memmem needs the range to be at least as long as the pattern; nullptr means not found.
    if (static_cast<std::size_t>(end - p) < what.size()) return nullptr;
    const void* at = memmem(p, static_cast<std::size_t>(end - p), what.data(), what.size());
    return static_cast<const char*>(at);
}

bool startsWith(const char* p, const char* end, std::string_view what) {
    return static_cast<std::size_t>(end - p) >= what.size() && std::memcmp(p, what.data(), what.size()) == 0;
}

} // namespace

XmlReader::XmlReader(std::string_view text)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
    // A UTF-8 byte order mark.
    if (startsWith(p_, end_, "\xEF\xBB\xBF")) p_ += 3;
}

// A reader limited to one element's content. The element's name is pushed so its end tag matches,
// and bounded_ stops nextChild once it closes instead of reading on into siblings. contentBegin is
// clamped to the text size.
XmlReader::XmlReader(std::string_view text, const XmlElement& element) : XmlReader(text) {
    p_ = begin_ + std::min(element.contentBegin, text.size());
    open_.push_back(element.name);
    bounded_ = true;
    enteredEmpty_ = element.empty;
}

// Offsets count from the start of the text, byte order mark included.
void XmlReader::fail(const char* at, const std::string& what) const {
    throw XmlError(what + " at offset " + std::to_string(at - begin_));
}

bool XmlReader::nextChild(XmlElement& child) {
    // The child entered last was self-closing and has neither content nor an end tag, so the first
    // request for its children closes it.
    if (enteredEmpty_) {
        enteredEmpty_ = false;
        open_.pop_back();
        return false;
    }
    // A bounded reader whose element has closed reports no more children.
    if (bounded_ && open_.empty()) return false;
    for (;;) {
        // When p_ is already on "<" the memchr call is skipped; any text before the next child is
        // passed over unread.
        const char* lt = p_ >= end_   ? nullptr
                         : *p_ == '<' ? p_
                                      : static_cast<const char*>(std::memchr(p_, '<', end_ - p_));
        if (!lt) {
            // Running out of text is a normal end only at the top level.
            if (open_.empty()) {
                p_ = end_;
                return false;
            }
            fail(end_, "The text ends inside an element");
        }
        p_ = lt + 1;
        if (p_ >= end_) fail(lt, "The text ends inside a tag");
        // An end tag here closes the parent, which is popped, so the caller's loop over its
        // children ends.
        if (*p_ == '/') {
            ++p_;
            readEndTag();
            return false;
        }
        if (*p_ == '!' || *p_ == '?') {
            skipMarkup();
            continue;
        }
        // The child stays open until its content is read or skipped.
        open_.push_back(readStartTag(child));
        enteredEmpty_ = child.empty;
        return true;
    }
}

std::string_view XmlReader::readStartTag(XmlElement& element) {
    // p_ is on the character after "<".
    const char* const tagStart = p_ - 1;
    const char* nameEnd = p_;
    while (nameEnd < end_ && !kNameEnds[static_cast<unsigned char>(*nameEnd)])
        ++nameEnd;
    if (nameEnd == p_) fail(tagStart, "A tag without a name");
    const std::string_view name(p_, static_cast<std::size_t>(nameEnd - p_));
    element.empty = false;
    element.name = name;
    p_ = nameEnd;
    // Attributes: name = "value" or 'value', ignored.
    for (;;) {
        if (p_ < end_ && *p_ == '>') {
            ++p_;
            break;
        }
        const char* afterSpace = skipSpace(p_, end_);
        if (afterSpace >= end_) fail(tagStart, "The text ends inside a tag");
        // Spaces before ">" loop back to the top, which consumes it; a "/" must be directly
        // followed by ">".
        if (*afterSpace == '>' || *afterSpace == '/') {
            p_ = afterSpace;
            if (*p_ == '/') {
                if (p_ + 1 >= end_ || p_[1] != '>') fail(p_, "A \"/\" inside a tag");
                element.empty = true;
                p_ += 2;
                break;
            }
            continue;
        }
        // An attribute must follow whitespace, so in <a b="1"c="2"> the c right after the quote is
        // rejected.
        if (afterSpace == p_) fail(p_, "A malformed tag");
        const char* nameStart = afterSpace;
        p_ = afterSpace;
        while (p_ < end_ && !kNameEnds[static_cast<unsigned char>(*p_)])
            ++p_;
        if (p_ == nameStart) fail(p_, "A malformed attribute");
        p_ = skipSpace(p_, end_);
        if (p_ >= end_ || *p_ != '=') fail(p_, "An attribute without a value");
        p_ = skipSpace(p_ + 1, end_);
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) fail(p_, "An attribute value without quotes");
        // The closing quote must be the same character as the opening one, so the other kind may
        // occur inside the value.
        const void* close = std::memchr(p_ + 1, *p_, static_cast<std::size_t>(end_ - p_ - 1));
        if (!close) fail(p_, "An attribute value without its closing quote");
        p_ = static_cast<const char*>(close) + 1;
    }
    // Offset just past ">" or "/>", which the bounded constructor uses as the start of the
    // content.
    element.contentBegin = static_cast<std::size_t>(p_ - begin_);
    return name;
}

// Used while skipping or collecting text, where only the nesting depth matters, so the name is
// pushed unless the tag closes itself.
void XmlReader::enterDescendant() {
    XmlElement inner;
    readStartTag(inner);
    if (!inner.empty) open_.push_back(inner.name);
}

void XmlReader::readEndTag() {
    // p_ is past "</", so the tag begins two bytes back; whitespace is allowed before ">".
    const char* const tagStart = p_ - 2;
    const char* nameEnd = p_;
    while (nameEnd < end_ && !kNameEnds[static_cast<unsigned char>(*nameEnd)])
        ++nameEnd;
    const std::string_view name(p_, static_cast<std::size_t>(nameEnd - p_));
    p_ = skipSpace(nameEnd, end_);
    if (p_ >= end_ || *p_ != '>') fail(tagStart, "A malformed end tag");
    ++p_;
    if (open_.empty()) fail(tagStart, "An end tag that closes no element");
    if (!sameName(name, open_.back())) fail(tagStart, "An end tag that does not match its start tag");
    open_.pop_back();
}

void XmlReader::skipMarkup() {
    const char* const start = p_ - 1;
    // p_ is on "!" or "?".
    if (startsWith(p_, end_, "!--")) {
        const char* close = find(p_ + 3, end_, "-->");
        if (!close) fail(start, "A comment without its end");
        p_ = close + 3;
    } else if (startsWith(p_, end_, "![CDATA[")) {
        const char* close = find(p_ + 8, end_, "]]>");
        if (!close) fail(start, "A CDATA section without its end");
        p_ = close + 3;
    } else if (*p_ == '?') {
        const char* close = find(p_ + 1, end_, "?>");
        if (!close) fail(start, "A processing instruction without its end");
        p_ = close + 2;
    } else if (startsWith(p_, end_, "!DOCTYPE")) {
        // Up to the ">" outside quotes and outside an internal subset in brackets; comments and
        // processing instructions of the subset may hold quotes and brackets of their own.
        int brackets = 0;
        char quote = 0;
        for (++p_; p_ < end_; ++p_) {
            const char c = *p_;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '<' && (startsWith(p_, end_, "<!--") || startsWith(p_, end_, "<?"))) {
                const bool comment = p_[1] == '!';
                const char* close = find(p_ + (comment ? 4 : 2), end_, comment ? "-->" : "?>");
                // An unclosed comment or instruction ends the loop and falls through to the error
                // below.
                if (!close) break;
                // Lands on the last character of the closing sequence so the loop's ++p_ steps
                // past it; quotes and brackets inside are not counted.
                p_ = close + (comment ? 2 : 1);
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++p_;
                return;
            }
        }
        fail(start, "A document type declaration without its end");
    } else {
        // Other declarations, such as <!ELEMENT outside a document type declaration, are rejected.
        fail(start, "Unknown markup \"<!\"");
    }
}

std::string_view XmlReader::readText(std::string& scratch) {
    // An element entered as self-closing has empty text and is closed here.
    if (enteredEmpty_) {
        enteredEmpty_ = false;
        open_.pop_back();
        return {};
    }
    if (open_.empty()) return {};
    const std::string_view name = open_.back();
    const char* const start = p_;
    // Fast path: text with no markup or reference, followed directly by </name> with no space
    // before ">", is returned as a view into the source without copying.
    const char* at = findMarkup(p_, end_);
    // Plain text followed by this element's end tag.
    if (at < end_ && *at == '<' && static_cast<std::size_t>(end_ - at) >= name.size() + 3 && at[1] == '/' &&
        sameName(std::string_view(at + 2, name.size()), name) && at[2 + name.size()] == '>') {
        p_ = at + name.size() + 3;
        open_.pop_back();
        std::string_view text(start, static_cast<std::size_t>(at - start));
        // Testing the first byte first rejects most real text without scanning it; text made only
        // of whitespace reads as empty.
        if (!text.empty() && isSpace(text.front()) && allSpace(text)) return {};
        return text;
    }
    // Otherwise the text is built in scratch, so the returned view points either into the source
    // or into scratch and stays valid only while both stay unchanged.
    scratch.clear();
    readTextSlow(scratch);
    if (allSpace(scratch)) return {};
    return scratch;
}

bool XmlReader::nextChildText(XmlElement& child, std::string_view& text, std::string& scratch,
                              std::string_view expected) {
    // Fast path for <name>text</name> with no attributes, no markup or reference in the text, and
    // p_ right on the "<"; whitespace between siblings sends the call down the general path.
    if (!enteredEmpty_ && !open_.empty() && p_ < end_ && *p_ == '<') {
        const char* const nameBegin = p_ + 1;
        const char* nameEnd = nameBegin;
        // When the name is the expected one followed by ">", the byte-by-byte scan of the name is
        // skipped; the size check keeps that lookahead inside the text.
        if (!expected.empty() && static_cast<std::size_t>(end_ - nameBegin) > expected.size() &&
            nameBegin[expected.size()] == '>' &&
            sameName(std::string_view(nameBegin, expected.size()), expected)) {
            nameEnd = nameBegin + expected.size();
        } else {
            while (nameEnd < end_ && !kNameEnds[static_cast<unsigned char>(*nameEnd)])
                ++nameEnd;
        }
        // A start tag without attributes ("/" ends a name, so an end tag is not taken here).
        if (nameEnd > nameBegin && nameEnd < end_ && *nameEnd == '>' && *nameBegin != '!' &&
            *nameBegin != '?') {
            // The child is never pushed because its end tag is consumed below, so the child is
            // fully read when this returns, just as after nextChild followed by readText.
            const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
            const char* const start = nameEnd + 1;
            const char* at = findMarkup(start, end_);
            if (at < end_ && *at == '<' && static_cast<std::size_t>(end_ - at) >= name.size() + 3 &&
                at[1] == '/' && sameName(std::string_view(at + 2, name.size()), name) &&
                at[2 + name.size()] == '>') {
                child.name = name;
                child.contentBegin = static_cast<std::size_t>(start - begin_);
                child.empty = false;
                text = std::string_view(start, static_cast<std::size_t>(at - start));
                if (!text.empty() && isSpace(text.front()) && allSpace(text)) text = {};
                p_ = at + name.size() + 3;
                return true;
            }
        }
    }
    // Anything else, such as attributes, nested elements or references, goes through the general
    // pair of calls.
    if (!nextChild(child)) return false;
    text = readText(scratch);
    return true;
}

void XmlReader::readTextSlow(std::string& out) {
    // Reads until the element that was open on entry closes, concatenating the text of all
    // descendants and dropping their tags, so <a>x<b>y</b>z</a> gives xyz.
    const std::size_t level = open_.size();
    while (open_.size() >= level) {
        const char* at = findMarkup(p_, end_);
        out.append(p_, static_cast<std::size_t>(at - p_));
        p_ = at;
        if (at >= end_) fail(end_, "The text ends inside an element");
        if (*at == '&') {
            p_ = appendReference(at, out);
            continue;
        }
        p_ = at + 1;
        if (p_ >= end_) fail(at, "The text ends inside a tag");
        if (*p_ == '/') {
            ++p_;
            readEndTag();
        } else if (startsWith(p_, end_, "![CDATA[")) {
            const char* close = find(p_ + 8, end_, "]]>");
            if (!close) fail(at, "A CDATA section without its end");
            // CDATA content is copied verbatim, with no decoding of references.
            out.append(p_ + 8, static_cast<std::size_t>(close - (p_ + 8)));
            p_ = close + 3;
        } else if (*p_ == '!' || *p_ == '?') {
            skipMarkup();
        } else {
            // A nested start tag only deepens the level; its text is collected by this same loop.
            enterDescendant();
        }
    }
}

const char* XmlReader::appendReference(const char* amp, std::string& out) {
    // A reference is letters, digits or "#" up to ";" (leading zeros may make it long).
    const char* semi = amp + 1;
    // The scan may run to the end of the text; without a following ";" there is no reference.
    while (semi < end_ && (std::isalnum(static_cast<unsigned char>(*semi)) || *semi == '#'))
        ++semi;
    if (semi < end_ && *semi == ';') {
        const std::string_view ref(amp + 1, static_cast<std::size_t>(semi - amp - 1));
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, c] : kNamed)
            if (ref == entity) {
                out += c;
                return semi + 1;
            }
        // Numeric references are decimal, or hexadecimal after a lowercase x only.
        if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            std::uint32_t cp = 0;
            bool ok = ref.size() > (hex ? 2u : 1u);
            for (std::size_t i = hex ? 2 : 1; ok && i < ref.size(); ++i) {
                const char c = ref[i];
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                ok = digit >= 0;
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                // The value is checked after each digit, so a long run of digits stops once it
                // passes U+10FFFF instead of overflowing; leading zeros do no harm, and &#00065;
                // gives A.
                ok = ok && cp <= 0x10FFFF;
            }
            // Zero and surrogate values are refused, just like unknown names.
            if (ok && cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, static_cast<char32_t>(cp));
                return semi + 1;
            }
        }
    }
    // Not a reference this reader knows: the "&" stays as written.
    out += '&';
    // Only the "&" is consumed, so the rest, such as "nbsp;" of "&nbsp;", is copied as plain text
    // on the next pass.
    return amp + 1;
}

void XmlReader::resumeAfterElement(std::size_t offset) {
    // The offset must lie within the text and not behind the current position, and a non-empty
    // element must be open; nothing in between is parsed, and the element is closed at that
    // offset.
    if (open_.empty() || enteredEmpty_ || offset > static_cast<std::size_t>(end_ - begin_) ||
        begin_ + offset < p_)
        throw XmlError("The reader cannot resume at offset " + std::to_string(offset));
    p_ = begin_ + offset;
    open_.pop_back();
}

void XmlReader::skip() {
    if (enteredEmpty_) {
        enteredEmpty_ = false;
        open_.pop_back();
        return;
    }
    // Closing the last opened element consumes its remaining content and its end tag.
    if (!open_.empty()) leaveTo(open_.size() - 1);
}

void XmlReader::leaveTo(std::size_t depth) {
    // A pending self-closing element counts as one level and closes without reading anything.
    if (enteredEmpty_ && open_.size() > depth) {
        enteredEmpty_ = false;
        open_.pop_back();
    }
    while (open_.size() > depth) {
        // (An empty view may have no memory at all.)
        const char* lt = p_ >= end_ ? nullptr : static_cast<const char*>(std::memchr(p_, '<', end_ - p_));
        // Scanning only for "<" passes over text and references without reading them, so their
        // content is not checked.
        if (!lt) fail(end_, "The text ends inside an element");
        p_ = lt + 1;
        if (p_ >= end_) fail(lt, "The text ends inside a tag");
        if (*p_ == '/') {
            ++p_;
            readEndTag();
        } else if (*p_ == '!' || *p_ == '?') {
            skipMarkup();
        } else {
            // Nested elements are entered only so that their end tags match.
            enterDescendant();
        }
    }
}

} // namespace vx::platform
