#include "reports/OutputChannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "case/CLocale.h"
#include "files/FileLock.h"
#include "files/InputFiles.h"

namespace orvane {

namespace {

std::string SystemMessage(std::string_view what, const std::string& path, int err) {
  // An attached stream has no path, hence the substitute wording.
  return std::string(what) + " " + (path.empty() ? std::string("the output") : path) + ": " +
         CSystemMessage(err);
}

// Whether the open file is still the one of that name: another program may
// have removed or replaced it while this one waited for its lock.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

std::optional<std::string> TFixedPrompts::ChooseSaveFile(const std::string& fileName,
                                                         const std::string& filter) {
  OfferedName = fileName;
  OfferedFilter = filter;
  return path_;
}

bool TFixedPrompts::ConfirmOverwrite(const std::string& message) {
  Asked.push_back(message);
  return overwrite_;
}

TOutputChannel::~TOutputChannel() {
  // A channel never closed is abandoned: a replacement leaves the old file as
  // it was, and nothing is appended.
  if (appendFd_ >= 0) ::close(appendFd_);
}

bool TOutputChannel::OpenFile(const std::string& path, bool append, TReplace replace) {
  if (IsFileOpen()) CloseFile();
  error_.clear();
  targetExists_ = false;
  path_ = path;
  if (!append) {
    replacement_ = std::make_unique<SafeFileWriter>(path, replace);
    if (replacement_->ok()) return true;
    error_ = replacement_->result().Message;
    targetExists_ = replacement_->result().Exists;
    replacement_.reset();
    return false;
  }
  if (IsReadOnlyFile(path)) {
    error_ = SystemMessage("Cannot open", path, EACCES);
    return false;
  }
  if (const std::string refusal = InputRefusal(path); !refusal.empty()) {
    error_ = refusal;
    return false;
  }
  // Opened now, so that a file that cannot take the text says so before the
  // work; a file not there yet is made when the text comes, if its folder
  // takes it.
  appendFd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (appendFd_ < 0 &&
      (errno != ENOENT || ::access(FolderOfPath(path).c_str(), W_OK | X_OK) != 0)) {
    error_ = SystemMessage("Cannot open", path, errno);
    return false;
  }
  appending_ = true;
  pending_.clear();
  return true;
}

void TOutputChannel::AttachStream(std::FILE* stream) {
  if (IsFileOpen()) CloseFile();
  error_.clear();
  targetExists_ = false;
  path_.clear();
  file_ = stream;
}

void TOutputChannel::Fail(const std::string& what) {
  // Later errors, such as a failed cut after a full disk, must not hide the cause.
  if (error_.empty()) error_ = what;
}

// The file of the channel's name, open and locked: the one opened before
// while it still has that name, else that name opened afresh (and made when
// missing, `created` then set). False with the message when it cannot be.
bool TOutputChannel::OpenLocked(bool& created, MadeFileUndo& made) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (appendFd_ < 0) {
      created = true;
      appendFd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (appendFd_ < 0 && errno == EEXIST) {
        created = false;
        appendFd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (appendFd_ < 0 && errno == ENOENT) continue;
      }
    } else {
      created = false;
    }
    const int err = errno;
    // A file this program did not make is never taken away.
    if (!created || appendFd_ < 0) made.Release();
    if (appendFd_ < 0) {
      Fail(SystemMessage("Cannot open", path_, err));
      return false;
    }
    const int locked = LockDescriptor(appendFd_, path_, TLockKind::Exclusive);
    if (locked != 0) {
      Fail(locked == EWOULDBLOCK ? "Cannot write " + path_ + ": another program holds it locked"
                                 : SystemMessage("Cannot write", path_, locked));
      return false;
    }
    if (StillNamed(appendFd_, path_)) return true;
    ::close(appendFd_);
    appendFd_ = -1;
  }
  Fail(SystemMessage("Cannot write", path_, EAGAIN));
  return false;
}

// Appends the text in one piece under the lock. A failed or interrupted
// write takes back what it wrote, down to the length the file had under the
// lock, which no other program can have changed meanwhile: a report that
// ends mid-line is worse than none. A file made here that is left empty is
// removed.
bool TOutputChannel::AppendPending() {
  if (pending_.empty()) return true;
  bool created = false;
  // Listed before it is made: an interrupt takes away a file made and left
  // empty.
  MadeFileUndo made(path_);
  if (!OpenLocked(created, made)) return false;
  struct stat st {};
  const off_t start = ::fstat(appendFd_, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  std::unique_ptr<AppendUndo> undo;
  if (start >= 0) undo = std::make_unique<AppendUndo>(appendFd_, start);
  std::string_view text = pending_;
  while (!text.empty()) {
    const ssize_t n = ::write(appendFd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(SystemMessage("Cannot write", path_, n < 0 ? errno : ENOSPC));
      if (start < 0) return false;
      if (::ftruncate(appendFd_, start) != 0) return false;
      if (created && start == 0) ::unlink(path_.c_str());
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void TOutputChannel::WriteFile(std::string_view text) {
  if (replacement_) {
    replacement_->Write(text);
    return;
  }
  if (file_ != nullptr) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
      Fail(SystemMessage("Cannot write", path_, errno));
    if (std::fflush(file_) != 0) Fail(SystemMessage("Cannot write", path_, errno));
    return;
  }
  if (appending_ && error_.empty()) pending_.append(text);
}

bool TOutputChannel::CloseFile() {
  if (replacement_) {
    const TWriteResult result = replacement_->Commit();
    replacement_.reset();
    if (!result.Ok) Fail(result.Message);
    targetExists_ = result.Exists;
    return error_.empty();
  }
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0) Fail(SystemMessage("Cannot write", path_, errno));
    file_ = nullptr;
    return error_.empty();
  }
  if (!appending_) return error_.empty();
  appending_ = false;
  if (error_.empty()) AppendPending();
  pending_.clear();
  pending_.shrink_to_fit();
  // Closing the file lets its lock go.
  if (appendFd_ >= 0 && ::close(appendFd_) != 0) Fail(SystemMessage("Cannot write", path_, errno));
  appendFd_ = -1;
  return error_.empty();
}

std::string WithDefaultExtension(std::string name, std::string_view defaultExt) {
  // "report.text" ends in "text", which has no dot, and becomes "report.text.dis"; "a.b" is
  // shorter than four characters and gets the extension as well.
  if (name.size() < 4 || name.substr(name.size() - 4).find('.') == std::string::npos)
    name += defaultExt;
  return name;
}

std::string OverwriteQuestion(const std::string& path, std::string_view defaultExt) {
  std::string stem = std::filesystem::path(path).stem().string();
  return "Output file " + AsciiUpper(stem + std::string(defaultExt)) +
         " already exists. Overwrite?";
}

bool OpenOutputFile(TOutputChannel& out, IOutputPrompts& prompts, std::string_view caseName,
                    std::string_view defaultExt, std::string_view filter, bool append) {
  auto chosen = prompts.ChooseSaveFile(std::string(caseName), std::string(filter));
  if (!chosen || chosen->empty()) return false;
  std::string path = WithDefaultExtension(*chosen, defaultExt);
  // A file that nobody was asked about is created only while none is there.
  struct stat st {};
  // Unlike stat, lstat also finds a symbolic link whose target is missing, so such a name counts
  // as existing.
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!append && exists && !prompts.ConfirmOverwrite(OverwriteQuestion(path, defaultExt)))
    return false;
  // If no file was found, replacement is refused, so one that appears before the close is not
  // overwritten without a question.
  return out.OpenFile(path, append, exists ? TReplace::Allowed : TReplace::Refused);
}

void OutputLine(TOutputChannel& out, std::string_view text, bool toFile) {
  if (toFile) {
    out.WriteFile(text);
    if (out.LineEnds) out.WriteFile("\r\n");
    return;
  }
  // Without a clipboard the text is dropped silently.
  if (out.Clipboard == nullptr) return;
  // The interface can only set the whole text, so appending means reading it, extending it and
  // setting it again.
  std::string clip = out.Clipboard->GetText();
  clip += text;
  if (out.LineEnds) clip += "\r\n";
  out.Clipboard->SetText(std::move(clip));
}

}  // namespace orvane
