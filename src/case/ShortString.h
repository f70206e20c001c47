// A byte string with a fixed maximum length: assigning a longer text cuts it.
// Record fields of the case use it so that no path can store an over-long id,
// name or scale word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

template <std::size_t N>
class ShortString {
 public:
  static constexpr std::size_t MaxLength = N;

  ShortString() = default;
  ShortString(std::string_view s) : text_(s.substr(0, N)) {}        // NOLINT: implicit by design
  ShortString(const char* s) : ShortString(std::string_view(s)) {}  // NOLINT
  ShortString(const std::string& s) : ShortString(std::string_view(s)) {}  // NOLINT

  ShortString& operator=(std::string_view s) {
    text_.assign(s.substr(0, N));
    return *this;
  }
  ShortString& operator=(const char* s) { return *this = std::string_view(s); }
  ShortString& operator=(const std::string& s) { return *this = std::string_view(s); }

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT
  operator std::string_view() const { return text_; }    // NOLINT
  const char* c_str() const { return text_.c_str(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }

 private:
  std::string text_;
};

}  // namespace orvane
