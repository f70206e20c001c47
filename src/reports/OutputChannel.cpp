/*
 * Carries export text to an attached stream, an appended file, a replacement file or the
 * clipboard. At most one of the three file targets is open at a time, and WriteFile and CloseFile
 * choose by which one is set. Writing returns no result: the first error is remembered until the
 * next open or attach, and CloseFile reports it. A fresh file takes its place only through
 * CloseFile, so each successful open needs one.
 */
#include "reports/OutputChannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "case/CLocale.h"

namespace orvane {

namespace {

std::string SystemMessage(std::string_view what, const std::string& path, int err) {
  // An attached stream has no path, hence the substitute wording.
  return std::string(what) + " " + (path.empty() ? std::string("the output") : path) + ": " +
         CSystemMessage(err);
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
  // A replacement never closed is abandoned: the old file stays as it was.
  if (appendFd_ >= 0) ::close(appendFd_);
}

bool TOutputChannel::OpenFile(const std::string& path, bool append, TReplace replace) {
  // Closing commits a pending replacement. Its error is cleared just below, so a caller who needs
  // that result must close the channel first.
  if (IsFileOpen()) CloseFile();
  error_.clear();
  targetExists_ = false;
  path_ = path;
  if (!append) {
    replacement_ = std::make_unique<SafeFileWriter>(path, replace);
    if (replacement_->ok()) return true;
    // The message and the flag are copied before reset destroys the writer that holds them.
    error_ = replacement_->result().Message;
    targetExists_ = replacement_->result().Exists;
    replacement_.reset();
    return false;
  }
  if (IsReadOnlyFile(path)) {
    error_ = SystemMessage("Cannot open", path, EACCES);
    return false;
  }
  appendFd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (appendFd_ < 0) {
    error_ = SystemMessage("Cannot open", path, errno);
    return false;
  }
  struct stat st {};
  // Only a regular file can be cut back to a length; for a pipe or a device -1 switches CutBack
  // off.
  appendStart_ = ::fstat(appendFd_, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  if (appendStart_ >= 0) appendUndo_ = std::make_unique<AppendUndo>(appendFd_, appendStart_);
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

// Takes back what this channel appended, once something failed: a report
// that ends mid-line is worse than none.
void TOutputChannel::CutBack() {
  if (appendFd_ < 0 || appendStart_ < 0) return;
  if (::ftruncate(appendFd_, appendStart_) != 0) Fail(SystemMessage("Cannot write", path_, errno));
}

void TOutputChannel::WriteFile(std::string_view text) {
  if (replacement_) {
    // The result of this write is not looked at here; CloseFile takes the outcome from Commit.
    replacement_->Write(text);
    return;
  }
  if (file_ != nullptr) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
      Fail(SystemMessage("Cannot write", path_, errno));
    // Flushing after each piece brings out errors that buffering would delay.
    if (std::fflush(file_) != 0) Fail(SystemMessage("Cannot write", path_, errno));
    return;
  }
  // After a failure the file has been cut back, and a later piece would leave a report without its
  // beginning.
  if (appendFd_ < 0 || !error_.empty()) return;
  while (!text.empty()) {
    // The system may accept only part of the text, so the loop goes on with the rest. An
    // interrupted call is repeated, and a write of 0 bytes counts as a full disk.
    const ssize_t n = ::write(appendFd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(SystemMessage("Cannot write", path_, n < 0 ? errno : ENOSPC));
      CutBack();
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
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
    // The stream belongs to the caller, so it is let go without being closed.
    file_ = nullptr;
    return error_.empty();
  }
  // With nothing open, the result still tells of an earlier failure, on which ExportItems relies
  // after a failed open.
  if (appendFd_ < 0) return error_.empty();
  // Closing can report a write error that the system had put off.
  if (::close(appendFd_) != 0) Fail(SystemMessage("Cannot write", path_, errno));
  appendFd_ = -1;
  appendUndo_.reset();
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
