/*
 * Turns text into cases, puts cases through the readers, writers, exports and reports, and ends
 * the process through Require when a rule fails. Text reaches the readers as an in-memory file,
 * because they take a path. The round-trip checks write a case, read the result into a second case
 * and compare the two as text, with CheckInvariants run on the second in between. BayesWatch keeps
 * state between calls: SwitchOn stores the answers it replaces, and Before and After must enclose
 * a step so that After can compare the records with what they held when it began.
 */
#include "FuzzSupport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "batch/BatchReports.h"
#include "batch/BatchRun.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "engine/RunCalc.h"
#include "files/CaseTables.h"
#include "files/NumberToken.h"
#include "files/RFiles.h"
#include "reports/ItemsBox.h"
#include "reports/RangeGraph.h"

namespace orvane::fuzz {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The descriptor stays open for the object's lifetime and path_ names it, so the path is of use
// only while the object lives. Opening that path gives a new file description that starts at
// offset 0, although fd_ itself stands at the end after the writes. Empty input skips the loop and
// gives an empty file.
MemFile::MemFile(std::string_view bytes) {
  fd_ = memfd_create("orvane-fuzz", 0);
  Require(fd_ >= 0, "memfd_create");
  std::size_t done = 0;
  // write may take fewer bytes than it was given, so the loop goes on from what is done. A result
  // of 0 aborts too, since it would otherwise repeat forever.
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    Require(n > 0, "write to memfd");
    done += static_cast<std::size_t>(n);
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemFile::~MemFile() {
  if (fd_ >= 0) close(fd_);
}

const char* const kExampleDtt =
    "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95\r\n"
    "    1     Exp1    1          Seed1 UNI  2.50000E+0000  1.00000E+0001  4.00000E+0001 \r\n"
    "    1     Exp1    2        Target1 LOG  1.00000E-0003  5.00000E-0002  2.00000E+0000 \r\n"
    "    2     Exp2    1          Seed1 UNI  5.00000E+0000  1.25000E+0001  2.00000E+0001 \r\n"
    "    2     Exp2    2        Target1 LOG  1.00000E-0002  1.00000E-0001  1.00000E+0000 \r\n";

const char* const kExampleRls =
    "    1          Seed1  2.00000E+0001 UNI                                                  "
    "                                                                                         "
    "                                   \r\n"
    "    2        Target1 -9.99600E+0002 LOG                                                  "
    "                                                                                         "
    "                                   \r\n";

// Assessments are read before realisations, into the same case. Warnings are appended to what the
// caller's vector already holds, also from a read that failed.
bool ReadPair(TCase& c, std::string_view dtt, std::string_view rls,
              std::vector<TCaseWarning>* warnings) {
  bool ok = true;
  const auto keep = [warnings](const TReadResult& r) {
    if (warnings != nullptr)
      warnings->insert(warnings->end(), r.Warnings.begin(), r.Warnings.end());
    return r.ok();
  };
  if (!dtt.empty()) {
    MemFile f(dtt);
    ok = keep(ReadAssessmentsFile(c, f.path())) && ok;
  }
  if (!rls.empty()) {
    MemFile f(rls);
    // keep() stands left of && so that this file is still read, and its warnings kept, when the
    // assessments failed.
    ok = keep(ReadRealisationsFile(c, f.path())) && ok;
  }
  return ok;
}

std::unique_ptr<TCase> ExampleCase() {
  auto c = std::make_unique<TCase>();
  Require(ReadPair(*c, kExampleDtt, kExampleRls), "the example case reads");
  return c;
}

namespace {

// Counts the filled slots from 1 and aborts on a filled slot after an empty one. With slots 1, 2
// and 4 filled, n stops at 2 and k = 4 aborts; with only 1 and 2 filled it returns 2. Slot 0 is
// not looked at, and an empty slot 1 gives 0.
template <typename Slots>
int OccupiedPrefix(const Slots& slots, int last) {
  int n = 0;
  while (n < last && slots[n + 1]) ++n;
  for (int k = n + 1; k <= last; ++k) Require(!slots[k], "no gap in a slot array");
  return n;
}

// Compares addresses only and does not read through item, so a pointer to a freed record can be
// tested as well.
bool IsItemOf(const TCase& c, const TItemRec* item) {
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    if (c.Items[i].get() == item) return true;
  }
  for (const auto& aside : c.ItemsSetAside) {
    if (aside.get() == item) return true;
  }
  // Deleted or cut items wait in the undo record until it is dropped.
  for (const auto& waiting : c.ItemsUndo.Buffer) {
    if (waiting.get() == item) return true;
  }
  return false;
}

// Values are compared in their written form, so two floats that differ only beyond the written
// digits count as equal.
void AppendValue(std::string& out, float v) {
  out += Scientific14(v);
  out += ' ';
}

}  // namespace

void CheckInvariants(const TCase& c, bool aligned) {
  OccupiedPrefix(c.Items, MaxItems);
  const int records = OccupiedPrefix(c.Experts, MaxExpertSlots);
  // Records after ExpertCount are decision makers: a count of 2 with 3 records makes record 3 one.
  // A count of 0 treats all records as experts, and min keeps a count above the number of records
  // within the filled slots.
  const int experts = c.ExpertCount > 0 ? std::min<int>(c.ExpertCount, records) : records;
  const TExpertRec* first = records > 0 ? c.Experts[1].get() : nullptr;
  for (int e = 1; e <= records; ++e) {
    const TExpertRec& x = *c.Experts[e];
    const bool dm = e > experts;
    // A decision maker's list follows expert 1's slots and keeps empty slots
    // for items that were set aside when it was made.
    const int n = dm ? MaxAssessments : OccupiedPrefix(x.Assess, MaxAssessments);
    for (int s = 1; s <= n; ++s) {
      if (!x.Assess[s]) continue;
      const TItemRec* item = x.Assess[s]->Item;
      Require(item == nullptr || IsItemOf(c, item), "an assessment's item is in the case");
      // Only slots that expert 1 also fills can be compared; a decision maker's slot beyond them
      // passes here.
      if (dm && item != nullptr && first->Assess[s]) {
        Require(first->Assess[s]->Item == item, "a decision maker's list follows expert 1's");
      }
      if (aligned && !dm) {
        // Catches a list longer than expert 1's; a shorter one is caught after the loop.
        Require(first->Assess[s] != nullptr, "every list as long as expert 1's");
        Require(first->Assess[s]->Item == item, "lists aligned with expert 1's");
      }
    }
    // If expert 1 has 3 assessments and this expert 2, n is 2 and expert 1's filled slot 3 aborts.
    // The bound on n keeps n + 1 inside the array.
    if (aligned && !dm && n < MaxAssessments) {
      Require(!first->Assess[n + 1], "every list as long as expert 1's");
    }
  }
}

std::string Fingerprint(const TCase& c) {
  std::string out = "NQ " + std::to_string(c.Quantiles.Count) + ":";
  // A count outside 1..MaxQuantiles still shows in the text above, but no level or value is
  // indexed with it.
  const int nq =
      c.Quantiles.Count >= 1 && c.Quantiles.Count <= MaxQuantiles ? c.Quantiles.Count : 0;
  for (int k = 1; k <= nq; ++k) AppendValue(out, c.Quantiles.Levels[k]);
  out += "\n";
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    const TItemRec& it = *c.Items[i];
    out += "item [" + it.Id.str() + "] [" + it.Scale.str() + "] [" + it.FullName.str() + "] ";
    // Without a present value the written -999.6 reads back as a value, so
    // only a seed item's realisation is compared.
    out += IsSeedItem(it) ? "R " : "- ";
    if (IsSeedItem(it)) AppendValue(out, it.Realization);
    out += it.Filtered ? "F\n" : "\n";
  }
  for (int e = 1; e <= MaxExpertSlots && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    out += "expert [" + x.Id.str() + "] [" + x.FullName.str() + "]" + (x.Filtered ? " F\n" : "\n");
    for (int s = 1; s <= MaxAssessments && x.Assess[s]; ++s) {
      const TAssessRec& a = *x.Assess[s];
      out += "  " + (a.Item ? a.Item->Id.str() : std::string("(none)")) + ": ";
      for (int k = 1; k <= nq; ++k) AppendValue(out, a.Values[k]);
      out += "\n";
    }
  }
  return out;
}

// The caller's case is changed: its lists stay aligned afterwards.
void CheckRoundTrip(TCase& c) {
  // Reading the pair back aligns every list; what is compared is the case as
  // a reopened case holds it.
  AlignAssessments(c);
  const std::string dtt = AssessmentsText(c);
  const std::string rls = RealisationsText(c);
  auto back = std::make_unique<TCase>();
  Require(ReadPair(*back, dtt, rls), "what the writers wrote reads back");
  CheckInvariants(*back, true);
  const std::string before = Fingerprint(c);
  const std::string after = Fingerprint(*back);
  if (before != after) {
    std::fprintf(stderr, "--- before\n%s--- after\n%s", before.c_str(), after.c_str());
    Require(false, "the round trip gives the same case");
  }
  // Comparing whole texts also shows differences in what the fingerprint leaves out, such as the
  // realisation of an item that is not a seed.
  Require(AssessmentsText(*back) == dtt, "the assessments are written the same again");
  Require(RealisationsText(*back) == rls, "the realisations are written the same again");
}

// A refusal with a message passes, so a case whose tables cannot be imported is not a failure.
void CheckTablesRoundTrip(const TCase& c) {
  const TCaseTables tables = CaseTablesText(c);
  TCase imported;
  const TTablesRead r =
      CaseFromTables(imported, tables.Assessments, "a.csv", tables.Realisations, "r.csv");
  if (!r.Ok) {
    Require(!r.Message.empty(), "a refused table says why");
    return;
  }
  CheckInvariants(imported, true);
  const TCaseTables again = CaseTablesText(imported);
  Require(again.Assessments == tables.Assessments, "the assessments table reads back the same");
  Require(again.Realisations == tables.Realisations, "the realisations table reads back the same");
}

void ProduceBatchOutput(TCase& c, const std::vector<TCaseWarning>& warnings, bool ran) {
  std::size_t bytes = 0;
  for (const TCaseWarning& w : warnings) bytes += WarningLine(w).size();
  TBatchRunResult result;
  result.Ok = ran;
  result.Message = "Expert `M\xFCller` \xC3";  // 8-bit text and a cut UTF-8 character
  result.Results = ResultsJson(c);
  // The byte 0xFF cannot occur in UTF-8, and dump() by default throws on a string that is not
  // valid UTF-8. The dump below therefore succeeds only if these bytes were converted while the
  // document was built.
  const nlohmann::ordered_json document = BatchRunJson("f\xE4ll\xFF", result);
  bytes += document.dump(2).size();
  for (const TResultsTable& t : ResultsCsv(document)) bytes += t.Text.size();
  CheckTablesRoundTrip(c);

  TNumFormat format;
  TCheckList experts = ExportExpertList(c);
  TCheckList items = ExportItemList(c);
  experts.ToggleAll();
  items.ToggleAll();
  const std::vector<TExportPair> pairs = ExportPairs(c, experts, items);
  for (TExportKind kind : {TExportKind::Quantiles, TExportKind::Distributions}) {
    // The width is set on a copy because the reports and range graphs below use format unchanged.
    TNumFormat wide = format;
    wide.FieldWidth = static_cast<Int16>(ExportIdWidth(c));
    bytes += ExportTableText(c, kind, pairs, wide).size();
  }
  std::vector<TPairRename> renamed;
  bytes += PairFileNames(pairs, renamed).size();
  if (ran) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    Require(memory != nullptr, "open_memstream");
    {
      TOutputChannel out;
      out.AttachStream(memory);
      TViewState view;
      TBatchReportSettings s{format, true, "f\xE4ll", TDateSource{}};
      WriteRunReports(c, view, out, s);
      out.CloseFile();
    }
    // open_memstream brings text and size up to date only on a flush or close, so size is read
    // after this. The buffer then belongs to the caller, hence the free.
    std::fclose(memory);
    bytes += size;
    std::free(text);
    TEngine eng;
    for (int mode : {RangeExpertwise, RangeItemwise})
      bytes += RangeGraphText(BuildRangeGraph(c, eng, format, mode)).size();
  }
  Require(bytes > 0, "the batch program's output was made");
}

// --- Bayesian updates -------------------------------------------------------------

BayesWatch::Held BayesWatch::HeldValues(const TCase& c) {
  // Covers experts in the case, set aside and in the undo record, so a record that moves between
  // these during a step is still found by its address. Copies start at Values[1], so element k of
  // a copy is Values[k + 1].
  Held out;
  const int nq = std::clamp<int>(c.Quantiles.Count, 0, MaxQuantiles);
  const auto add = [&](const TExpertRec* x) {
    if (x == nullptr) return;
    for (const auto& a : x->Assess)
      if (a) out[a.get()] = Values(a->Values.begin() + 1, a->Values.begin() + 1 + nq);
  };
  for (const auto& x : c.Experts) add(x.get());
  for (const auto& x : c.ExpertsSetAside) add(x.get());
  for (const auto& x : c.ExpertsUndo.Buffer) add(x.get());
  return out;
}

void BayesWatch::SwitchOn(TCase& c) {
  // The order matters: with the mode already on, no second snapshot is taken over the first. If
  // none can be taken, the mode stays off.
  if (c.Settings.BayesianUpdates || !TakeSnapshot(c)) return;
  c.Settings.BayesianUpdates = true;
  own_.clear();
  for (const auto& [a, values] : HeldValues(c)) {
    // A record numbered 0 has no entry in the snapshot and keeps its values unshifted.
    if (a->OwnValues == 0) continue;
    // The answers are stored before the shift overwrites them: 5 is kept here while the record
    // goes on with 1005.
    own_[a] = values;
    auto* updated = const_cast<TAssessRec*>(a);
    for (std::size_t k = 0; k < values.size(); ++k) updated->Values[k + 1] = Updated(values[k]);
  }
}

void BayesWatch::Before(const TCase& c) {
  on_ = c.Settings.BayesianUpdates;
  if (on_) held_ = HeldValues(c);
}

void BayesWatch::After(const TCase& c) {
  // These two checks run after each step, whether the mode is on or off; the rest applies only
  // when the mode was on in Before and is off now.
  std::unordered_set<Int32> seen;
  const Held now = HeldValues(c);
  for (const auto& [a, values] : now) {
    if (a->OwnValues == 0) continue;
    Require(c.ValueSnapshot.Entry(a->OwnValues) != nullptr, "a number names an entry");
    Require(seen.insert(a->OwnValues).second, "an entry belongs to one record");
  }
  if (!on_ || c.Settings.BayesianUpdates) return;
  // The mode ended in this step.
  for (const auto& [a, values] : now) {
    const auto before = held_.find(a);
    if (before == held_.end()) continue;  // made in this step
    // By default a record must keep what it held before the step; only one that still held the
    // shifted answers is expected to change.
    Values expected = before->second;
    const auto own = own_.find(a);
    // The quantile count may have grown since the mode began, so the stored answers may cover only
    // the first values; those after them must stay as they were.
    if (own != own_.end() && own->second.size() <= expected.size()) {
      Values updated = own->second;
      for (float& v : updated) v = Updated(v);
      // Own answers 5, 12.5, 20 give 1005, 1012.5, 1020. A record holding exactly these must
      // return to 5, 12.5, 20; one holding 1005, 1013, 1020 must keep all three, since a single
      // difference rules out the whole record.
      if (std::equal(updated.begin(), updated.end(), expected.begin()))
        std::copy(own->second.begin(), own->second.end(), expected.begin());
    }
    Require(values == expected, "switching the mode off gives every record its own answers");
    Require(a->OwnValues == 0, "no number is left after the mode");
  }
  Require(c.ValueSnapshot.empty(), "the snapshot is released with the mode");
  own_.clear();
  held_.clear();
}

}  // namespace orvane::fuzz
