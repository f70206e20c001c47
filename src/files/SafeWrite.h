// Replacing a file without risking its old contents: the new bytes go to a
// temporary file in the same folder, which is flushed to disk and then renamed
// over the target. Any failure removes the temporary file, leaves the old file
// as it was and reports the system's message for the error. Several files
// written together (the two files of a case) are replaced all or none, and a
// new file can be created without replacing one that appeared meanwhile.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct TWriteResult {
  bool Ok = true;
  std::string Message;  // the system's message when Ok is false
  // The target exists and the writer was to create it without replacing it.
  bool Exists = false;
  std::string Path;  // the file that failed, as given to its writer
};

// Whether a writer may replace a file that exists at its target.
enum class TReplace { Allowed, Refused };

// Collects the new contents of one file. Write() buffers the bytes and passes
// them to the temporary file in large blocks; Commit() makes the file final.
// A writer that is destroyed without a successful Commit() removes its
// temporary file, so the target is never touched.
//
// A target that its owner made read-only (no owner write permission) is not
// replaced: "Cannot replace {path}: Permission denied". Under
// TReplace::Refused an existing target is refused as "Cannot create {path}:
// File exists" with Exists set, also when it appears while the writer works.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::string path, TReplace replace = TReplace::Allowed);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // False once anything has failed; the first failure's message is kept.
  bool ok() const { return result_.Ok; }
  const TWriteResult& result() const { return result_; }
  const std::string& path() const { return path_; }

  void Write(std::string_view bytes);
  void Put(char ch) {
    if (buffer_.size() >= kBlockSize) Flush();
    buffer_.push_back(ch);
  }

  // Flushes, syncs and renames the temporary file over the target.
  TWriteResult Commit();

 private:
  friend TWriteResult CommitTogether(const std::vector<SafeFileWriter*>& writers);
  static constexpr std::size_t kBlockSize = 1 << 20;

  void Flush();
  void Fail(std::string_view what, int err);
  void Discard();
  // Commit in two steps: the temporary file made complete on disk, then put
  // in the target's place.
  bool Finish();
  bool Install();

  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced: path_ with a symbolic link followed
  std::string tempPath_;
  TReplace replace_;
  int listedAs_ = -1;  // slot in the list of unfinished writes
  int fd_ = -1;
  bool committed_ = false;
  std::string buffer_;
  TWriteResult result_;
};

// Commits the writers all or none: every temporary file is completed first,
// then each takes its target's place; when one of them fails, the files
// already replaced get their old contents back (and files created are
// removed). The first failure's result is returned. Interrupt signals wait
// until the files are in place, so that an interrupt never splits them.
TWriteResult CommitTogether(const std::vector<SafeFileWriter*>& writers);

// Replaces the file at `path` with `bytes`.
TWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes,
                                 TReplace replace = TReplace::Allowed);

// Replaces the file at `path` with what `produce` writes into the writer.
TWriteResult ReplaceFile(const std::string& path,
                         const std::function<void(SafeFileWriter&)>& produce,
                         TReplace replace = TReplace::Allowed);

// A file that its owner made read-only: its mode has no owner write permission.
bool IsReadOnlyFile(const std::string& path);

// --- Unfinished writes on an interrupt -----------------------------------------------
// While a writer has a temporary file, and while a file is being appended to,
// they are listed here, so that a program ended by a signal can take them
// back: the temporary files removed, the appended files cut back to their
// old length.

// Removes every listed temporary file and cuts every listed appended file
// back. Safe to call from a signal handler.
void UndoUnfinishedWrites() noexcept;

// A line that an interrupted program writes to stderr before it ends, saying
// what a long run of writes had finished (the files of a per-pair export);
// SetInterruptNote replaces it, ClearInterruptNote drops it. The text is cut
// to 1000 bytes.
void SetInterruptNote(std::string_view text);
void ClearInterruptNote();
// Writes the note, if any, to stderr. Safe to call from a signal handler.
void WriteInterruptNote() noexcept;

// Lists an appended file (its descriptor and its length before the append)
// while it lives.
class AppendUndo {
 public:
  AppendUndo(int fd, off_t oldLength);
  ~AppendUndo();
  AppendUndo(const AppendUndo&) = delete;
  AppendUndo& operator=(const AppendUndo&) = delete;

 private:
  int slot_ = -1;
};

// Lists a file that an append may make, from before it is made until the
// append is done, so that an interrupt removes it again while it is empty.
class MadeFileUndo {
 public:
  explicit MadeFileUndo(const std::string& path);
  ~MadeFileUndo() { Release(); }
  MadeFileUndo(const MadeFileUndo&) = delete;
  MadeFileUndo& operator=(const MadeFileUndo&) = delete;
  // The file stays, whatever becomes of the program.
  void Release();

 private:
  int slot_ = -1;
};

}  // namespace orvane
