// Reading a text file line by line in large blocks. A line ends with CR LF, LF
// or a lone CR (files from systems that end lines with CR alone); the last
// line needs no line end. A line may be of any length: the block grows to
// hold it.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

class LineReader {
 public:
  // Opens the file; on failure ok() is false and error() holds the system's
  // message. Only a regular file is read: anything else (a folder, a FIFO, a
  // device) is refused at once, without waiting for it. A line longer than
  // maxLineLength is cut there (see LineTooLong).
  explicit LineReader(const std::string& path, std::size_t maxLineLength = MaxLineLength);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The next line without its line end, valid until the next call; false at
  // the end of the file or after a read error (then error() is set).
  bool Next(std::string_view& line);

  // True when the line last returned was longer than MaxLineLength and was
  // cut there; no text file of a case comes near it, so the readers take it
  // for a bad line (a large binary file without line ends, for instance).
  bool LineTooLong() const { return tooLong_; }
  static constexpr std::size_t MaxLineLength = std::size_t{64} << 20;

  // True when a line end followed the line last returned; false for a last
  // line that runs to the end of the file.
  bool LineEnded() const { return ended_; }

  // True when the line last returned holds a NUL byte. The blocks are
  // searched for one as they are read, not each line again.
  bool LineHasNul() const { return hasNul_; }

 private:
  bool Fill();
  std::size_t FindLineEnd(std::size_t from) const;
  // Hands out [begin_, begin_ + length) as the line and moves begin_ to `next`.
  void TakeLine(std::string_view& line, std::size_t length, std::size_t next);
  std::size_t FindNul(std::size_t from) const;

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t begin_ = 0;  // first unread byte in buffer_
  std::size_t end_ = 0;    // one past the last valid byte
  std::size_t nul_ = 0;    // the first NUL at or after begin_, or end_ when none
  std::size_t maxLineLength_;
  bool eof_ = false;
  bool tooLong_ = false;
  bool ended_ = false;
  bool hasNul_ = false;
  std::string error_;
};

}  // namespace orvane
