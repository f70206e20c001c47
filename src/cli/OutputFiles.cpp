/*
 * Applies the overwrite rule at two moments: RefuseExisting before a command starts its work,
 * ReportWriteFailure when the write itself is refused. Both give the same message and
 * ExitNotReplaced.
 */
#include "cli/OutputFiles.h"

#include <sys/stat.h>

#include <iostream>

#include "cli/Commands.h"

namespace orvane::cli {

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a missing target still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string NotReplacedMessage(const std::string& path) {
  return path + " already exists; use --overwrite to replace it";
}

bool RefuseExisting(const std::vector<std::string>& paths, bool overwrite, int& exitCode) {
  if (overwrite) return false;
  for (const std::string& path : paths) {
    if (!PathExists(path)) continue;
    std::cerr << NotReplacedMessage(path) << '\n';
    exitCode = ExitNotReplaced;
    return true;
  }
  return false;
}

int ReportWriteFailure(const TWriteResult& r) {
  if (r.Exists) {
    std::cerr << NotReplacedMessage(r.Path) << '\n';
    return ExitNotReplaced;
  }
  std::cerr << r.Message << '\n';
  return ExitRefused;
}

}  // namespace orvane::cli
