#include "files/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "case/CLocale.h"

namespace orvane {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string SystemMessage(std::string_view what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + CSystemMessage(err);
}

// Opens a new file beside `path` under a name no other file has. The mode
// 0666 lets the process umask decide the permissions, as for any new file.
int OpenTempBeside(const std::string& path, std::string& tempPath) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = path + ".tmp" + std::to_string(rd() % 1000000000u);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolder(const std::string& path) {
  const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);  // best effort: the rename itself has already succeeded
  ::close(dfd);
}

// A symbolic link is followed, so that the file it points to is replaced and
// the link stays a link.
std::string ResolvedTarget(std::string path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string path)
    : path_(std::move(path)), target_(ResolvedTarget(path_)) {
  fd_ = OpenTempBeside(target_, tempPath_);
  if (fd_ < 0) {
    result_ = {false, SystemMessage("Cannot create", path_, errno)};
    tempPath_.clear();
    return;
  }
  // A replaced file keeps its permissions.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
  buffer_.reserve(kBlockSize + 4096);
}

SafeFileWriter::~SafeFileWriter() {
  if (!committed_) Discard();
}

void SafeFileWriter::Write(std::string_view bytes) {
  if (!result_.Ok) return;
  if (buffer_.size() + bytes.size() > kBlockSize) Flush();
  if (bytes.size() > kBlockSize) {
    buffer_.assign(bytes);
    Flush();
    return;
  }
  buffer_.append(bytes);
}

void SafeFileWriter::Flush() {
  if (!result_.Ok || fd_ < 0) {
    buffer_.clear();
    return;
  }
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write");
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void SafeFileWriter::Fail(std::string_view what) {
  if (result_.Ok) result_ = {false, SystemMessage(what, path_, errno)};
}

void SafeFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}

TWriteResult SafeFileWriter::Commit() {
  if (committed_) return result_;
  Flush();
  if (result_.Ok && ::fsync(fd_) != 0) Fail("Cannot write");
  if (fd_ >= 0) {
    if (::close(fd_) != 0) Fail("Cannot write");
    fd_ = -1;
  }
  if (result_.Ok && ::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail("Cannot replace");
  if (!result_.Ok) {
    Discard();
    return result_;
  }
  committed_ = true;
  tempPath_.clear();
  SyncFolder(target_);
  return result_;
}

TWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes) {
  SafeFileWriter w(path);
  w.Write(bytes);
  return w.Commit();
}

TWriteResult ReplaceFile(const std::string& path,
                         const std::function<void(SafeFileWriter&)>& produce) {
  SafeFileWriter w(path);
  if (w.ok()) produce(w);
  return w.Commit();
}

}  // namespace orvane
