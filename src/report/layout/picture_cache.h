#pragma once
// The pictures image boxes show: from the record's field, a parameter or the template. Pictures
// that come as text (Base64 or hexadecimal) are decoded and checked once per distinct text, not on
// each painting of a page, and kept within a bound.
#include "report/model/picture.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vx::report {

// A picture to show, or why it cannot be shown (`fault`, printed in its box); neither for none.
struct Picture {
    std::shared_ptr<const std::string> bytes;
    std::string fault;
};

class PictureCache {
  public:
    // The picture a text carries. The text is the key and is not copied: it must live as long as
    // the cache (the document's records and parameters do).
    Picture fromText(std::string_view text);

  private:
    static constexpr std::size_t kMaxHeldBytes = 128u << 20;
    static constexpr std::size_t kMaxHeld = 4096;
    std::mutex mutex_; // pages may be painted from more than one thread
    std::unordered_map<std::string_view, Picture> held_;
    std::deque<std::string_view> order_; // oldest first, dropped first
    std::size_t heldBytes_ = 0;
};

// The checked picture of bytes already at hand (a template's own).
Picture checkedPicture(std::shared_ptr<const std::string> bytes);

} // namespace vx::report
