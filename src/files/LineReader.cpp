#include "files/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "case/CLocale.h"

namespace orvane {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kMinBlockSize = 4096;

std::string ReadMessage(const std::string& path, int err) {
  return "Cannot read " + path + ": " + CSystemMessage(err);
}

}  // namespace

LineReader::LineReader(const std::string& path, std::size_t maxLineLength)
    : path_(path), maxLineLength_(maxLineLength) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer, forever.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = "Cannot open " + path + ": " + CSystemMessage(errno);
    return;
  }
  struct stat st {};
  const bool known = ::fstat(fd_, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    error_ = ReadMessage(path, EISDIR);
    return;
  }
  // A case file is a file: a FIFO, a device or a socket would block a read or
  // never end.
  if (!known || !S_ISREG(st.st_mode)) {
    error_ = "Cannot open " + path + ": Not a regular file";
    return;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  // A small file gets a block of its own size (plus room to see the end), so
  // that reading many small files does not allocate a full block each time.
  std::size_t block = kBlockSize;
  if (known && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::size_t>(st.st_size) < kBlockSize) {
    block = std::max<std::size_t>(kMinBlockSize, static_cast<std::size_t>(st.st_size) + 1);
  }
  buffer_.resize(block);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Moves the unread bytes to the front, makes room (doubling the block when a
// single line fills it) and reads more. False when nothing more came.
bool LineReader::Fill() {
  if (eof_ || !ok()) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    nul_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = ReadMessage(path_, errno);
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    const std::size_t old = end_;
    end_ += static_cast<std::size_t>(n);
    if (nul_ == old) nul_ = FindNul(old);  // none before: search what came
    return true;
  }
}

std::size_t LineReader::FindNul(std::size_t from) const {
  const void* nul = std::memchr(buffer_.data() + from, '\0', end_ - from);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.data()) : end_;
}

void LineReader::TakeLine(std::string_view& line, std::size_t length, std::size_t next) {
  line = std::string_view(buffer_.data() + begin_, length);
  hasNul_ = nul_ < begin_ + length;
  begin_ = next;
  if (nul_ < begin_) nul_ = FindNul(begin_);
}

bool LineReader::Next(std::string_view& line) {
  if (!ok()) return false;
  std::size_t searched = begin_;
  for (;;) {
    const std::size_t at = FindLineEnd(searched);
    // A CR that is the last byte read may be the first half of a CR LF: read
    // on before deciding.
    const bool undecided = at + 1 == end_ && buffer_[at] == '\r' && !eof_;
    if (at < end_ && !undecided) {
      ended_ = true;
      const bool crLf = buffer_[at] == '\r' && at + 1 < end_ && buffer_[at + 1] == '\n';
      TakeLine(line, at - begin_, at + (crLf ? 2 : 1));
      return true;
    }
    const std::size_t scanned = at - begin_;  // bytes known to hold no line end
    if (scanned >= maxLineLength_) {
      tooLong_ = true;
      ended_ = false;
      TakeLine(line, maxLineLength_, begin_ + maxLineLength_);
      return true;
    }
    if (!Fill()) break;
    searched = begin_ + scanned;
  }
  if (!ok() || begin_ == end_) return false;
  // The last line of a file without a final line end (a final lone CR is
  // that line's end).
  std::size_t len = end_ - begin_;
  ended_ = buffer_[end_ - 1] == '\r';
  if (ended_) --len;
  TakeLine(line, len, end_);
  return true;
}

// The first CR or LF at or after `from`, or end_. Each of the two is looked
// for with memchr in windows that double in size, so that a file using only
// one of them is not searched to its end for the other on every line.
std::size_t LineReader::FindLineEnd(std::size_t from) const {
  const char* const data = buffer_.data();
  std::size_t window = 256;
  while (from < end_) {
    const std::size_t stop = end_ - from > window ? from + window : end_;
    const void* lf = std::memchr(data + from, '\n', stop - from);
    const std::size_t lfAt =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : stop;
    const void* cr = std::memchr(data + from, '\r', lfAt - from);
    if (cr) return static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    if (lf) return lfAt;
    from = stop;
    window *= 2;
  }
  return end_;
}

}  // namespace orvane
