// Locks shared with the other programs that write the same files: a report is
// appended under an exclusive lock of its file, the files written together
// take their places under an exclusive lock of their folder, and a case pair
// is read under a shared one, so that no program sees or leaves the half of
// another's work. A lock another program holds is waited for, and said once.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvane {

// How long a lock that another program holds is waited for before the write
// gives up with a message.
inline constexpr int LockWaitSeconds = 120;

// Whom to tell, once per wait, that a lock is held by another program (the
// batch program prints LockWaitText on stderr). Unset, nobody is told.
void SetLockNotice(std::function<void(const std::string& path)> notice);

// "{path} is locked by another program; waiting"
std::string LockWaitText(const std::string& path);

enum class TLockKind { Shared, Exclusive };

// Takes the lock of the open descriptor (`path` names it for the notice),
// waiting while another program holds it. 0 when it is held now, or when the
// file system has no such locks (the work goes on as it did without them);
// EWOULDBLOCK when the wait ran out; another errno when locking failed.
int LockDescriptor(int fd, const std::string& path, TLockKind kind);

// The locks of a set of folders, taken in the order of their names (so that
// two programs never wait for each other) and let go when it ends. A folder
// that cannot be opened is not locked.
class TFolderLocks {
 public:
  TFolderLocks(std::vector<std::string> folders, TLockKind kind);
  ~TFolderLocks();
  TFolderLocks(const TFolderLocks&) = delete;
  TFolderLocks& operator=(const TFolderLocks&) = delete;

  // False when a folder stayed locked by another program: Folder() names it.
  bool ok() const { return failed_.empty(); }
  const std::string& Folder() const { return failed_; }

 private:
  std::vector<int> fds_;
  std::string failed_;
};

// The folder of a path: "." for a bare name, "/" for a name at the root.
std::string FolderOfPath(const std::string& path);

}  // namespace orvane
