/*
 * Reads a whole regular file into memory through one descriptor, which is closed on each path
 * after a successful open.
 */
#include "files/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "case/CLocale.h"

namespace orvane {

bool ReadFileText(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could reject it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "Cannot open " + path + ": " + CSystemMessage(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "Cannot read " + path + ": " + CSystemMessage(EISDIR)
                                : "Cannot open " + path + ": Not a regular file";
    ::close(fd);
    return false;
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "Cannot read " + path + ": " + CSystemMessage(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace orvane
