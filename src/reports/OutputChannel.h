// The one output channel of the text exports: a text file (appended to, or
// replaced as a whole once it is closed) or the clipboard, with the save
// dialog and the overwrite question behind an interface the GUI implements.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case/Prompts.h"
#include "files/SafeWrite.h"

namespace orvane {

// The system clipboard as text. The GUI gives the real one; tests and the batch
// program give a text buffer.
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual std::string GetText() const = 0;
  virtual void SetText(std::string text) = 0;
};

class TTextClipboard final : public IClipboard {
 public:
  std::string GetText() const override { return text_; }
  void SetText(std::string text) override { text_ = std::move(text); }

 private:
  std::string text_;
};

// Fixed answers, for the batch program and the tests: the dialog returns
// `path` (nullopt = cancelled) and the overwrite question gets `overwrite`.
// Every question asked is kept in `Asked`.
class TFixedPrompts final : public IOutputPrompts {
 public:
  TFixedPrompts(std::optional<std::string> path, bool overwrite)
      : path_(std::move(path)), overwrite_(overwrite) {}
  std::optional<std::string> ChooseSaveFile(const std::string& fileName,
                                            const std::string& filter) override;
  bool ConfirmOverwrite(const std::string& message) override;

  bool Overwrites() const { return overwrite_; }

  std::vector<std::string> Asked;
  std::string OfferedName;
  std::string OfferedFilter;

 private:
  std::optional<std::string> path_;
  bool overwrite_;
};

// The shared output text file and the clipboard. A file opened for appending
// gets what was written to the channel when the channel is closed, in one
// write under an exclusive lock of the file, so that reports that other
// programs append at the same time never cut into it nor it into theirs. When
// that write fails (a full disk) or is interrupted, the file is cut back to
// the length it had under the lock: only this program's bytes are taken back,
// and a file the channel made and could not fill is removed again. A file
// opened afresh is written to a temporary file beside it that replaces it
// when the channel is closed, so a failed write never destroys the old file.
// A file that its owner made read-only is neither appended to nor replaced.
class TOutputChannel {
 public:
  TOutputChannel() = default;
  ~TOutputChannel();
  TOutputChannel(const TOutputChannel&) = delete;
  TOutputChannel& operator=(const TOutputChannel&) = delete;

  // When set, OutputLine ends every piece with CR LF.
  bool LineEnds = false;
  IClipboard* Clipboard = nullptr;  // not owned

  // Opens `path` for appending (created when missing) or afresh. False when it
  // cannot be opened; a file open before is closed first. A file opened
  // afresh under TReplace::Refused is created only if no file of that name
  // exists when the channel is closed (TargetExists() tells a refusal).
  bool OpenFile(const std::string& path, bool append, TReplace replace = TReplace::Allowed);
  // Writes to a stream owned by the caller (the batch program's stdout).
  void AttachStream(std::FILE* stream);
  bool IsFileOpen() const { return file_ != nullptr || replacement_ != nullptr || appending_; }
  // Closes the file: a file opened for appending then gets the text, a file
  // opened afresh replaces the target. False when any write, the flush or the
  // replacement failed (see ErrorText).
  bool CloseFile();

  void WriteFile(std::string_view text);
  // The first failure's message, naming the file: "Cannot open {path}: ...",
  // "Cannot write {path}: ..." (also "...: another program holds it locked"
  // when the lock of another program did not end), or the replacing writer's
  // message.
  const std::string& ErrorText() const { return error_; }
  // The last open or close failed because a file was not to be replaced.
  bool TargetExists() const { return targetExists_; }
  const std::string& Path() const { return path_; }

 private:
  void Fail(const std::string& what);
  bool OpenLocked(bool& created, MadeFileUndo& made);
  bool AppendPending();

  std::FILE* file_ = nullptr;                    // an attached stream
  bool appending_ = false;                       // a file to be appended to when the channel closes
  int appendFd_ = -1;                            // it, once open
  std::string pending_;                          // the text it is to get
  std::unique_ptr<SafeFileWriter> replacement_;  // a file opened afresh
  std::string path_;
  std::string error_;
  bool targetExists_ = false;
};

// Asks for the file through `prompts` (offering `caseName`), adds the default
// extension when the chosen name has none in its last four characters, asks
// before overwriting an existing file unless `append` is set, and opens the
// channel's file. False when cancelled, refused or the open failed.
bool OpenOutputFile(TOutputChannel& out, IOutputPrompts& prompts, std::string_view caseName,
                    std::string_view defaultExt, std::string_view filter, bool append);

// The name OpenOutputFile gives the chosen file: the default extension added
// when the name is shorter than 4 characters or its last 4 hold no ".".
std::string WithDefaultExtension(std::string name, std::string_view defaultExt);

// "Output file {NAME} already exists. Overwrite?" for the chosen path.
std::string OverwriteQuestion(const std::string& path, std::string_view defaultExt);

// Writes `text` to the file (`toFile`) or appends it to the clipboard text,
// followed by CR LF when LineEnds is set.
void OutputLine(TOutputChannel& out, std::string_view text, bool toFile);

}  // namespace orvane
