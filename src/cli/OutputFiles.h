// The files the batch commands write: an existing file is replaced only with
// --overwrite, and the refusal has an exit code of its own; without it a new
// file is created only while no file of that name exists, so that of two
// commands started together exactly one writes it.
#pragma once

#include <string>
#include <vector>

#include "files/SafeWrite.h"

namespace orvane::cli {

// Whether anything (a file, a folder, a link) has this name.
bool PathExists(const std::string& path);

// "{path} already exists; use --overwrite to replace it"
std::string NotReplacedMessage(const std::string& path);

inline TReplace ReplaceMode(bool overwrite) {
  return overwrite ? TReplace::Allowed : TReplace::Refused;
}

// A path that is one of the command's inputs is refused with its message on
// stderr (exitCode ExitRefused); without overwrite, so is the first of the
// paths that exists (exitCode ExitNotReplaced). True when one was refused.
bool RefuseExisting(const std::vector<std::string>& paths, bool overwrite, int& exitCode);

// An output base of a case pair without a file name ("", "DIR/", ".", "..",
// ".dtt"), which would make files named only by their extension: true with
// the message on stderr ("OUTBASE \"{base}\" has no file name: ...").
bool RefuseBaseWithoutName(const std::string& base);

// The CSV tables of a command: before they are made, the option that guards
// their cells a spreadsheet runs as formulas (--csv-safe); after they are
// written, the warning about the cells written unguarded, on stderr.
inline constexpr const char* CsvSafeHelp =
    "write a CSV cell that begins with =, +, - or @ (and is no number) with a leading ', so that "
    "a spreadsheet shows it as text instead of running it; import takes the ' back";
void StartCsvTables(bool safe);
void SayFormulaCells();

// A failed write on stderr: the refusal of a file that appeared meanwhile, or
// the system's message. The exit code: ExitNotReplaced or ExitRefused.
int ReportWriteFailure(const TWriteResult& r);

}  // namespace orvane::cli
