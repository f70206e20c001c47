// The standard output of the batch program, checked: every byte written to
// std::cout goes through a buffer whose writes to file descriptor 1 are
// watched, so that output lost to a full disk or /dev/full fails the command
// with the system's message instead of passing for success. A control
// character from a case (an ESC in an id) never reaches a terminal as it is:
// on a terminal, and always on stderr, it is shown as \xNN.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli {

// The text with every control character but the line ends, the tab and the
// form feed (and DEL) written as \xNN.
std::string EscapedControls(std::string_view text);

class TCheckedOutput final : public std::streambuf {
 public:
  TCheckedOutput();
  ~TCheckedOutput() override;
  TCheckedOutput(const TCheckedOutput&) = delete;
  TCheckedOutput& operator=(const TCheckedOutput&) = delete;

  // Writes what is buffered; false when any write failed, now or before.
  bool Finish();
  // The system's message for the first failed write ("" when none failed).
  const std::string& Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool Drain();

  void Put(char ch);

  std::vector<char> buffer_;
  bool lineBuffered_;  // a terminal: written at each line end, control characters escaped
  std::string error_;
};

// Routes std::cerr through a buffer that escapes control characters, while
// it lives.
class TEscapedStandardError final : public std::streambuf {
 public:
  TEscapedStandardError();
  ~TEscapedStandardError() override;
  TEscapedStandardError(const TEscapedStandardError&) = delete;
  TEscapedStandardError& operator=(const TEscapedStandardError&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  std::streambuf* previous_ = nullptr;
};

// Routes std::cout through a TCheckedOutput while it lives.
class TCheckedStandardOutput {
 public:
  TCheckedStandardOutput();
  ~TCheckedStandardOutput();
  TCheckedStandardOutput(const TCheckedStandardOutput&) = delete;
  TCheckedStandardOutput& operator=(const TCheckedStandardOutput&) = delete;

  // Flushes std::cout; "" when everything arrived, else the message to show.
  std::string Finish();

 private:
  TCheckedOutput buffer_;
  std::streambuf* previous_ = nullptr;
};

}  // namespace orvane::cli
