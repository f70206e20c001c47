#include "files/SafeWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "case/CLocale.h"
#include "files/FileLock.h"
#include "files/InputFiles.h"

namespace orvane {

namespace {

std::string FolderOf(const std::string& path) { return FolderOfPath(path); }

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SystemMessage(std::string_view what, const std::string& path, int err) {
  return std::string(what) + " " + path + ": " + CSystemMessage(err);
}

// --- The list of unfinished writes ---------------------------------------------------
// Fixed slots of lock-free atomics, so that a signal handler can walk them. A
// temporary path is a copy on the heap owned by its slot; an appended file is
// its descriptor plus one (0 marks a free slot, -1 one being filled) and its
// old length.
constexpr int kSlots = 64;
std::atomic<char*> gTemporaries[kSlots];
// The paths a handler took out of the list: a handler may not free memory, so
// they are freed when their writer lets go of its slot.
std::atomic<char*> gTaken[kSlots];
std::atomic<int> gAppendedFd[kSlots];
std::atomic<off_t> gAppendedLength[kSlots];
std::atomic<char*> gMade[kSlots];  // the path of a file an append may make, or null

int ListTemporary(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (gTemporaries[i].compare_exchange_strong(expected, copy)) return i;
  }
  delete[] copy;  // more writers at once than slots: this one is not listed
  return -1;
}

void UnlistTemporary(int slot) {
  if (slot < 0) return;
  delete[] gTemporaries[slot].exchange(nullptr);
  delete[] gTaken[slot].exchange(nullptr);
}

constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The start of the names of the temporary files of one target: ".orv" and six
// characters of the target's name, so that the next write of the target
// finds the ones a killed program left behind.
std::string TemporaryPrefix(const std::string& target) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char ch : BaseNameOf(target)) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 16777619u;
  }
  constexpr std::uint32_t kRadix = sizeof kNameChars - 1;
  std::string prefix = ".orv";
  for (int i = 0; i < 6; ++i, hash /= kRadix) prefix.push_back(kNameChars[hash % kRadix]);
  return prefix;
}

// A name for a temporary file in the target's folder: short, so that a target
// name near the length limit of the file system still leaves room for it.
std::string TemporaryName(const std::string& target, std::mt19937& random) {
  std::string name = FolderOf(target) + "/" + TemporaryPrefix(target);
  for (int i = 0; i < 6; ++i) name.push_back(kNameChars[random() % (sizeof kNameChars - 1)]);
  return name;
}

// Whether the open file is still the one of that name.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Opens a new file beside `target` under a name no other file has, locked
// while it is open: a temporary file nobody holds locked is one a killed
// program left. The mode 0666 lets the process umask decide the permissions,
// as for any new file. With `listed`, the name is in the list of unfinished
// writes (its slot in *listed) before the file exists, so that no interrupt
// finds it unlisted.
int OpenTempBeside(const std::string& target, std::string& tempPath, int* listed = nullptr) {
  std::random_device rd;
  std::mt19937 random(rd());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TemporaryName(target, random);
    if (listed != nullptr) *listed = ListTemporary(tempPath);
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int err = errno;
    // Another program clearing away what killed programs left may have
    // taken the file between its making and its lock: then another name. On
    // a file system without locks nobody can take it.
    const bool locked = fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
    if (locked && StillNamed(fd, tempPath)) return fd;
    if (fd >= 0) {
      ::close(fd);
      if (listed != nullptr) {
        UnlistTemporary(*listed);
        *listed = -1;
      }
      continue;
    }
    if (listed != nullptr) {
      UnlistTemporary(*listed);
      *listed = -1;
    }
    errno = err;
    if (err != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporary files of `target` (other than `own`) that no program
// holds: those a program killed while it wrote them left behind. Called under
// the lock of the folder, so that no copy kept while files take their places
// belongs to a program at work.
void RemoveLeftTemporaries(const std::string& target, const std::string& own) {
  const std::string folder = FolderOf(target);
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> left;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        folder + "/" + name != own)
      left.push_back(folder + "/" + name);
  }
  ::closedir(dir);
  for (const std::string& path : left) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        StillNamed(fd, path))
      ::unlink(path.c_str());
    ::close(fd);
  }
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

// Creates `target` from `temp` unless a file of that name exists, in one step
// (so that of two programs creating the same file exactly one wins). False
// with errno EEXIST when it exists.
bool CreateWithoutReplacing(const std::string& temp, const std::string& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the exclusive rename: a hard link fails as well
  // when the name is taken.
  if (::link(temp.c_str(), target.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

// The signals that end the batch program; they wait while files take their
// places together.
class BlockedInterrupts {
 public:
  BlockedInterrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockedInterrupts() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  BlockedInterrupts(const BlockedInterrupts&) = delete;
  BlockedInterrupts& operator=(const BlockedInterrupts&) = delete;

 private:
  sigset_t old_{};
};

// A second name for a file about to be replaced, so that its old contents can
// be put back: a hard link, or a copy where the file system has none.
bool KeepOldContents(const std::string& target, std::string& backup) {
  std::random_device rd;
  std::mt19937 random(rd());
  for (int attempt = 0; attempt < 100; ++attempt) {
    backup = TemporaryName(target, random);
    if (::link(target.c_str(), backup.c_str()) == 0) return true;
    if (errno != EEXIST) break;
  }
  const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = OpenTempBeside(target, backup);
  bool ok = out >= 0;
  char block[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, block + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  const int err = errno;
  ::close(in);
  if (out >= 0 && ::fsync(out) != 0) ok = false;
  if (out >= 0 && ::close(out) != 0) ok = false;
  if (!ok && out >= 0) ::unlink(backup.c_str());
  errno = err;
  return ok;
}

}  // namespace

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

SafeFileWriter::SafeFileWriter(std::string path, TReplace replace)
    : path_(std::move(path)), replace_(replace) {
  struct stat st {};
  if (const std::string refusal = InputRefusal(path_); !refusal.empty()) {
    result_ = {false, refusal, false, path_};
    return;
  }
  if (replace_ == TReplace::Refused) {
    target_ = path_;
    if (::lstat(target_.c_str(), &st) == 0) {
      result_ = {false, SystemMessage("Cannot create", path_, EEXIST), true, path_};
      return;
    }
  } else {
    target_ = ResolvedTarget(path_);
    // rename ignores the mode of the file it replaces; the owner's wish that
    // the file stay as it is holds all the same.
    if (IsReadOnlyFile(target_)) {
      result_ = {false, SystemMessage("Cannot replace", path_, EACCES), false, path_};
      return;
    }
  }
  fd_ = OpenTempBeside(target_, tempPath_, &listedAs_);
  if (fd_ < 0) {
    result_ = {false, SystemMessage("Cannot create", path_, errno), false, path_};
    tempPath_.clear();
    return;
  }
  // A replaced file keeps its permissions.
  if (replace_ == TReplace::Allowed && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::fchmod(fd_, st.st_mode & 07777);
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
      Fail("Cannot write", errno);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void SafeFileWriter::Fail(std::string_view what, int err) {
  if (result_.Ok) result_ = {false, SystemMessage(what, path_, err), err == EEXIST, path_};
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
  UnlistTemporary(listedAs_);
  listedAs_ = -1;
}

// The temporary file stays open, and so locked, until it has taken the
// target's place.
bool SafeFileWriter::Finish() {
  if (!result_.Ok) return false;
  Flush();
  if (result_.Ok && ::fsync(fd_) != 0) Fail("Cannot write", errno);
  return result_.Ok;
}

bool SafeFileWriter::Install() {
  if (replace_ == TReplace::Refused) {
    if (!CreateWithoutReplacing(tempPath_, target_)) {
      Fail("Cannot create", errno);
      return false;
    }
  } else if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    Fail("Cannot replace", errno);
    return false;
  }
  committed_ = true;
  tempPath_.clear();
  UnlistTemporary(listedAs_);
  listedAs_ = -1;
  if (fd_ >= 0 && ::close(fd_) != 0) Fail("Cannot write", errno);
  fd_ = -1;
  return true;
}

TWriteResult SafeFileWriter::Commit() {
  if (committed_) return result_;
  return CommitTogether({this});
}

TWriteResult CommitTogether(const std::vector<SafeFileWriter*>& writers) {
  const auto discardAll = [&writers] {
    for (SafeFileWriter* w : writers)
      if (!w->committed_) w->Discard();
  };
  for (SafeFileWriter* w : writers) {
    if (!w->Finish()) {
      const TWriteResult failed = w->result();
      discardAll();
      return failed;
    }
  }
  struct Installed {
    SafeFileWriter* Writer;
    std::string Backup;  // empty: the target did not exist
  };
  // The files take their places under the lock of their folders, so that of
  // two programs writing the same files at once all of them come from one.
  std::vector<std::string> folders;
  for (SafeFileWriter* w : writers) folders.push_back(FolderOf(w->target_));
  const TFolderLocks locks(folders, TLockKind::Exclusive);
  if (!locks.ok()) {
    SafeFileWriter* w = writers.front();
    w->result_ = {false,
                  "Cannot replace " + w->path_ + ": another program holds its folder " +
                      locks.Folder() + " locked",
                  false, w->path_};
    const TWriteResult failed = w->result();
    discardAll();
    return failed;
  }
  for (SafeFileWriter* w : writers) RemoveLeftTemporaries(w->target_, w->tempPath_);
  std::vector<Installed> installed;
  const auto undoInstalled = [&installed] {
    for (auto it = installed.rbegin(); it != installed.rend(); ++it) {
      const std::string& target = it->Writer->target_;
      if (it->Backup.empty())
        ::unlink(target.c_str());
      else
        ::rename(it->Backup.c_str(), target.c_str());
    }
  };
  TWriteResult failure;
  {
    BlockedInterrupts quiet;
    for (std::size_t i = 0; i < writers.size() && failure.Ok; ++i) {
      SafeFileWriter* w = writers[i];
      std::string backup;
      struct stat st {};
      const bool last = i + 1 == writers.size();
      if (!last && w->replace_ == TReplace::Allowed && ::stat(w->target_.c_str(), &st) == 0 &&
          S_ISREG(st.st_mode) && !KeepOldContents(w->target_, backup)) {
        w->Fail("Cannot replace", errno);
        failure = w->result();
        break;
      }
      if (!w->Install()) {
        if (!backup.empty()) ::unlink(backup.c_str());
        failure = w->result();
        break;
      }
      installed.push_back({w, std::move(backup)});
    }
    if (!failure.Ok) {
      undoInstalled();
    } else {
      for (const Installed& done : installed)
        if (!done.Backup.empty()) ::unlink(done.Backup.c_str());
    }
  }
  if (!failure.Ok) {
    discardAll();
    return failure;
  }
  for (SafeFileWriter* w : writers) SyncFolder(w->target_);
  return {};
}

TWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                                 TReplace replace) {
  SafeFileWriter w(path, replace);
  w.Write(bytes);
  return w.Commit();
}

TWriteResult ReplaceFile(const std::string& path,
                         const std::function<void(SafeFileWriter&)>& produce, TReplace replace) {
  SafeFileWriter w(path, replace);
  if (w.ok()) produce(w);
  return w.Commit();
}

namespace {

// Two buffers, so that a handler never reads the one being written; `gNote`
// is the one in force, -1 for none.
constexpr std::size_t kNoteSize = 1024;
char gNotes[2][kNoteSize];
std::size_t gNoteLength[2];
std::atomic<int> gNote{-1};

}  // namespace

void SetInterruptNote(std::string_view text) {
  const int next = gNote.load() == 0 ? 1 : 0;
  const std::size_t n = std::min(text.size(), kNoteSize - 24);
  std::memcpy(gNotes[next], text.data(), n);
  gNoteLength[next] = n;
  gNote.store(next);
}

void ClearInterruptNote() { gNote.store(-1); }

void WriteInterruptNote() noexcept {
  const int note = gNote.load();
  if (note < 0) return;
  const ssize_t rc = ::write(STDERR_FILENO, gNotes[note], gNoteLength[note]);
  (void)rc;  // nothing more can be done from a signal handler
}

void UndoUnfinishedWrites() noexcept {
  for (int i = 0; i < kSlots; ++i) {
    if (char* temp = gTemporaries[i].exchange(nullptr)) {
      ::unlink(temp);
      gTaken[i].store(temp);
    }
    const int fdPlusOne = gAppendedFd[i].load();
    if (fdPlusOne > 0) {
      const int rc = ::ftruncate(fdPlusOne - 1, gAppendedLength[i].load());
      (void)rc;  // nothing more can be done from a signal handler
    }
  }
  // A file an append made, cut back to nothing or never written, goes again.
  for (int i = 0; i < kSlots; ++i) {
    const char* made = gMade[i].load();
    struct stat st {};
    if (made != nullptr && ::stat(made, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
      ::unlink(made);
  }
}

AppendUndo::AppendUndo(int fd, off_t oldLength) {
  // The slot is taken (-1) before its length is set and made active last, so
  // that a signal handler never sees a descriptor with a length not its own.
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (gAppendedFd[i].compare_exchange_strong(expected, -1)) {
      gAppendedLength[i].store(oldLength);
      gAppendedFd[i].store(fd + 1);
      slot_ = i;
      return;
    }
  }
}

AppendUndo::~AppendUndo() {
  if (slot_ >= 0) gAppendedFd[slot_].store(0);
}

MadeFileUndo::MadeFileUndo(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (gMade[i].compare_exchange_strong(expected, copy)) {
      slot_ = i;
      return;
    }
  }
  delete[] copy;  // more appends at once than slots: this one is not listed
}

void MadeFileUndo::Release() {
  if (slot_ < 0) return;
  // A handler that took the path out is done with it once it ended the program.
  delete[] gMade[slot_].exchange(nullptr);
  slot_ = -1;
}

}  // namespace orvane
