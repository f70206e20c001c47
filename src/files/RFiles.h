// Readers and writers of the two case files: the expert assessments file
// (.dtt, quantile set header and fixed-column assessment lines) and the item
// realisations file (.rls), and the case file names derived from one name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "case/Globals.h"
#include "files/CaseWarnings.h"
#include "files/SafeWrite.h"

namespace orvane {

// State shared by the lookups of one read: hints that make the usual line
// order cheap, the counts of known records and the overflow marks.
struct TReadCursor {
  int ItemHint = 0;
  int KnownItems = 0;
  int ItemLimit = MaxItems;
  int ExpertHint = 0;
  int KnownExperts = 0;
  int ExpertLimit = MaxExperts;
  bool ItemsOverflow = false;
  bool ExpertsOverflow = false;
  bool HeaderSeen = false;
};

// The outcome of reading one case file. Line is 0 on success, otherwise the
// number (1-based, every line counted) of the line at which reading stopped;
// it is a full int because a full-size case has about a million lines.
// IoError holds the system's message when the file could not be opened or
// read (Line is then 0). Warnings are for the caller to show (the overflow
// warnings among them, and every value read as missing although the file had
// something there); they do not make the read fail.
struct TReadResult {
  int Line = 0;
  std::string Cause;  // why that line cannot be read: its field and what was wrong
  std::string IoError;
  std::vector<TCaseWarning> Warnings;
  bool ok() const { return Line == 0 && IoError.empty(); }
};

// --- Assessments file ---------------------------------------------------------
TReadResult ReadAssessmentsFile(TCase& c, const std::string& path);
bool ParseHeaderLine(TCase& c, std::string_view text);
TWriteResult WriteAssessmentsFile(TCase& c, const std::string& path,
                                  TReplace replace = TReplace::Allowed);
std::string AssessmentsText(TCase& c);  // the bytes the writer would write
void WriteAssessmentsTo(TCase& c, SafeFileWriter& w);

// The header line of the quantile dialog for a quantile set, with its final
// blank: "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95 ".
std::string HeaderLineFor(const TQuantileSet& q);

// Lookups by identifier that add a record when none matches; 0 = none (the
// limit of the read was reached, or the record could not be made).
int FindOrAddItem(TCase& c, TReadCursor& cur, std::string_view id);
int FindOrAddExpert(TCase& c, TReadCursor& cur, std::string_view id);

// Starts a read: hints 0, known counts from the occupied slots, no overflow.
void ResetReadCursor(const TCase& c, TReadCursor& cur);

// --- Realisations file --------------------------------------------------------
TReadResult ReadRealisationsFile(TCase& c, const std::string& path);
TWriteResult WriteRealisationsFile(TCase& c, const std::string& path,
                                   TReplace replace = TReplace::Allowed);
std::string RealisationsText(const TCase& c);
void WriteRealisationsTo(const TCase& c, SafeFileWriter& w);

// The overflow warnings, for {path} and the limit 1000.
std::string TooManyExpertsWarning(const std::string& path);
std::string TooManyItemsWarning(const std::string& path);

struct TCaseFileNames {
  std::string Realisations;  // the .rls path
  std::string Assessments;   // the .dtt path
};

// --- Both files --------------------------------------------------------------------
// Writes the chosen files of the case all or none: each is written to a
// temporary file first, and only when every one is complete do they take the
// places of the old files; if one cannot, the files already replaced get
// their old contents back. So a failure never leaves a new assessments file
// beside an old realisations file.
struct TCaseFilesToWrite {
  bool Assessments = true;
  bool Realisations = true;
};
TWriteResult WriteCaseFiles(TCase& c, const TCaseFileNames& files,
                            TReplace replace = TReplace::Allowed,
                            TCaseFilesToWrite which = TCaseFilesToWrite{});

// --- Case file names ----------------------------------------------------------

// Both file names from either file's name or from the base name.
TCaseFileNames DeriveCaseFileNames(std::string_view name);

// The file name without folder, cut before its first ".".
std::string CaseNameOf(std::string_view path);

}  // namespace orvane
