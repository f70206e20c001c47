// Replacing a file without risking its old contents: the new bytes go to a
// temporary file in the same folder, which is flushed to disk and then renamed
// over the target. Any failure removes the temporary file, leaves the old file
// as it was and reports the system's message for the error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvane {

struct TWriteResult {
  bool Ok = true;
  std::string Message;  // the system's message when Ok is false
};

// Collects the new contents of one file. Write() buffers the bytes and passes
// them to the temporary file in large blocks; Commit() makes the file final.
// A writer that is destroyed without a successful Commit() removes its
// temporary file, so the target is never touched.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::string path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // False once anything has failed; the first failure's message is kept.
  bool ok() const { return result_.Ok; }
  const TWriteResult& result() const { return result_; }

  void Write(std::string_view bytes);
  void Put(char ch) {
    if (buffer_.size() >= kBlockSize) Flush();
    buffer_.push_back(ch);
  }

  // Flushes, syncs and renames the temporary file over the target.
  TWriteResult Commit();

 private:
  static constexpr std::size_t kBlockSize = 1 << 20;

  void Flush();
  void Fail(std::string_view what);
  void Discard();

  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced: path_ with a symbolic link followed
  std::string tempPath_;
  int fd_ = -1;
  bool committed_ = false;
  std::string buffer_;
  TWriteResult result_;
};

// Replaces the file at `path` with `bytes`.
TWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes);

// Replaces the file at `path` with what `produce` writes into the writer.
TWriteResult ReplaceFile(const std::string& path,
                         const std::function<void(SafeFileWriter&)>& produce);

}  // namespace orvane
