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

LineReader::LineReader(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

bool LineReader::Next(std::string_view& line) {
  if (!ok()) return false;
  std::size_t searched = begin_;
  for (;;) {
    const void* lf = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (lf != nullptr) {
      const std::size_t at = static_cast<const char*>(lf) - buffer_.data();
      std::size_t len = at - begin_;
      if (len > 0 && buffer_[at - 1] == '\r') --len;
      line = std::string_view(buffer_.data() + begin_, len);
      begin_ = at + 1;
      return true;
    }
    const std::size_t scanned = end_ - begin_;
    if (scanned >= MaxLineLength) {
      tooLong_ = true;
      line = std::string_view(buffer_.data() + begin_, MaxLineLength);
      begin_ += MaxLineLength;
      return true;
    }
    if (!Fill()) break;
    searched = begin_ + scanned;
  }
  if (!ok() || begin_ == end_) return false;
  // The last line of a file without a final line end.
  std::size_t len = end_ - begin_;
  if (buffer_[end_ - 1] == '\r') --len;
  line = std::string_view(buffer_.data() + begin_, len);
  begin_ = end_;
  return true;
}

}  // namespace orvane
