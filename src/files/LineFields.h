// The pieces both case file readers cut a line into: space-separated tokens
// and fixed-width fields, with a 0-based position that the caller advances.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::lines {

// Spaces and control characters count as blank.
inline bool IsBlankChar(char ch) { return static_cast<unsigned char>(ch) <= 32; }

inline bool IsBlankLine(std::string_view line) {
  for (char ch : line) {
    if (!IsBlankChar(ch)) return false;
  }
  return true;
}

inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
  return s;
}

// Skips spaces (character 32 only) from pos; the token runs to the next space
// or the end of the line, and pos is left on the character after it.
inline std::string_view NextToken(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size()) return {};
  const std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ') ++pos;
  return line.substr(start, pos - start);
}

// The `width` characters from pos (fewer at the end of the line), trimmed.
inline std::string_view TrimmedField(std::string_view line, std::size_t pos, std::size_t width) {
  if (pos >= line.size()) return {};
  return Trim(line.substr(pos, width));
}

// Appends `text` right-aligned in `width` characters (longer text as is).
inline void AppendRight(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

inline void AppendRight(std::string& out, int number, std::size_t width) {
  AppendRight(out, std::to_string(number), width);
}

}  // namespace orvane::lines
