/*
 * Puts stream buffers under std::cout and std::cerr so that lost output is noticed and control
 * characters are shown as text. Output for std::cout collects in a put area that Drain writes to
 * the descriptor when it is full, on a flush and, on a terminal, after text with a line end. The
 * first write error is kept and makes later drains fail, so Finish can report it at the end. The
 * std::cerr buffer stores nothing and passes escaped text straight to the buffer it replaced.
 */
#include "cli/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "case/CLocale.h"

namespace orvane::cli {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// The cast matters where char is signed: bytes from 128 up would be negative and count as control
// characters, but accented letters must pass unchanged.
bool IsShownRaw(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  return (code >= 32 && code != 127) || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f';
}

// Two hex digits, high half first: ESC is 27, so 27 >> 4 is 1 and 27 & 15 is 11, giving \x1B.
void AppendEscaped(std::string& out, char ch) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto code = static_cast<unsigned char>(ch);
  out += "\\x";
  out.push_back(kHex[code >> 4]);
  out.push_back(kHex[code & 15]);
}

}  // namespace

std::string EscapedControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    if (IsShownRaw(ch))
      out.push_back(ch);
    else
      AppendEscaped(out, ch);
  }
  return out;
}

TCheckedOutput::TCheckedOutput()
    : buffer_(kBufferSize), lineBuffered_(::isatty(STDOUT_FILENO) == 1) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

TCheckedOutput::~TCheckedOutput() { Drain(); }

// write may take part of the data: of 100 bytes it may accept 60, and the loop goes on with the
// other 40. An interrupted call is repeated; a result of 0 counts as an error, or the loop might
// not end.
bool TCheckedOutput::Drain() {
  const char* p = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  while (left > 0 && error_.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? CSystemMessage(errno) : "nothing could be written";
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // After a failure the rest is dropped: nothing more can arrive in order.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_.empty();
}

// One character on a terminal, escaped when it is a control character.
void TCheckedOutput::Put(char ch) {
  const std::string shown = IsShownRaw(ch) ? std::string(1, ch) : EscapedControls({&ch, 1});
  for (const char c : shown) {
    if (pptr() == epptr() && !Drain()) return;
    *pptr() = c;
    pbump(1);
  }
}

// Draining first empties the put area, so the character has room. An eof argument asks for the
// drain alone.
TCheckedOutput::int_type TCheckedOutput::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    if (lineBuffered_) {
      Put(traits_type::to_char_type(ch));
    } else {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    if (lineBuffered_ && traits_type::to_char_type(ch) == '\n' && !Drain())
      return traits_type::eof();
  }
  return traits_type::not_eof(ch);
}

int TCheckedOutput::sync() { return Drain() ? 0 : -1; }

std::streamsize TCheckedOutput::xsputn(const char* s, std::streamsize n) {
  if (lineBuffered_) {
    for (std::streamsize k = 0; k < n; ++k) Put(s[k]);
    if (!error_.empty()) return 0;
    if (std::memchr(s, '\n', static_cast<std::size_t>(n)) != nullptr) Drain();
    return n;
  }
  std::streamsize done = 0;
  // Fills the put area piece by piece: 70000 bytes into an empty one copy 65536, drain, then copy
  // 4464. After a failure the short count tells the stream that text was lost.
  while (done < n) {
    if (!error_.empty()) return done;
    const std::streamsize room = epptr() - pptr();
    if (room == 0) {
      if (!Drain()) return done;
      continue;
    }
    const std::streamsize piece = std::min(room, n - done);
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(piece));
    pbump(static_cast<int>(piece));
    done += piece;
  }
  // On a terminal each line shows when it is written, in step with stderr.
  if (lineBuffered_ && std::memchr(s, '\n', static_cast<std::size_t>(n)) != nullptr) Drain();
  return done;
}

bool TCheckedOutput::Finish() { return Drain(); }

TCheckedStandardOutput::TCheckedStandardOutput() : previous_(std::cout.rdbuf(&buffer_)) {}

// std::cout must get its old buffer back before buffer_ is destroyed. An error at this point goes
// unreported, so callers that need the outcome call Finish first.
TCheckedStandardOutput::~TCheckedStandardOutput() {
  buffer_.Finish();
  std::cout.rdbuf(previous_);
}

TEscapedStandardError::TEscapedStandardError() : previous_(std::cerr.rdbuf(this)) {}

TEscapedStandardError::~TEscapedStandardError() { std::cerr.rdbuf(previous_); }

TEscapedStandardError::int_type TEscapedStandardError::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

// Success is judged by the escaped length but reported in the caller's: a lone ESC sends four
// characters and returns 1.
std::streamsize TEscapedStandardError::xsputn(const char* s, std::streamsize n) {
  const std::string shown = EscapedControls({s, static_cast<std::size_t>(n)});
  const auto put = previous_->sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
  return put == static_cast<std::streamsize>(shown.size()) ? n : 0;
}

std::string TCheckedStandardOutput::Finish() {
  std::cout.flush();
  // Both tests are needed: the buffer knows of failed writes, while the stream state also records
  // errors that left no system message.
  if (buffer_.Finish() && std::cout.good()) return {};
  return "Cannot write the standard output: " +
         (buffer_.Error().empty() ? std::string("part of the output was lost") : buffer_.Error());
}

}  // namespace orvane::cli
