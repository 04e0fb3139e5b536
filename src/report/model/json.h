#pragma once
// A small JSON value for the template format: objects keep their keys in order (so unknown keys
// survive load and save where they stood), the reader enforces size and depth limits, and the
// writer gives one canonical text, so a saved template diffs cleanly.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vx::report {

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Json {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<Json>;
    using Member = std::pair<std::string, Json>;
    using Object = std::vector<Member>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool v) : value_(v) {}
    Json(double v) : value_(v) {}
    Json(int v) : value_(static_cast<double>(v)) {}
    Json(std::string v) : value_(std::move(v)) {}
    Json(const char* v) : value_(std::string(v)) {}
    Json(Array v) : value_(std::move(v)) {}
    Json(Object v) : value_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    bool asBool() const { return std::get<bool>(value_); }
    double asNumber() const { return std::get<double>(value_); }
    const std::string& asString() const { return std::get<std::string>(value_); }
    const Array& asArray() const { return std::get<Array>(value_); }
    Array& asArray() { return std::get<Array>(value_); }
    const Object& asObject() const { return std::get<Object>(value_); }
    Object& asObject() { return std::get<Object>(value_); }

    // Member of an object by key, or null when absent (or when this is no object).
    const Json* find(std::string_view key) const;

    friend bool operator==(const Json&, const Json&) = default;

  private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
};

struct JsonLimits {
    std::size_t maxBytes = 64u << 20; // whole text
    std::size_t maxDepth = 64;        // nested arrays and objects
};

// Parses one JSON text (RFC 8259; UTF-8, no duplicate keys). Throws JsonError naming the line and
// column of the first fault.
Json parseJson(std::string_view text, const JsonLimits& limits = {});

// Canonical text: two-space indentation, short scalar-only objects and arrays on one line, numbers
// in their shortest exact form, non-ASCII text unescaped; ends with a newline.
std::string writeJson(const Json& value);

} // namespace vx::report
