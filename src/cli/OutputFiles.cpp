/*
 * Guards a command's output files and words the messages on stderr that go with them.
 * RefuseExisting looks at the paths ahead of the write, and ReportWriteFailure covers a file that
 * turns up between that look and the write, with the same message and exit code. StartCsvTables
 * and SayFormulaCells bracket the making of CSV tables and share the count that TakeFormulaCells
 * hands out.
 */
#include "cli/OutputFiles.h"

#include <sys/stat.h>

#include <iostream>

#include "case/CLocale.h"
#include "cli/Commands.h"
#include "files/CsvFormat.h"
#include "files/InputFiles.h"

namespace orvane::cli {

bool PathExists(const std::string& path) {
  // lstat does not follow links, so a link whose target is gone still counts as existing. When
  // lstat fails for another reason, such as a folder that may not be searched, the path counts as
  // absent.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string NotReplacedMessage(const std::string& path) {
  return path + " already exists; use --overwrite to replace it";
}

bool RefuseExisting(const std::vector<std::string>& paths, bool overwrite, int& exitCode) {
  // An input is refused as such, with or without --overwrite.
  for (const std::string& path : paths) {
    const std::string refusal = InputRefusal(path);
    if (refusal.empty()) continue;
    std::cerr << refusal << '\n';
    exitCode = ExitRefused;
    return true;
  }
  if (overwrite) return false;
  for (const std::string& path : paths) {
    if (!PathExists(path)) continue;
    std::cerr << NotReplacedMessage(path) << '\n';
    exitCode = ExitNotReplaced;
    return true;
  }
  return false;
}

bool RefuseBaseWithoutName(const std::string& base) {
  std::string name = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
  // "folder/.dtt" gives the name ".dtt", which is cut to nothing and refused; "folder/a.dtt"
  // leaves "a" and passes.
  if (name.size() >= 4) {
    const std::string ext = AsciiUpper(name.substr(name.size() - 4));
    if (ext == ".DTT" || ext == ".RLS") name.resize(name.size() - 4);
  }
  if (!name.empty() && name != "." && name != "..") return false;
  std::cerr << "OUTBASE \"" << base
            << "\" has no file name: give the base name of the case, such as folder/name\n";
  return true;
}

void StartCsvTables(bool safe) {
  GuardFormulaCells(safe);
  TakeFormulaCells();
}

void SayFormulaCells() {
  const TFormulaCells cells = TakeFormulaCells();
  if (cells.Count == 0) return;
  std::cerr << "Warning: " << cells.Count
            << (cells.Count == 1 ? " cell of the CSV tables begins"
                                 : " cells of the CSV tables begin")
            << " with =, +, - or @, which a spreadsheet runs as a formula (the first: `"
            << cells.First << "`); --csv-safe writes them with a leading '\n";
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
