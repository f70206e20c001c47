/*
 * Finds, reads and writes the settings file in one of two folders. ProgramFolderWritable decides
 * which place is primary, and SecondaryPath is the other one; reading and saving both try them in
 * that order. The two private readers treat an empty path or a missing file as nothing to read, so
 * callers need no checks of their own.
 */
#include "files/Settings.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/SafeWrite.h"

namespace orvane {

namespace {

// An empty folder gives the bare name, which then resolves against the current directory.
std::string Join(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  return (std::filesystem::path(folder) / name).string();
}

std::optional<std::string> FirstLine(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing; directories are turned away here
  // too.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  // Only a real read error gives nullopt. An empty file sets eofbit and failbit but not badbit, so
  // it yields an empty string.
  if (in.bad()) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

std::vector<std::string> LaterLines(const std::string& path) {
  std::vector<std::string> lines;
  if (path.empty()) return lines;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line)) return lines;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string ProgramFolderOf(const std::string& programPath) {
  const std::size_t slash = programPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/orvane" is cut at 0, where substr would give an empty folder; "/opt/x/orvane" gives
  // "/opt/x".
  if (slash == 0) return "/";
  return programPath.substr(0, slash);
}

bool TSettingsFile::ProgramFolderWritable() const {
  if (programFolder_.empty()) return false;
  const std::string file = Join(programFolder_, SettingsFileName);
  // Creating a file in a folder takes both write and search permission on it.
  if (::access(programFolder_.c_str(), W_OK | X_OK) != 0) return false;
  std::error_code ec;
  // A settings file that exists but is read-only rules the folder out, even if the folder itself
  // is writable.
  return !std::filesystem::exists(file, ec) || ::access(file.c_str(), W_OK) == 0;
}

std::string TSettingsFile::PrimaryPath() const {
  if (ProgramFolderWritable() || fallbackFolder_.empty())
    return Join(programFolder_, SettingsFileName);
  return Join(fallbackFolder_, SettingsFileName);
}

std::string TSettingsFile::SecondaryPath() const {
  const std::string program = Join(programFolder_, SettingsFileName);
  const std::string fallback =
      fallbackFolder_.empty() ? "" : Join(fallbackFolder_, SettingsFileName);
  // Empty when there is no fallback folder; FirstLine, LaterLines and Save each pass over an empty
  // path.
  return PrimaryPath() == program ? fallback : program;
}

std::optional<std::string> TSettingsFile::Restore() const {
  if (auto line = FirstLine(PrimaryPath())) return line;
  return FirstLine(SecondaryPath());
}

std::vector<std::string> TSettingsFile::RestoreRecent() const {
  // Picks the file by the same test as Restore, so the list and the last case come from one file.
  if (FirstLine(PrimaryPath())) return LaterLines(PrimaryPath());
  return LaterLines(SecondaryPath());
}

// The whole file is replaced, so recent cases saved earlier are dropped.
bool TSettingsFile::Save(const std::string& caseFile) const { return Save(caseFile, {}); }

bool TSettingsFile::Save(const std::string& caseFile,
                         const std::vector<std::string>& recent) const {
  std::string text = caseFile + "\r\n";
  for (const std::string& r : recent) text += r + "\r\n";
  for (const std::string& path : {PrimaryPath(), SecondaryPath()}) {
    if (path.empty()) continue;
    std::error_code ec;
    // A failure here is ignored because the write below then decides whether this place works.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ReplaceFileContents(path, text).Ok) return true;
  }
  return false;
}

}  // namespace orvane
