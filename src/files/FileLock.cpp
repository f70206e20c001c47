/*
 * Polls for flock locks without blocking in the kernel, sleeping between tries until a deadline,
 * so that a wait is bounded and can be announced. TFolderLocks runs this for each distinct folder
 * and keeps the descriptors it locked until its destructor closes them. The notice is shared by
 * the whole process behind a mutex, so it must be set before the first wait it should report.
 */
#include "files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvane {

namespace {

std::mutex gNoticeMutex;
std::function<void(const std::string&)> gNotice;

void Notify(const std::string& path) {
  // Copied under the mutex but called after its release, so a notice that calls SetLockNotice does
  // not deadlock.
  std::function<void(const std::string&)> notice;
  {
    std::lock_guard<std::mutex> hold(gNoticeMutex);
    notice = gNotice;
  }
  if (notice) notice(path);
}

}  // namespace

void SetLockNotice(std::function<void(const std::string& path)> notice) {
  std::lock_guard<std::mutex> hold(gNoticeMutex);
  gNotice = std::move(notice);
}

std::string LockWaitText(const std::string& path) {
  return path + " is locked by another program; waiting";
}

std::string FolderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int LockDescriptor(int fd, const std::string& path, TLockKind kind) {
  const int op = kind == TLockKind::Exclusive ? LOCK_EX : LOCK_SH;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(LockWaitSeconds);
  auto pause = std::chrono::milliseconds(5);
  bool told = false;
  for (;;) {
    if (::flock(fd, op | LOCK_NB) == 0) return 0;
    const int err = errno;
    if (err == EINTR) continue;
    // A file system without these locks: nobody else can take them either.
    if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP) return 0;
    if (err != EWOULDBLOCK) return err;
    if (std::chrono::steady_clock::now() >= until) return EWOULDBLOCK;
    if (!told) {
      Notify(path);
      told = true;
    }
    std::this_thread::sleep_for(pause);
    // The sleeps run 5, 10, 20, 40, 80 and then 100 ms for every further try.
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

TFolderLocks::TFolderLocks(std::vector<std::string> folders, TLockKind kind) {
  std::sort(folders.begin(), folders.end());
  // A folder opened twice would have two open descriptions, which conflict under flock even within
  // one process: the second exclusive lock would wait for the first.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    if (LockDescriptor(fd, folder, kind) == EWOULDBLOCK) {
      ::close(fd);
      failed_ = folder;
      return;
    }
    fds_.push_back(fd);
  }
}

TFolderLocks::~TFolderLocks() {
  // Closing the descriptor lets its lock go.
  for (const int fd : fds_) ::close(fd);
}

}  // namespace orvane
