#pragma once
#include <stdexcept>

namespace vx::report {

// A failure while loading, generating or writing a report; what() is the text to show.
class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace vx::report
