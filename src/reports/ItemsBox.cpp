#include "reports/ItemsBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "engine/RunCalc.h"

namespace orvane {

namespace {

constexpr const char* kCrLf = "\r\n";

// Every record of a slot array in slot order, also while filtering has set
// some aside for a result window (each in the slot it came from): the
// exports hold the whole case, as the case files do.
template <class Slots, class Aside>
auto InSlotOrder(const Slots& slots, const Aside& aside) {
  std::vector<const typename Slots::value_type::element_type*> out;
  std::size_t compact = 1;
  for (std::size_t full = 1; full < aside.size() || compact < slots.size(); ++full) {
    if (full < aside.size() && aside[full]) {
      out.push_back(aside[full].get());
    } else if (compact < slots.size()) {
      if (slots[compact]) out.push_back(slots[compact].get());
      ++compact;
    }
  }
  return out;
}

std::vector<const TExpertRec*> ExpertsInSlotOrder(const TCase& c) {
  return InSlotOrder(c.Experts, c.ExpertsSetAside);
}

template <class Record>
const Record* ById(const std::vector<const Record*>& records, std::string_view id) {
  for (const Record* r : records)
    if (SameId(r->Id, id)) return r;
  return nullptr;
}

// The whole list is searched: a decision maker's list has no record where an
// item was excluded from its run, and the items after that gap are its too.
const TAssessRec* AssessmentByItem(const TExpertRec& expert, const TItemRec* item) {
  for (int k = 1; k <= MaxAssessments; ++k) {
    const TAssessRec* a = expert.Assess[k].get();
    if (a != nullptr && a->Item == item) return a;
  }
  return nullptr;
}

bool IsKeptCharacter(unsigned char ch) {
  return ch == 36 || (ch >= 48 && ch <= 57) || (ch >= 65 && ch <= 122) || ch == 126;
}

// The working scale of an item: logarithms for LOG, the values themselves
// otherwise. NaN for a value the scale cannot take.
long double OnWorkingScale(long double x, bool isLog) {
  if (!isLog) return x;
  return x > 0 ? std::log(x) : std::nanl("");
}

// Fills the points after `fromPoint` up to `toPoint` linearly from `fromValue`
// to `toValue`. A segment of no points adds none; the points 0 and 100 hold
// the range ends and are never written here.
void FillSegment(TPercentileValues& v, int fromPoint, long double fromValue, int toPoint,
                 long double toValue) {
  const int points = toPoint - fromPoint;
  if (points <= 0) return;
  const long double step = (toValue - fromValue) / points;
  for (int j = fromPoint + 1; j <= toPoint; ++j)
    if (j >= 1 && j <= 99) v[j] = fromValue + step * (j - fromPoint);
}

std::string HeaderRow(const std::vector<TExportPair>& pairs, TExportKind kind, int width,
                      bool expertRow) {
  std::string row(kind == TExportKind::Quantiles ? 3 : 5, ' ');
  const bool tabs = pairs.size() > 1;
  for (const TExportPair& p : pairs) {
    if (tabs) row += '\t';
    const std::string& id = expertRow ? p.Expert->Id.str() : p.Item->Id.str();
    row += PadLeft(FileSafe(id, false), static_cast<std::size_t>(width));
  }
  return row;
}

std::string ValueText(long double value, bool usable, const TNumFormat& format) {
  return usable ? FormatNumber(static_cast<double>(value), format) : std::string();
}

std::string CaseFolder(const TCase& c) {
  return std::filesystem::path(c.FileData.CaseFile).parent_path().string();
}

}  // namespace

TCheckList::TCheckList(std::vector<std::string> names)
    : Names(std::move(names)), Ticked(Names.size(), false) {}

void TCheckList::ToggleAll() {
  AllTicked = !AllTicked;
  std::fill(Ticked.begin(), Ticked.end(), AllTicked);
}

void TCheckList::Invert() { Ticked.flip(); }

TCheckList ExportItemList(const TCase& c) {
  std::vector<std::string> names;
  const std::vector<const TExpertRec*> experts = ExpertsInSlotOrder(c);
  if (const TExpertRec* first = experts.empty() ? nullptr : experts.front()) {
    for (int k = 1; k <= MaxAssessments; ++k) {
      const TAssessRec* a = first->Assess[k].get();
      if (a == nullptr) break;
      if (a->Item != nullptr) names.push_back(a->Item->Id);
    }
  }
  return TCheckList(std::move(names));
}

TCheckList ExportExpertList(const TCase& c) {
  std::vector<std::string> names;
  for (const TExpertRec* e : ExpertsInSlotOrder(c)) names.push_back(e->Id);
  return TCheckList(std::move(names));
}

TExportDialog::TExportDialog(const TCase& c, TExportKind kind)
    : Kind(kind), Items(ExportItemList(c)), Experts(ExportExpertList(c)) {}

void TExportDialog::SetToClipboard(bool on) {
  ToClipboard = on;
  if (on) SingleFile = true;
  SingleFileEnabled = !on;
}

TExportDestination TExportDialog::Destination() const {
  if (ToClipboard) return TExportDestination::Clipboard;
  if (Kind == TExportKind::Quantiles || SingleFile) return TExportDestination::SingleFile;
  return TExportDestination::PerPair;
}

std::vector<TExportPair> ExportPairs(const TCase& c, const TCheckList& experts,
                                     const TCheckList& items) {
  std::vector<TExportPair> pairs;
  const std::vector<const TExpertRec*> allExperts = ExpertsInSlotOrder(c);
  const std::vector<const TItemRec*> allItems = InSlotOrder(c.Items, c.ItemsSetAside);
  std::vector<const TItemRec*> ticked(items.Names.size(), nullptr);
  for (std::size_t i = 0; i < items.Names.size(); ++i)
    if (items.Ticked[i]) ticked[i] = ById(allItems, items.Names[i]);
  for (std::size_t e = 0; e < experts.Names.size(); ++e) {
    if (!experts.Ticked[e]) continue;
    const TExpertRec* expert = ById(allExperts, experts.Names[e]);
    if (expert == nullptr) continue;
    for (const TItemRec* item : ticked) {
      if (item == nullptr) continue;
      if (const TAssessRec* a = AssessmentByItem(*expert, item)) pairs.push_back({expert, item, a});
    }
  }
  return pairs;
}

int ExportIdWidth(const TCase& c) {
  std::size_t width = 0;
  for (const TExpertRec* expert : ExpertsInSlotOrder(c)) {
    width = std::max(width, expert->Id.size());
    for (int k = 1; k <= MaxAssessments; ++k) {
      const TAssessRec* a = expert->Assess[k].get();
      if (a != nullptr && a->Item != nullptr) width = std::max(width, a->Item->Id.size());
    }
  }
  return static_cast<int>(width);
}

std::string FileSafe(std::string_view text, bool forFileName) {
  std::string s(text);
  for (char& ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (!IsKeptCharacter(u) || (forFileName && u == '\\')) ch = '_';
  }
  return s;
}

std::string PairFileName(std::string_view expertId, std::string_view itemId) {
  return FileSafe(std::string(expertId) + "_" + std::string(itemId), true) + ".dis";
}

std::vector<std::string> PairFileNames(const std::vector<TExportPair>& pairs,
                                       std::vector<TPairRename>& renamed) {
  std::vector<std::string> usual;
  std::set<std::string> taken;
  for (const TExportPair& p : pairs) {
    usual.push_back(PairFileName(p.Expert->Id, p.Item->Id));
    taken.insert(usual.back());
  }
  std::map<std::string, std::size_t> owner;  // usual name -> first pair with it
  std::vector<std::string> names;
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    const auto [first, fresh] = owner.emplace(usual[n], n);
    if (fresh) {
      names.push_back(usual[n]);
      continue;
    }
    const std::string stem = usual[n].substr(0, usual[n].size() - 4);  // without ".dis"
    std::string name;
    for (int k = 2;; ++k) {
      name = stem + "~" + std::to_string(k) + ".dis";
      if (taken.insert(name).second) break;
    }
    const TExportPair& other = pairs[first->second];
    renamed.push_back({pairs[n].Expert->Id.str(), pairs[n].Item->Id.str(), other.Expert->Id.str(),
                       other.Item->Id.str(), usual[n], name});
    names.push_back(name);
  }
  return names;
}

std::string PairRenameMessage(const TPairRename& r) {
  return "Expert `" + r.ExpertId + "` and item `" + r.ItemId + "` share the file name " +
         r.UsualName + " with expert `" + r.OtherExpertId + "` and item `" + r.OtherItemId +
         "`: written to " + r.Name;
}

std::string QuantileRowLabel(float level) { return PercentText(level); }

std::string PercentileRowLabel(int point) {
  const double percent = point == 0 ? 0.25 : point == 100 ? 99.75 : point;
  return CFormat("%5.2f", percent);
}

std::string WithLeadingZero(std::string label) {
  if (!label.empty() && label[0] == ' ') label[0] = '0';
  return label;
}

bool PercentileValues(const TAssessRec& a, const TItemRec& item, const TQuantileSet& q,
                      TPercentileValues& v) {
  const int nq = q.Count;
  if (nq < 1) return false;
  const bool isLog = IsLogScale(item.Scale);
  std::array<long double, MaxQuantiles + 1> x{};
  std::array<int, MaxQuantiles + 1> p{};
  for (int k = 1; k <= nq; ++k) {
    if (!IsPresent(a.Values[k])) return false;
    x[k] = OnWorkingScale(a.Values[k], isLog);
    p[k] = WholePercent(q.Levels[k]);
  }
  const long double low = OnWorkingScale(item.IntrinsicLow, isLog);
  const long double high = OnWorkingScale(item.IntrinsicHigh, isLog);
  // The outer ends put L at 0.25 % and U at 99.75 % of the same straight lines.
  const long double first = x[1] - (x[1] - low) * (p[1] - 1) / (p[1] - 1 + 0.75L);
  const long double last = x[nq] + (high - x[nq]) * (99 - p[nq]) / (99 - p[nq] + 0.75L);
  v.fill(0);
  v[0] = low;
  v[1] = first;
  v[100] = high;
  FillSegment(v, 1, first, p[1], x[1]);
  for (int k = 1; k < nq; ++k) FillSegment(v, p[k], x[k], p[k + 1], x[k + 1]);
  FillSegment(v, p[nq], x[nq], 99, last);
  for (long double& value : v) {
    if (isLog) value = std::exp(value);
    if (!std::isfinite(value)) return false;
  }
  return true;
}

std::string ExportTableText(const TCase& c, TExportKind kind, const std::vector<TExportPair>& pairs,
                            const TNumFormat& format) {
  const int width = format.FieldWidth;
  std::string text = HeaderRow(pairs, kind, width, true) + kCrLf;
  text += HeaderRow(pairs, kind, width, false) + kCrLf;
  if (kind == TExportKind::Quantiles) {
    for (int k = 1; k <= c.Quantiles.Count; ++k) {
      std::string row = WithLeadingZero(QuantileRowLabel(c.Quantiles.Levels[k]));
      for (const TExportPair& p : pairs)
        row.append("\t").append(FormatNumber(p.Assess->Values[k], format));
      text += row + kCrLf;
    }
    return text;
  }
  std::vector<TPercentileValues> values(pairs.size());
  std::vector<bool> usable(pairs.size());
  for (std::size_t n = 0; n < pairs.size(); ++n)
    usable[n] = PercentileValues(*pairs[n].Assess, *pairs[n].Item, c.Quantiles, values[n]);
  for (int point = 0; point < PercentilePoints; ++point) {
    std::string row = WithLeadingZero(PercentileRowLabel(point));
    for (std::size_t n = 0; n < pairs.size(); ++n)
      row.append("\t").append(ValueText(values[n][point], usable[n], format));
    text += row + kCrLf;
  }
  return text;
}

std::string ExportCaption(std::string_view expertId, std::string_view itemId) {
  std::string caption = "Exporting " + std::string(expertId);
  if (caption.size() > 18) caption.resize(18);
  return caption + "/" + std::string(itemId);
}

std::string PairFileText(const TCase& c, const TExportPair& pair, const TNumFormat& format) {
  TPercentileValues values;
  const bool usable = PercentileValues(*pair.Assess, *pair.Item, c.Quantiles, values);
  std::string text;
  for (int point = 0; point < PercentilePoints; ++point)
    text += PercentileRowLabel(point) + "\t" + ValueText(values[point], usable, format) + kCrLf;
  return text;
}

bool ComputeMissingRanges(TCase& c) {
  bool missing = false;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
    missing = missing || (c.Items[i]->IntrinsicLow == 0 && c.Items[i]->IntrinsicHigh == 0);
  if (!missing) return true;
  const int code = CheckAll(c);
  if (code < 0 && code != -5) return false;
  BuildAssessMap(c);
  ComputeAllIntrinsicRanges(c, TEngine());
  return true;
}

TExportOutcome ExportItems(const TCase& c, TOutputChannel& out, IOutputPrompts& prompts,
                           TNumFormat& format, TExportKind kind, TExportDestination dest,
                           const TCheckList& experts, const TCheckList& items) {
  // Only the distributions can go to one file per pair.
  if (kind == TExportKind::Quantiles && dest == TExportDestination::PerPair)
    dest = TExportDestination::SingleFile;
  TExportOutcome outcome;
  if (dest == TExportDestination::Clipboard) {
    if (out.Clipboard != nullptr) out.Clipboard->SetText("");
  } else if (dest == TExportDestination::SingleFile &&
             !OpenOutputFile(out, prompts, c.FileData.CaseName, ".dis",
                             "Output files (*.dis)|*.dis", false)) {
    outcome.Status = TOutputOutcome::Cancelled;
    return outcome;
  }

  const std::vector<TExportPair> pairs = ExportPairs(c, experts, items);
  outcome.Columns = static_cast<int>(pairs.size());
  const Int16 savedWidth = format.FieldWidth;
  format.FieldWidth = static_cast<Int16>(ExportIdWidth(c));
  out.LineEnds = false;
  if (dest == TExportDestination::PerPair) {
    const std::filesystem::path folder = CaseFolder(c);
    const std::vector<std::string> names = PairFileNames(pairs, outcome.Renamed);
    for (std::size_t n = 0; n < pairs.size(); ++n) {
      const std::string path = (folder / names[n]).string();
      TOutputChannel file;
      if (file.OpenFile(path, true)) file.WriteFile(PairFileText(c, pairs[n], format));
      if (file.CloseFile() && file.ErrorText().empty()) {
        outcome.WrittenFiles.push_back(path);
      } else {
        outcome.FailedFiles.push_back(path);
        outcome.FailureMessages.push_back(file.ErrorText());
      }
    }
  } else {
    const bool toFile = dest == TExportDestination::SingleFile;
    OutputLine(out, ExportTableText(c, kind, pairs, format), toFile);
    if (toFile && !out.CloseFile()) {
      outcome.Status = TOutputOutcome::Failed;
      outcome.Error = out.ErrorText();
    }
  }
  format.FieldWidth = savedWidth;
  return outcome;
}

std::string ExportStatus(const TCase& c, const TExportOutcome& outcome, TExportKind kind,
                         TExportDestination dest, const std::string& filePath) {
  const std::string what =
      std::string(kind == TExportKind::Quantiles ? "Quantiles" : "Distributions") + " of " +
      std::to_string(outcome.Columns) + (outcome.Columns == 1 ? " pair" : " pairs");
  switch (dest) {
    case TExportDestination::Clipboard:
      return WrittenStatus(what, "");
    case TExportDestination::SingleFile:
      return WrittenStatus(what, filePath);
    case TExportDestination::PerPair:
      break;
  }
  return WrittenStatus(what, std::to_string(outcome.WrittenFiles.size()) + " files in " +
                                 (CaseFolder(c).empty() ? std::string(".") : CaseFolder(c)));
}

}  // namespace orvane
