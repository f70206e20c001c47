// Where the tests find the source tree (fixtures, examples) and the batch
// program, and a scratch folder of their own that is removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace orvane::test {

std::filesystem::path SourceDir();
std::filesystem::path CliPath();

// A fresh empty folder under the system's temporary folder; removed when the
// object goes out of scope.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

}  // namespace orvane::test
