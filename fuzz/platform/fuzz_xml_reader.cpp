// Any text walked with any mix of calls: the reader only throws XmlError, hands out views into the
// text or the scratch string, keeps its depth consistent with the calls made and comes to an end;
// nextChildText agrees with nextChild + readText, and skip leaves a text where readText would.
// The input's size and last byte seed the choice of calls, so that the whole input stays text.
#include "platform/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using vx::platform::XmlElement;
using vx::platform::XmlError;
using vx::platform::XmlReader;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool within(std::string_view part, std::string_view whole) {
    if (part.empty()) return true;
    const auto p = reinterpret_cast<std::uintptr_t>(part.data());
    const auto w = reinterpret_cast<std::uintptr_t>(whole.data());
    return p >= w && p + part.size() <= w + whole.size();
}

bool allSpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

enum class Op { NextChild, NextChildText, ReadText, Skip, LeaveTo };

// What one call did, compared between walkers.
struct Outcome {
    bool returned = false;
    std::string name, text, error;
    std::size_t contentBegin = 0, depth = 0, offset = 0;
    bool operator==(const Outcome&) const = default;
};

// How a walker reads texts: as asked; nextChildText as nextChild + readText; or every text skipped
// instead of read, which must leave the reader in the same place.
enum class Mode { AsAsked, Separate, Skipping };

// One reader and what the walk has seen of it.
class Walker {
  public:
    Walker(std::string_view text, Mode mode) : text_(text), reader_(text), mode_(mode) {
        offset_ = reader_.offset();
    }
    Walker(std::string_view text, const XmlElement& element)
        : text_(text), reader_(text, element), mode_(Mode::AsAsked), entered_(1) {
        offset_ = reader_.offset();
    }

    std::size_t depth() const { return reader_.depth(); }
    const XmlElement& last() const { return child_; }
    bool met() const { return entered_ > 0; }

    // Runs one call and checks what every call promises.
    Outcome run(Op op, std::size_t target) {
        Outcome out;
        const std::size_t before = reader_.depth();
        std::size_t expected = before > 0 ? before - 1 : 0; // what leaving an element gives
        try {
            std::string_view text;
            switch (op) {
            case Op::NextChild:
                out.returned = reader_.nextChild(child_);
                if (out.returned) {
                    expected = before + 1;
                    ++entered_;
                }
                break;
            case Op::NextChildText:
                if (mode_ != Mode::AsAsked) {
                    out.returned = reader_.nextChild(child_);
                    if (out.returned) {
                        ++entered_;
                        text = readText();
                    }
                } else {
                    // Every other time with the name met last as the likely one, as for a row's cells.
                    const std::string_view hint = target % 2 ? child_.name : std::string_view();
                    out.returned = reader_.nextChildText(child_, text, scratch_, hint);
                    if (out.returned) ++entered_;
                }
                if (out.returned) expected = before;
                break;
            case Op::ReadText:
                text = readText();
                break;
            case Op::Skip:
                reader_.skip();
                break;
            case Op::LeaveTo:
                reader_.leaveTo(target);
                expected = std::min(target, before);
                break;
            }
            check(within(text, text_) || within(text, scratch_));
            check(text.empty() || !allSpace(text));
            out.text = text;
            if (out.returned) {
                check(!child_.name.empty() && within(child_.name, text_));
                check(child_.contentBegin > 0 && child_.contentBegin <= text_.size());
                check(text_[child_.contentBegin - 1] == '>');
                out.name = child_.name;
                out.contentBegin = child_.contentBegin;
            }
            check(reader_.depth() == expected && expected <= entered_);
        } catch (const XmlError& e) {
            // The reader is done with; where it stopped inside the text is of no further use.
            out.returned = false;
            out.error = e.what();
            // what() ends at the first NUL, and names copied into the message may hold one.
            check(out.error.find("offset") != std::string::npos ||
                  text_.find('\0') != std::string_view::npos);
            failed_ = true;
        }
        out.depth = reader_.depth();
        out.offset = reader_.offset();
        check(out.offset >= offset_ && out.offset <= text_.size());
        offset_ = out.offset;
        return out;
    }

    bool failed() const { return failed_; }

  private:
    std::string_view readText() {
        if (mode_ != Mode::Skipping) return reader_.readText(scratch_);
        reader_.skip();
        return {};
    }

    std::string_view text_;
    XmlReader reader_;
    Mode mode_;
    std::string scratch_;
    XmlElement child_;
    std::size_t entered_ = 0; // start tags entered: the most elements that can be open
    std::size_t offset_ = 0;
    bool failed_ = false;
};

Op choose(Random& random) {
    switch (random.next() % 8) {
    case 0:
    case 1:
    case 2:
        return Op::NextChild;
    case 3:
    case 4:
        return Op::NextChildText;
    case 5:
        return Op::ReadText;
    case 6:
        return Op::Skip;
    default:
        return Op::LeaveTo;
    }
}

// A reader of one element's content, met earlier: it must stay within that element and end.
void walkElement(std::string_view text, const XmlElement& element, Random& random, std::size_t steps) {
    Walker walker(text, element);
    for (std::size_t i = 0; i < steps && !walker.failed(); ++i) {
        const Op op = choose(random);
        const Outcome out = walker.run(op, random.next() % (walker.depth() + 2));
        if (op == Op::NextChild && !out.returned && out.depth == 0) return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::uint32_t last = size > 0 ? data[size - 1] : 0;
    Random random{(static_cast<std::uint32_t>(size) * 2654435761u ^ last * 0x01010101u) | 1u};
    const std::size_t steps = 64 + 16 * size;

    Walker asked(text, Mode::AsAsked), separate(text, Mode::Separate), skipping(text, Mode::Skipping);
    for (std::size_t i = 0; i < steps; ++i) {
        if (random.next() % 32 == 0 && asked.met()) walkElement(text, asked.last(), random, steps);
        const Op op = choose(random);
        const std::size_t target = random.next() % (asked.depth() + 2);
        const Outcome a = asked.run(op, target);
        check(a == separate.run(op, target));
        const Outcome c = skipping.run(op, target);
        check(a.error.empty() == c.error.empty());
        check(!a.error.empty() || (a.returned == c.returned && a.depth == c.depth && a.offset == c.offset));
        if (asked.failed()) return 0;
        if (op == Op::NextChild && !a.returned && a.depth == 0) break; // the text has ended
    }
    // Whatever the walk left open, the rest reads to its end; a top-level element takes at least
    // "<a/>", so there are at most a quarter as many as bytes.
    asked.run(Op::LeaveTo, 0);
    for (std::size_t elements = 0; !asked.failed();) {
        const Outcome out = asked.run(Op::NextChild, 0);
        if (!out.returned) break;
        check(++elements <= size / 4);
        asked.run(Op::LeaveTo, 0);
    }
    return 0;
}
