// Shared pieces of the fuzz targets: arbitrary bytes as a file the readers
// can open, a small case that inputs are merged into, the write/read round
// trip of a case and the checks of the slot invariants. A failed check aborts,
// so that libFuzzer records the input.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "case/Globals.h"
#include "files/CaseWarnings.h"

namespace orvane::fuzz {

// Aborts with the message when the condition does not hold.
void Require(bool condition, const char* what);

// An anonymous in-memory file holding the bytes; path() opens it.
class MemFile {
 public:
  explicit MemFile(std::string_view bytes);
  ~MemFile();
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// The worked example pair: two items (Seed1 UNI with realisation 20, Target1
// LOG), two experts, the default quantile set.
extern const char* const kExampleDtt;
extern const char* const kExampleRls;

// A case holding the worked example, read through the readers.
std::unique_ptr<TCase> ExampleCase();

// Reads the two texts into the case (either may be empty: then that file is
// not read). Returns true when both reads succeeded.
bool ReadPair(TCase& c, std::string_view dtt, std::string_view rls,
              std::vector<TCaseWarning>* warnings = nullptr);

// Slots occupied from 1 without gaps, every assessment's item in Items, and
// every list aligned with expert 1's.
void CheckInvariants(const TCase& c, bool aligned);

// Writes the case with both writers, reads what they wrote into a new case and
// requires that the read succeeds, gives the same records (values at the
// written precision) and writes the same bytes again.
void CheckRoundTrip(TCase& c);

// The records of a case as text: quantile set, items, experts and their
// assessments, values in their written form.
std::string Fingerprint(const TCase& c);

// What the batch program prints for a case, made the way it makes it: the
// readers' warnings as lines, the JSON document of the case's results (with
// an 8-bit case name) dumped as text, the quantile and distribution exports
// of every pair; after a run (`ran`), the text reports of the scores, the
// solution, the bilinear losses and the range graphs. A JSON dump that
// throws (a byte JSON cannot hold) ends the target like any other crash.
void ProduceBatchOutput(TCase& c, const std::vector<TCaseWarning>& warnings, bool ran);

// The case's CSV tables made into a case again: either refused with a message,
// or a case with its slot invariants whose tables are the same text.
void CheckTablesRoundTrip(const TCase& c);

// Bayesian updates as the store sees them, for targets that switch the mode
// on and off among their operations: the snapshot and the mode's flag, and in
// place of the update a shift of every value it took, so that a value that
// lands in the wrong record shows. Whatever ends the mode (the box, RESET, a
// row command's reset), every record that held the update of the answers
// taken at its address gets them back; every other record (made meanwhile,
// perhaps where a freed one was, or kept out of the mode) keeps what it
// held. Every number of an assessment names its own entry of the snapshot.
// Records are told apart by address: AddressSanitizer's quarantine keeps a
// freed record's memory from being handed out again within a step.
class BayesWatch {
 public:
  void SwitchOn(TCase& c);
  // Around every step of the target.
  void Before(const TCase& c);
  void After(const TCase& c);

 private:
  using Values = std::vector<float>;
  using Held = std::unordered_map<const TAssessRec*, Values>;
  static Held HeldValues(const TCase& c);
  static float Updated(float v) { return v + 1000.0f; }
  bool on_ = false;
  Held own_;   // the answers of the numbered records when the mode began
  Held held_;  // what every record held before the step
};

}  // namespace orvane::fuzz
