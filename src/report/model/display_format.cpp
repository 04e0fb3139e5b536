/*
 * Turns report values into display text. formatValue picks a path by the variant's alternative.
 * Numbers go through formatNumber, which splits the format into ';' sections, parses each into a
 * NumberPattern through a per-thread cache, and renders it with applyPattern on digits rounded by
 * RoundedDigits. Dates go through formatDateTime, which walks the format's letter runs. The "大写"
 * format uses chineseCapitalAmount, which shares RoundedDigits, so capital amounts round exactly
 * as number formats do.
 */
#include "report/model/display_format.h"

#include "platform/convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vx::report {

using platform::Variant;

namespace {

// --- numbers -------------------------------------------------------------------------------------

struct NumberPattern {
    // Literal text before the first digit placeholder goes to prefix; everything after the digit
    // run, including a later '0' or '#', goes to suffix.
    std::string prefix, suffix;
    // minInt counts only the '0' placeholders of the integer part; '#' there adds no required
    // digit.
    int minInt = 0;
    // minFrac is the position of the last '0' among fraction placeholders and maxFrac is their
    // count, so "0.0#" gives 1 and 2.
    int minFrac = 0, maxFrac = 0;
    bool grouping = false;
    bool percent = false;
    bool hasDigits = false;
};

// Splits at each ';' that is outside quotes and not escaped by a backslash. The result always has
// at least one section, and a trailing ';' adds an empty one: "0;" yields "0" and "".
std::vector<std::string_view> splitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '\\') {
            ++i;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

// Reads a section in one pass. "#,##0.00元" gives prefix "", minInt 1, grouping, minFrac and
// maxFrac 2, and suffix "元", whose bytes arrive one at a time through the last branch.
NumberPattern parsePattern(std::string_view section) {
    NumberPattern p;
    bool inFraction = false;
    bool digitsEnded = false;
    auto literal = [&](std::string_view text) {
        if (p.hasDigits) {
            // Any literal after a placeholder closes the digit run, so the second "0" in "0件0" is
            // kept as text.
            digitsEnded = true;
            p.suffix += text;
        } else {
            p.prefix += text;
        }
    };
    for (std::size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if ((c == '0' || c == '#') && !digitsEnded) {
            p.hasDigits = true;
            if (inFraction) {
                ++p.maxFrac;
                // A '0' after '#' pulls minFrac up to its position, so "0.#0" requires two
                // decimals.
                if (c == '0') p.minFrac = p.maxFrac;
            } else if (c == '0') {
                ++p.minInt;
            }
        } else if (c == '.' && p.hasDigits && !inFraction && !digitsEnded) {
            inFraction = true;
        } else if (c == '.' && !p.hasDigits && i + 1 < section.size() &&
                   (section[i + 1] == '0' || section[i + 1] == '#')) {
            p.hasDigits = true; // ".00": no integer digits required
            inFraction = true;
        } else if (c == ',' && p.hasDigits && !inFraction && !digitsEnded) {
            p.grouping = true;
        } else if (c == '"' || c == '\'') {
            // An unclosed quote takes the rest of the section as text. i lands on the closing
            // quote, so the loop steps past it.
            std::size_t end = section.find(c, i + 1);
            if (end == std::string_view::npos) end = section.size();
            literal(section.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\' && i + 1 < section.size()) {
            literal(section.substr(++i, 1));
        } else {
            // '%' scales the value by 100 in applyPattern and is still written out.
            if (c == '%') p.percent = true;
            literal(section.substr(i, 1));
        }
    }
    return p;
}

// The parsed sections of a number format. A grid column formats every row with one format, so the
// formats parsed last are kept; per thread, as pages may be drawn on more than one.
struct ParsedNumberFormat {
    std::string format;
    std::vector<NumberPattern> sections;
};

// Keeps the last eight distinct formats of each thread in a ring. A slot with no sections is
// unused, since parsing always yields at least one. The returned reference holds only until this
// thread parses eight more formats.
const ParsedNumberFormat& parsedNumberFormat(std::string_view format) {
    thread_local std::array<ParsedNumberFormat, 8> recent;
    thread_local std::size_t next = 0;
    for (const ParsedNumberFormat& parsed : recent)
        if (!parsed.sections.empty() && parsed.format == format) return parsed;
    // Slots are overwritten in insertion order, not by last use.
    ParsedNumberFormat& slot = recent[next++ % recent.size()];
    slot.format.assign(format);
    slot.sections.clear();
    for (std::string_view section : splitSections(format))
        slot.sections.push_back(parsePattern(section));
    return slot;
}

// The decimal digits of |value| as written, rounded half away from zero at `decimals` places: the
// integer digits, then at most `decimals` fraction digits. Worked in a buffer of its own, as
// every number of a long document passes here.
class RoundedDigits {
  public:
    // Gets the shortest decimal text that reads back as |value|, joins its digits and rounds on
    // them. For 2.675 at 2 decimals, the '5' at index 3 rounds "267" up to "268". A carry through
    // nines, as 9.995 to "1000", writes its '1' into the spare byte before the digits.
    RoundedDigits(double value, int decimals) {
        char* first = buffer_ + 1; // room for a carry into a new leading digit
        const auto written =
            std::to_chars(first, buffer_ + sizeof buffer_, std::fabs(value), std::chars_format::fixed);
        char* end = written.ec == std::errc() ? written.ptr : first;
        char* dot = std::find(first, end, '.');
        intLength_ = static_cast<int>(dot - first);
        if (dot != end) { // the digits made contiguous
            // Shifts the fraction digits left over the point, so a carry can run from the fraction
            // into the integer digits by index.
            std::memmove(dot, dot + 1, static_cast<std::size_t>(end - dot - 1));
            fracLength_ = static_cast<int>(end - dot - 1);
        }
        if (fracLength_ > decimals) {
            const bool up = first[intLength_ + decimals] >= '5';
            fracLength_ = decimals;
            int i = intLength_ + fracLength_ - 1;
            if (up) {
                for (; i >= 0 && first[i] == '9'; --i)
                    first[i] = '0';
                if (i >= 0) {
                    ++first[i];
                } else {
                    *--first = '1';
                    ++intLength_;
                }
            }
        }
        start_ = static_cast<int>(first - buffer_);
    }
    std::string_view intPart() const { return {buffer_ + start_, static_cast<std::size_t>(intLength_)}; }
    std::string_view fracPart() const {
        return {buffer_ + start_ + intLength_, static_cast<std::size_t>(fracLength_)};
    }

  private:
    char buffer_[401]; // the longest fixed notation of a double is some 330 characters
    int start_ = 1, intLength_ = 0, fracLength_ = 0;
};

// Renders one pattern. For 1234.5 with "#,##0.00" the digits are "1234" and "5". The comma goes
// before index 1, where three digits remain, and the fraction is padded to "50", giving
// "1,234.50".
std::string applyPattern(double value, const NumberPattern& p, bool withSign) {
    if (p.percent) value *= 100;
    const RoundedDigits digits(value, p.maxFrac);
    std::string_view intPart = digits.intPart(), fracPart = digits.fracPart();
    // Drops trailing fraction zeros down to minFrac, so 2.50 with "0.##" prints "2.5".
    while (static_cast<int>(fracPart.size()) > p.minFrac && fracPart.back() == '0')
        fracPart.remove_suffix(1);
    const std::size_t firstNonZero = intPart.find_first_not_of('0');
    // Leading zeros are stripped, so only minInt puts them back: 0.4 prints ".4" with "#.0" and
    // "0.4" with "0.0".
    intPart = firstNonZero == std::string_view::npos ? std::string_view() : intPart.substr(firstNonZero);
    // When every shown digit is zero the minus is left off, so -0.004 with "0.00" prints "0.00".
    const bool zero = intPart.empty() && fracPart.find_first_not_of('0') == std::string_view::npos;
    const std::size_t minInt = static_cast<std::size_t>(p.minInt),
                      minFrac = static_cast<std::size_t>(p.minFrac);
    const std::size_t leadingZeros = intPart.size() < minInt ? minInt - intPart.size() : 0;
    const std::size_t intDigits = leadingZeros + intPart.size();
    const std::size_t fracDigits = std::max(fracPart.size(), minFrac);

    std::string out;
    out.reserve(1 + p.prefix.size() + intDigits + intDigits / 3 + 1 + fracDigits + p.suffix.size());
    // The minus goes before the prefix: -5 with "¥0" gives "-¥5".
    if (withSign && value < 0 && !zero) out += '-';
    out += p.prefix;
    for (std::size_t i = 0; i < intDigits; ++i) {
        // Leading zeros from minInt are grouped too: 5 with "0,000" prints "0,005".
        if (p.grouping && i != 0 && (intDigits - i) % 3 == 0) out += ',';
        out += i < leadingZeros ? '0' : intPart[i - leadingZeros];
    }
    // With no fraction digit to show the point is left out, so 3 with "0.##" prints "3".
    if (fracDigits > 0) {
        out += '.';
        out += fracPart;
        out.append(fracDigits - fracPart.size(), '0');
    }
    out += p.suffix;
    return out;
}

// Whole numbers below 10^15 print as integers ("3"); the rest use the shortest fixed text that
// reads back the same, as "0.1".
std::string plainNumber(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
        return std::string(buffer, r.ptr);
    }
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return std::string(buffer, r.ptr);
}

bool isBooleanFormat(std::string_view format) {
    // A colon with no digit placeholder marks a "true:false" format, so "是:否" qualifies and "0:00"
    // does not.
    return format.find(':') != std::string_view::npos && format.find_first_of("0#") == std::string_view::npos;
}

// Text before the first colon stands for true; everything after it, further colons included,
// stands for false.
std::string booleanText(bool v, std::string_view format) {
    std::size_t colon = format.find(':');
    return std::string(v ? format.substr(0, colon) : format.substr(colon + 1));
}

// --- dates ---------------------------------------------------------------------------------------

bool isDateLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's';
}

std::string pad2(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", v);
    return buffer;
}

// --- Chinese capital figures ---------------------------------------------------------------------

constexpr const char* kDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};

// 1 .. 9999, without leading zeros.
std::string capitalBelow10000(long long n) {
    // units[i] belongs to the digit at scales[i]. Inner zeros collapse to one "零" before the next
    // non-zero digit, and trailing zeros write nothing: 1005 is 壹仟零伍 and 1050 is 壹仟零伍拾. Zero gives
    // empty text.
    static constexpr const char* units[] = {"仟", "佰", "拾", ""};
    static constexpr long long scales[] = {1000, 100, 10, 1};
    std::string out;
    bool pendingZero = false;
    bool started = false;
    for (int i = 0; i < 4; ++i) {
        long long d = n / scales[i] % 10;
        if (d == 0) {
            if (started) pendingZero = true;
            continue;
        }
        if (pendingZero) out += "零";
        pendingZero = false;
        started = true;
        out += kDigits[d];
        out += units[i];
    }
    return out;
}

// Splits at 亿 (10^8) and 万 (10^4) and recurses on the upper part. 100000500 is 1 亿 with remainder
// 500, which is below 10^7, so it reads 壹亿零伍佰.
std::string capitalInteger(long long n) {
    if (n >= 100000000) {
        long long high = n / 100000000, low = n % 100000000;
        std::string out = capitalInteger(high) + "亿";
        if (low > 0) out += (low < 10000000 ? "零" : "") + capitalInteger(low);
        return out;
    }
    if (n >= 10000) {
        long long high = n / 10000, low = n % 10000;
        std::string out = capitalBelow10000(high) + "万";
        // A remainder below 1000 has a zero in its thousands place, so 10005 is 壹万零伍.
        if (low > 0) out += (low < 1000 ? "零" : "") + capitalBelow10000(low);
        return out;
    }
    return capitalBelow10000(n);
}

} // namespace

std::optional<std::string> chineseCapitalAmount(double amount) {
    // The limit keeps the integer digits within long long for stoll.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e16) return std::nullopt;
    // Round on the decimal value as written (0.285 is 0.29), not on its binary neighbour.
    const RoundedDigits digits(amount, 2);
    const std::string intPart(digits.intPart());
    std::string fracPart(digits.fracPart());
    fracPart.resize(2, '0');
    long long yuan = std::stoll(intPart);
    int jiao = fracPart[0] - '0', fen = fracPart[1] - '0';
    std::string out;
    // A negative amount that rounds to zero gets no "负": -0.001 is 零元整.
    if (amount < 0 && (yuan || jiao || fen)) out += "负";
    if (yuan == 0 && jiao == 0 && fen == 0) return out + "零元整";
    if (yuan > 0) out += capitalInteger(yuan) + "元";
    // For 1234.5, yuan is 1234, jiao 5 and fen 0, giving 壹仟贰佰叁拾肆元, then 伍角, then 整.
    if (jiao == 0 && fen == 0) return out + "整";
    if (jiao > 0) {
        out += kDigits[jiao];
        out += "角";
    } else if (yuan > 0) {
        out += "零";
    }
    if (fen > 0) {
        out += kDigits[fen];
        out += "分";
    } else {
        out += "整";
    }
    return out;
}

// Checks empty, "大写" and boolean formats before number sections. A negative value uses the second
// section, if any, on its absolute value with no minus; zero uses the third when there are three.
// With "0.00;(0.00);-", -3 prints "(3.00)" and 0 prints "-".
std::string formatNumber(double value, std::string_view format) {
    if (format.empty()) return plainNumber(value);
    // Amounts outside the range of capital figures fall back to plain text.
    if (format == kCapitalAmountFormat) return chineseCapitalAmount(value).value_or(plainNumber(value));
    if (isBooleanFormat(format)) return booleanText(value != 0, format);
    const std::vector<NumberPattern>& sections = parsedNumberFormat(format).sections;
    const NumberPattern* pattern = &sections[0];
    bool withSign = true;
    if (value < 0 && sections.size() >= 2) {
        pattern = &sections[1];
        value = -value;
        withSign = false;
    } else if (value == 0 && sections.size() >= 3) {
        pattern = &sections[2];
    }
    if (!pattern->hasDigits) return pattern->prefix; // a section of literal text only
    return applyPattern(value, *pattern, withSign);
}

// Walks the format left to right. Quoted text is copied and "AP"/"ap" write the half of the day. A
// run of one date letter writes one field, and the run's length picks padding. Any other character
// is copied.
std::string formatDateTime(const platform::CivilTime& t, std::string_view format) {
    const bool hasUpperM = format.find('M') != std::string_view::npos;
    std::string out;
    char previousLetter = 0;
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '\'' || c == '"') {
            std::size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos) end = format.size();
            out += format.substr(i + 1, end - i - 1);
            // Steps past the closing quote; with no closing quote it steps past the end, which
            // ends the loop.
            i = end + 1;
            continue;
        }
        // Only "AP" and "ap" match; "Ap" is copied as text.
        if (format.substr(i, 2) == "AP" || format.substr(i, 2) == "ap") {
            bool pm = t.hour >= 12;
            out += c == 'A' ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
            i += 2;
            continue;
        }
        if (!isDateLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        char letter = c;
        // "yyyy-mm-dd" has no 'M', and its "mm" follows no hour and comes before 'd', so it prints
        // the month. In "HH:mm" the same run prints minutes.
        if (c == 'm') {
            // Minutes after hours or before seconds; otherwise "mm" is the month when no "MM" says so.
            std::size_t next = format.find_first_of("yMdHhs", i + run);
            bool beforeSeconds = next != std::string_view::npos && format[next] == 's';
            bool afterHours = previousLetter == 'H' || previousLetter == 'h';
            if (!afterHours && !beforeSeconds && !hasUpperM) letter = 'M';
        }
        switch (letter) {
        case 'y': {
            char buffer[16];
            // Three or more 'y' print four digits. One or two print the last two digits, kept
            // non-negative for years before zero.
            if (run >= 3)
                std::snprintf(buffer, sizeof buffer, "%04d", t.year);
            else
                std::snprintf(buffer, sizeof buffer, "%02d", ((t.year % 100) + 100) % 100);
            out += buffer;
            break;
        }
        case 'M':
            out += run >= 2 ? pad2(t.month) : std::to_string(t.month);
            break;
        case 'd':
            out += run >= 2 ? pad2(t.day) : std::to_string(t.day);
            break;
        case 'H':
            out += run >= 2 ? pad2(t.hour) : std::to_string(t.hour);
            break;
        case 'h': {
            // Hours 0 and 12 print 12, and hour 13 prints 1.
            int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
            out += run >= 2 ? pad2(h) : std::to_string(h);
            break;
        }
        case 'm':
            out += run >= 2 ? pad2(t.minute) : std::to_string(t.minute);
            break;
        case 's':
            out += run >= 2 ? pad2(t.second) : std::to_string(t.second);
            break;
        default:
            break;
        }
        previousLetter = c;
        i += run;
    }
    return out;
}

// Null gives empty text. Integers and doubles take number formats. Booleans take only "true:false"
// formats and are otherwise "True" or "False". Dates fall back to fixed patterns, and a date-time
// at midnight shows only its date. Text stays as it is unless the format is numeric or "大写" and
// the text reads as a number.
std::string formatValue(const Variant& value, std::string_view format) {
    struct Visitor {
        std::string_view format;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int32_t v) const { return formatNumber(v, format); }
        std::string operator()(double v) const { return formatNumber(v, format); }
        std::string operator()(bool v) const {
            if (isBooleanFormat(format)) return booleanText(v, format);
            return v ? "True" : "False";
        }
        std::string operator()(platform::Date v) const {
            return formatDateTime(platform::civilFromDateTime(platform::toDateTime(v)),
                                  format.empty() ? std::string_view("yyyy-MM-dd") : format);
        }
        std::string operator()(platform::DateTime v) const {
            auto civil = platform::civilFromDateTime(v);
            if (format.empty()) {
                bool midnight = civil.hour == 0 && civil.minute == 0 && civil.second == 0;
                return formatDateTime(civil, midnight ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss");
            }
            return formatDateTime(civil, format);
        }
        std::string operator()(const std::string& v) const {
            if (format.empty() || isBooleanFormat(format)) return v;
            // "12.5" with "0.00" prints "12.50"; text that does not read as a number is returned
            // unchanged.
            if (format == kCapitalAmountFormat || format.find_first_of("0#") != std::string_view::npos) {
                if (auto number = platform::parseFloatText(v)) return formatNumber(*number, format);
            }
            return v;
        }
    };
    return std::visit(Visitor{format}, value.storage());
}

} // namespace vx::report
