// The settings file "orvane.ini": its first line is the last case file, so
// that the open dialog starts there; the lines after it list the cases opened
// last, newest first, for the File menu (a reader that takes only the first
// line ignores them). It lives beside the program; when the program's
// folder cannot be written it lives in the user's configuration folder, so
// that the last case is still remembered.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

inline constexpr const char* SettingsFileName = "orvane.ini";

// The folder of the program file: its path without the file name (cut at the
// last separator, not where the file name first occurs in the path).
std::string ProgramFolderOf(const std::string& programPath);

class TSettingsFile {
 public:
  // `programFolder`: the executable's folder; `fallbackFolder`: the user's
  // configuration folder for the program (created when needed).
  TSettingsFile(std::string programFolder, std::string fallbackFolder)
      : programFolder_(std::move(programFolder)), fallbackFolder_(std::move(fallbackFolder)) {}

  // SaveRestorePath(true): the first line of the settings file, without its
  // line end; nullopt when there is none or it cannot be read.
  std::optional<std::string> Restore() const;
  // SaveRestorePath(false): replaces the file with `caseFile` and CR LF. The
  // program's folder first; when that fails, the fallback folder. Errors are
  // not shown; false when neither could be written.
  bool Save(const std::string& caseFile) const;
  // The same, with the recent cases on the lines after it.
  bool Save(const std::string& caseFile, const std::vector<std::string>& recent) const;
  // The recent cases: the lines after the first, empty ones skipped.
  std::vector<std::string> RestoreRecent() const;

  // The two places, in the order they are tried.
  std::string PrimaryPath() const;
  std::string SecondaryPath() const;

 private:
  bool ProgramFolderWritable() const;

  std::string programFolder_;
  std::string fallbackFolder_;
};

}  // namespace orvane
