#pragma once
// A forward-only reader of XML text, for replies too large to be worth a document tree: it walks the
// elements one level at a time, checks that the text is well-formed as it passes, and hands out
// names and texts as views into the text wherever nothing had to be decoded.
//
//   XmlReader reader(text);
//   XmlElement root, child;
//   if (reader.nextChild(root))             // enters the document element
//       while (reader.nextChild(child))     // each child in turn, entered
//           use(child.name, reader.readText(scratch)); // its text; leaves it
//
// Rules: tags must nest and end tags must repeat their start tag's name; comments, processing
// instructions and a document type declaration are passed over; attributes are checked for form and
// ignored; the five predefined entities and character references are decoded, any other "&" stays
// as written. Text between child elements is ignored.
#include "platform/bytes.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// Text that is not well-formed XML; the message says what was expected and where (a byte offset),
// never quoting the text: a reply unscrambled with a wrong guess of the key would show the key.
class XmlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Equality of two element names.
inline bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

struct XmlElement {
    std::string_view name;
    std::size_t contentBegin = 0; // offset just after its start tag
    bool empty = false;           // written as <name/>
};

class XmlReader {
  public:
    // Reads `text` (which must outlive the reader and every view it hands out) from its start.
    explicit XmlReader(std::string_view text);
    // Reads the content of `element`, an element met earlier in the same `text`: the reader starts
    // inside it and its end tag ends the reader.
    XmlReader(std::string_view text, const XmlElement& element);

    // Enters the next child element of the current element. False when the current element ends
    // (the reader leaves it) or, outside every element, when the text ends. Throws XmlError.
    bool nextChild(XmlElement& child);
    // The character data of the element just entered, its descendants' included, decoded; empty
    // when it is nothing but white space. Leaves the element. The view points into the text or,
    // when something was decoded, into `scratch`. Throws XmlError.
    std::string_view readText(std::string& scratch);
    // nextChild and readText in one step, with a short way for the common <name>text</name>: the
    // cells of a long row list. False when the current element ends. Throws XmlError.
    // `expected`: the name the child probably has (the same column of the row before), checked
    // before the name is looked for character by character.
    bool nextChildText(XmlElement& child, std::string_view& text, std::string& scratch,
                       std::string_view expected = {});
    // Leaves the element just entered, checking its content. Throws XmlError.
    void skip();
    // Leaves elements, checking what it passes, until `depth` are open. Throws XmlError.
    void leaveTo(std::size_t depth);

    // The whole text being read, and the name of the innermost open element ("" when none).
    std::string_view text() const {
        return std::string_view(begin_, static_cast<std::size_t>(end_ - begin_));
    }
    std::string_view openName() const { return open_.empty() ? std::string_view() : open_.back(); }
    // Moves on to `offset`, leaving the innermost open element: for a part of the text up to that
    // element's end that another reader has read (and checked). The element just entered, if any,
    // must have been read or left.
    void resumeAfterElement(std::size_t offset);

    // How many elements are open (for a reader of an element's content, that element counts).
    std::size_t depth() const { return open_.size(); }
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

  private:
    [[noreturn]] void fail(const char* at, const std::string& what) const;
    // At "<" + something other than a start or end tag: passes over it.
    void skipMarkup();
    // At the name after "<": reads the start tag up to its ">" into `element`; returns the name
    // too, in registers, so the caller need not read back what was just stored.
    std::string_view readStartTag(XmlElement& element);
    // At the name after "<" while passing over content: opens the element (unless it is empty).
    void enterDescendant();
    // At the name after "</": reads the end tag and closes the innermost element.
    void readEndTag();
    // General text reading after the fast path gave up; appends to `out` from p_ on.
    void readTextSlow(std::string& out);
    const char* appendReference(const char* amp, std::string& out);

    const char* begin_;
    const char* p_;
    const char* end_;
    std::vector<std::string_view> open_;
    bool bounded_ = false;      // reading one element's content
    bool enteredEmpty_ = false; // the element just entered is <name/>: it has no content to read
};

} // namespace vx::platform
