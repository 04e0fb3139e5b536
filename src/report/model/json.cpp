/*
 * Reads and writes JSON text. Parser walks the text once with a single position, descending from
 * parseValue into objects, arrays, strings and numbers, enforcing the size and depth limits and
 * throwing JsonError with a line and column at the first fault. It rejects duplicate keys,
 * malformed numbers, invalid UTF-8 and unpaired surrogates. writeJson goes through writePretty,
 * which puts a value on one line when mayBeInline allows it and the line fits 120 display columns,
 * and otherwise spreads it over lines indented by two spaces per level.
 */
#include "report/model/json.h"

#include "platform/ascii.h"
#include "platform/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace vx::report {

// A linear search over the members in their stored order, returning the first whose key matches;
// anything but an object gives null.
const Json* Json::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const auto& [k, v] : asObject())
        if (k == key) return &v;
    return nullptr;
}

namespace {

class Parser {
  public:
    // Holds a view of the text and a reference to the limits, so both must outlive the parser;
    // parseJson keeps it within one call.
    Parser(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

    Json parseDocument() {
        // The size is checked before any scanning, so an oversized text costs nothing to reject.
        if (text_.size() > limits_.maxBytes)
            throw JsonError("the text is " + std::to_string(text_.size()) + " bytes long; at most " +
                            std::to_string(limits_.maxBytes) + " are accepted");
        // A UTF-8 byte order mark is tolerated, as editors on Windows write one.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        skipBlanks();
        Json value = parseValue(0);
        skipBlanks();
        // Trailing content fails here, e.g. "1 2" fails at the 2.
        if (pos_ != text_.size()) fail("unexpected text after the end of the JSON value");
        return value;
    }

  private:
    [[noreturn]] void fail(const std::string& what) const {
        // Line and column are recomputed by rescanning up to pos_; continuation bytes (10xxxxxx)
        // are not counted, so columns are characters, e.g. "é" (two bytes) advances one column.
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw JsonError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Returning '\0' at the end lets each check compare without a bounds test; no '\0' ever
    // matches a token.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    // Only the four JSON whitespace characters are skipped; comments are not accepted.
    void skipBlanks() {
        while (!atEnd()) {
            char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    void expectWord(std::string_view word) {
        // substr clamps at the end of the text, so a truncated "tru" fails here as well.
        if (text_.substr(pos_, word.size()) != word) fail("unexpected character");
        pos_ += word.size();
    }

    // depth counts the containers around a value; containers get depth + 1, scalars add nothing.
    // In "[[1]]" the inner array is at depth 2.
    Json parseValue(std::size_t depth) {
        if (atEnd()) fail("unexpected end of text");
        switch (peek()) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"':
            return Json(parseString());
        case 't':
            expectWord("true");
            return Json(true);
        case 'f':
            expectWord("false");
            return Json(false);
        case 'n':
            expectWord("null");
            return Json();
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return Json(parseNumber());
            fail("unexpected character");
        }
    }

    void checkDepth(std::size_t depth) const {
        // With maxDepth 2, "[[[0]]]" fails at its third bracket.
        if (depth > limits_.maxDepth)
            fail("nested more than " + std::to_string(limits_.maxDepth) + " levels deep");
    }

    Json parseObject(std::size_t depth) {
        checkDepth(depth);
        ++pos_;
        Json::Object members;
        // Keys are kept in text order in members; seen only detects repeats.
        std::unordered_set<std::string> seen;
        skipBlanks();
        if (peek() == '}') {
            ++pos_;
            return Json(std::move(members));
        }
        for (;;) {
            skipBlanks();
            if (peek() != '"') fail("expected a quoted key");
            std::size_t keyPos = pos_;
            std::string key = parseString();
            if (!seen.insert(key).second) {
                // Rewinding makes the error point at the duplicate key's opening quote.
                pos_ = keyPos;
                fail("duplicate key \"" + key + "\"");
            }
            skipBlanks();
            if (peek() != ':') fail("expected ':'");
            ++pos_;
            skipBlanks();
            Json value = parseValue(depth);
            members.emplace_back(std::move(key), std::move(value));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return Json(std::move(members));
            }
            // "{\"a\":1" with nothing after gives "unexpected end of text"; a trailing comma as in
            // "{\"a\":1,}" fails above with "expected a quoted key".
            fail(atEnd() ? "unexpected end of text" : "expected ',' or '}'");
        }
    }

    Json parseArray(std::size_t depth) {
        checkDepth(depth);
        ++pos_;
        Json::Array items;
        skipBlanks();
        if (peek() == ']') {
            ++pos_;
            return Json(std::move(items));
        }
        for (;;) {
            skipBlanks();
            // A trailing comma as in "[1,]" reaches parseValue at ']' and fails with "unexpected
            // character".
            items.push_back(parseValue(depth));
            skipBlanks();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return Json(std::move(items));
            }
            fail(atEnd() ? "unexpected end of text" : "expected ',' or ']'");
        }
    }

    // Validates the JSON number grammar before converting: no '+' sign, a single leading zero only
    // ("01" reads 0 and then fails as trailing text), and at least one digit after '.' and after
    // an exponent.
    double parseNumber() {
        std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        } else {
            fail("malformed number");
        }
        if (peek() == '.') {
            ++pos_;
            if (!(peek() >= '0' && peek() <= '9')) fail("malformed number");
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!(peek() >= '0' && peek() <= '9')) fail("malformed number");
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        double value = 0;
        auto result = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        // Values like "1e400" are rejected rather than kept as infinity; pos_ is reset so the
        // column points at the number's start.
        if (result.ec != std::errc() || !std::isfinite(value)) {
            pos_ = start;
            fail("number out of range");
        }
        return value;
    }

    // Reads exactly four hex digits; any non-hex digit fails at that position.
    unsigned hex4() {
        if (pos_ + 4 > text_.size()) fail("unexpected end of text in a \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = platform::hexDigitValue(text_[pos_++]);
            if (digit < 0) fail("malformed \\u escape");
            v = (v << 4) | unsigned(digit);
        }
        return v;
    }

    // Checks one UTF-8 sequence starting at pos_ and copies it.
    void copyUtf8(std::string& out) {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
        unsigned char c = byte(pos_);
        // The length comes from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
        // a continuation byte or 0xF8 and above gives 0 and fails.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || pos_ + len > text_.size()) fail("invalid UTF-8");
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t i = 1; i < len; ++i) {
            if ((byte(pos_ + i) & 0xC0) != 0x80) fail("invalid UTF-8");
            cp = (cp << 6) | (byte(pos_ + i) & 0x3F);
        }
        // The least code point per length rejects overlong forms, e.g. C0 80 decodes to 0, below
        // 0x80; values above 0x10FFFF and surrogates fail too. The original bytes are copied
        // unchanged.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) fail("invalid UTF-8");
        out.append(text_.substr(pos_, len));
        pos_ += len;
    }

    std::string parseString() {
        ++pos_; // opening quote
        std::string out;
        for (;;) {
            if (atEnd()) fail("unterminated string");
            char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Raw bytes below 0x20, tabs and newlines included, must appear escaped.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                copyUtf8(out);
                continue;
            }
            ++pos_;
            if (atEnd()) fail("unterminated string");
            char e = text_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (text_.substr(pos_, 2) != "\\u") fail("unpaired surrogate in a \\u escape");
                    pos_ += 2;
                    char32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("unpaired surrogate in a \\u escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("unpaired surrogate in a \\u escape");
                }
                platform::appendUtf8(out, cp);
                break;
            }
            default:
                // Steps back to the escape letter so the column points at it.
                --pos_;
                fail("unknown escape");
            }
        }
    }

    std::string_view text_;
    const JsonLimits& limits_;
    std::size_t pos_ = 0;
};

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += platform::hexDigit(unsigned(c) >> 4, false);
                out += platform::hexDigit(unsigned(c), false);
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(std::string& out, double v) {
    char buffer[64];
    // Whole numbers below 2^53 in magnitude are written through int64 with no fraction or
    // exponent, so 3.0 prints "3" and -0.0 prints "0"; everything else uses the shortest to_chars
    // form that reads back the same.
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(v));
        out.append(buffer, r.ptr);
        return;
    }
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

bool isScalar(const Json& v) {
    return !v.isArray() && !v.isObject();
}

// One line, or empty when the value holds a non-empty array or object of arrays/objects deeper
// than one level (those are always written out over several lines).
void writeCompact(std::string& out, const Json& v) {
    // Items are separated by ", " and keys by ": ", with no line breaks at any depth.
    switch (v.kind()) {
    case Json::Kind::Null:
        out += "null";
        break;
    case Json::Kind::Bool:
        out += v.asBool() ? "true" : "false";
        break;
    case Json::Kind::Number:
        writeNumber(out, v.asNumber());
        break;
    case Json::Kind::String:
        writeString(out, v.asString());
        break;
    case Json::Kind::Array: {
        out += '[';
        bool first = true;
        for (const auto& item : v.asArray()) {
            if (!first) out += ", ";
            first = false;
            writeCompact(out, item);
        }
        out += ']';
        break;
    }
    case Json::Kind::Object: {
        out += '{';
        bool first = true;
        for (const auto& [k, item] : v.asObject()) {
            if (!first) out += ", ";
            first = false;
            writeString(out, k);
            out += ": ";
            writeCompact(out, item);
        }
        out += '}';
        break;
    }
    }
}

// Objects and arrays whose members are scalars or objects of scalars may stand on one line.
bool mayBeInline(const Json& v, int level) {
    // level limits nesting: an array is inline only when all its items are scalars, an object when
    // each member is inline one level down, and at level 2 only scalars qualify. {"a":{"b":1}}
    // qualifies; {"a":{"b":[1]}} does not.
    if (isScalar(v)) return true;
    if (level >= 2) return false;
    if (v.isArray()) {
        for (const auto& item : v.asArray())
            if (!isScalar(item)) return false;
        return true;
    }
    for (const auto& [k, item] : v.asObject())
        if (!mayBeInline(item, level + 1)) return false;
    return true;
}

constexpr std::size_t kLineWidth = 120;

// Columns an editor gives the text: CJK and other wide characters count two.
std::size_t displayWidth(const std::string& s) {
    // Assumes valid UTF-8 and takes the length from each lead byte; every three- or four-byte
    // character counts two columns, so "单价" (six bytes) is four columns wide.
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        width += len >= 3 ? 2 : 1;
        i += len;
    }
    return width;
}

void writePretty(std::string& out, const Json& v, std::size_t indent, std::size_t prefixLength) {
    // A scalar always stays on one line whatever its width; a container does only if indent,
    // prefix and its width together are at most 120.
    if (mayBeInline(v, 0)) {
        std::string line;
        writeCompact(line, v);
        if (isScalar(v) || indent + prefixLength + displayWidth(line) <= kLineWidth) {
            out += line;
            return;
        }
    }
    // Children are indented two spaces deeper than the value; the closing bracket returns to the
    // value's own indent.
    const std::string pad(indent + 2, ' ');
    if (v.isArray()) {
        // An empty array or object passes mayBeInline, so it reaches this branch only when "[]" or
        // "{}" itself overflows the line.
        if (v.asArray().empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& item : v.asArray()) {
            if (!first) out += ",\n";
            first = false;
            out += pad;
            writePretty(out, item, indent + 2, 0);
        }
        out += '\n';
        out.append(indent, ' ');
        out += ']';
        return;
    }
    if (v.asObject().empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& [k, item] : v.asObject()) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        // The prefix passed down is the key with its quotes and ": " measured in bytes, not
        // display columns.
        std::size_t start = out.size();
        writeString(out, k);
        out += ": ";
        writePretty(out, item, indent + 2, out.size() - start);
    }
    out += '\n';
    out.append(indent, ' ');
    out += '}';
}

} // namespace

// The limits are read only during this call.
Json parseJson(std::string_view text, const JsonLimits& limits) {
    return Parser(text, limits).parseDocument();
}

std::string writeJson(const Json& value) {
    std::string out;
    writePretty(out, value, 0, 0);
    // The written text always ends in a newline.
    out += '\n';
    return out;
}

} // namespace vx::report
