#include "reports/ItemsBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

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

bool IsKeptCharacter(unsigned char ch) {
  // The range 65 to 122 also covers the signs between the capital and small letters, among them
  // the backslash and the underscore, which is why FileSafe treats the backslash separately.
  return ch == 36 || (ch >= 48 && ch <= 57) || (ch >= 65 && ch <= 122) || ch == 126;
}

// The working scale of an item: logarithms for LOG, the values themselves
// otherwise. NaN for a value the scale cannot take.
long double OnWorkingScale(long double x, bool isLog) {
  if (!isLog) return x;
  // The NaN is carried through the interpolation and makes the final finiteness test in
  // PercentileValues fail, so no separate error path is needed here.
  return x > 0 ? std::log(x) : std::nanl("");
}

// --- The piecewise linear distribution of an assessment --------------------------
// The points 0 and 100 hold the range ends and point 1 the first value; the
// segments then fill the points after their first point up to their last,
// linearly, in order (a later segment writes over an earlier one, a segment
// of no points writes none), and a point no segment writes holds zero.
// Segment 0 runs from the first value at point 1 to the first quantile, k
// from quantile k to quantile k + 1, and the last from the last quantile to
// the last value at point 99. Which segment gives a point depends on the
// quantile levels alone.
constexpr int kZeroValue = -1;
constexpr int kLowEnd = -2;
constexpr int kHighEnd = -3;
constexpr int kFirstValue = -4;

struct TPercentileLayout {
  int Count = 0;                                // quantiles
  std::array<int, MaxQuantiles + 1> Percent{};  // [1..Count]: the levels' whole percents
  std::array<int, PercentilePoints> Source{};   // what gives each point: a segment or the above
};

std::pair<int, int> SegmentPoints(const TPercentileLayout& s, int g) {
  if (g == 0) return {1, s.Percent[1]};
  if (g < s.Count) return {s.Percent[g], s.Percent[g + 1]};
  return {s.Percent[s.Count], 99};
}

TPercentileLayout PercentileLayoutOf(const TQuantileSet& q) {
  TPercentileLayout s;
  s.Count = q.Count;
  if (s.Count < 1) return s;
  for (int k = 1; k <= s.Count; ++k) s.Percent[k] = WholePercent(q.Levels[k]);
  s.Source.fill(kZeroValue);
  s.Source[0] = kLowEnd;
  s.Source[1] = kFirstValue;
  s.Source[100] = kHighEnd;
  for (int g = 0; g <= s.Count; ++g) {
    const auto [from, to] = SegmentPoints(s, g);
    for (int j = from + 1; j <= to; ++j)
      if (j >= 1 && j <= 99) s.Source[j] = g;
  }
  return s;
}

// The outer ends put L at 0.25 % and U at 99.75 % of the same straight lines.
long double FirstValue(long double x1, long double low, int p1) {
  return x1 - (x1 - low) * (p1 - 1) / (p1 - 1 + 0.75L);
}
long double LastValue(long double xn, long double high, int pn) {
  return xn + (high - xn) * (99 - pn) / (99 - pn + 0.75L);
}

// A point of a segment from its ends.
long double SegmentStep(long double from, int fromPoint, long double to, int toPoint) {
  const int points = toPoint - fromPoint;
  return (to - from) / points;
}
long double SegmentValue(long double from, int fromPoint, long double step, int j) {
  return from + step * (j - fromPoint);
}

// The values on the working scale that an assessment's points are made of.
struct TPercentileEnds {
  bool IsLog = false;
  long double Low = 0, High = 0, First = 0, Last = 0;
  std::array<long double, MaxQuantiles + 1> X{};  // [1..Count]: the quantiles
};

// False when a quantile is missing.
bool PercentileEndsOf(const TAssessRec& a, const TItemRec& item, const TPercentileLayout& s,
                      TPercentileEnds& e) {
  e.IsLog = IsLogScale(item.Scale);
  for (int k = 1; k <= s.Count; ++k) {
    if (!IsPresent(a.Values[k])) return false;
    e.X[k] = OnWorkingScale(a.Values[k], e.IsLog);
  }
  e.Low = OnWorkingScale(item.IntrinsicLow, e.IsLog);
  e.High = OnWorkingScale(item.IntrinsicHigh, e.IsLog);
  e.First = FirstValue(e.X[1], e.Low, s.Percent[1]);
  e.Last = LastValue(e.X[s.Count], e.High, s.Percent[s.Count]);
  return true;
}

long double WorkingValueAt(const TPercentileLayout& s, const TPercentileEnds& e, int j) {
  switch (const int g = s.Source[j]) {
    case kZeroValue:
      return 0;
    case kLowEnd:
      return e.Low;
    case kHighEnd:
      return e.High;
    case kFirstValue:
      return e.First;
    default: {
      const auto [fromPoint, toPoint] = SegmentPoints(s, g);
      const long double from = g == 0 ? e.First : e.X[g];
      const long double to = g < s.Count ? e.X[g + 1] : e.Last;
      return SegmentValue(from, fromPoint, SegmentStep(from, fromPoint, to, toPoint), j);
    }
  }
}

// Every point of the ends is finite, and so (for a LOG item) is its
// exponential: each point lies between two of the ends. Then the values can
// be given without computing them all first.
bool EndsGiveFiniteValues(const TPercentileEnds& e, int count) {
  // Far below the largest exponent of a long double (about 11356).
  constexpr long double kSafeExponent = 11000;
  const auto safe = [&e](long double x) {
    return std::isfinite(x) && (!e.IsLog || x < kSafeExponent);
  };
  if (!safe(e.Low) || !safe(e.High) || !safe(e.First) || !safe(e.Last)) return false;
  for (int k = 1; k <= count; ++k)
    if (!safe(e.X[k])) return false;
  return true;
}

// Text written in pieces of about a megabyte, so that a table of a million
// columns is never held whole.
template <class Sink>
class TPieceWriter {
 public:
  explicit TPieceWriter(Sink& sink) : sink_(sink) {}
  ~TPieceWriter() { Flush(); }
  TPieceWriter(const TPieceWriter&) = delete;
  TPieceWriter& operator=(const TPieceWriter&) = delete;

  void Add(std::string_view text) {
    piece_.append(text);
    FlushWhenFull();
  }
  void Add(char ch) { piece_.push_back(ch); }
  // The piece itself, for appending to it in place.
  std::string& Text() { return piece_; }
  void FlushWhenFull() {
    if (piece_.size() >= kPieceSize) Flush();
  }
  void Flush() {
    if (piece_.empty()) return;
    sink_.Write(piece_);
    piece_.clear();
  }

 private:
  static constexpr std::size_t kPieceSize = 1 << 20;
  Sink& sink_;
  std::string piece_;
};

template <class Sink>
void HeaderRow(TPieceWriter<Sink>& out, const std::vector<TExportPair>& pairs, TExportKind kind,
               int width, bool expertRow) {
  out.Add(std::string(kind == TExportKind::Quantiles ? 3 : 5, ' '));
  const bool tabs = pairs.size() > 1;
  for (const TExportPair& p : pairs) {
    if (tabs) out.Add('\t');
    const std::string& id = expertRow ? p.Expert->Id.str() : p.Item->Id.str();
    out.Add(PadLeft(FileSafe(id, false), static_cast<std::size_t>(width)));
  }
  out.Add(kCrLf);
}

std::string ValueText(long double value, bool usable, const TNumFormat& format) {
  // An unusable column gets empty cells, so the columns to its right keep their place.
  return usable ? FormatNumber(static_cast<double>(value), format) : std::string();
}

std::string CaseFolder(const TCase& c) {
  // A case file name without a directory gives an empty folder, and the pair files then go to the
  // current directory.
  return std::filesystem::path(c.FileData.CaseFile).parent_path().string();
}

}  // namespace

// Members are initialised in the order of their declaration, so Names must stay declared before
// Ticked, which takes its size from it. The parameter has been moved from by then.
TCheckList::TCheckList(std::vector<std::string> names)
    : Names(std::move(names)), Ticked(Names.size(), false) {}

void TCheckList::ToggleAll() {
  // The flag decides, not the ticks: after single entries were ticked by hand, the first call
  // still ticks all of them.
  AllTicked = !AllTicked;
  std::fill(Ticked.begin(), Ticked.end(), AllTicked);
}

// AllTicked is left alone, so the next ToggleAll follows the last toggle and not what the
// inversion shows.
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

// Switching the clipboard off again enables the single file box but leaves it ticked; an earlier
// unticked state is not brought back.
void TExportDialog::SetToClipboard(bool on) {
  ToClipboard = on;
  if (on) SingleFile = true;
  SingleFileEnabled = !on;
}

TExportDestination TExportDialog::Destination() const {
  // The clipboard takes precedence over the file boxes, and quantiles never reach the per-pair
  // destination.
  if (ToClipboard) return TExportDestination::Clipboard;
  if (Kind == TExportKind::Quantiles || SingleFile) return TExportDestination::SingleFile;
  return TExportDestination::PerPair;
}

std::vector<TExportPair> ExportPairs(const TCase& c, const TCheckList& experts,
                                     const TCheckList& items) {
  // Entries match the first record with their id (in any letter case).
  // The records set aside for a result window count too (see InSlotOrder);
  // an item's "slot" here is its place in that order, from 1.
  std::unordered_map<std::string, const TExpertRec*> expertById;
  for (const TExpertRec* x : ExpertsInSlotOrder(c))
    if (!x->Id.empty()) expertById.try_emplace(AsciiUpper(x->Id), x);
  const std::vector<const TItemRec*> allItems = InSlotOrder(c.Items, c.ItemsSetAside);
  std::unordered_map<std::string, int> itemSlotById;
  std::unordered_map<const TItemRec*, int> slotOfItem;
  for (std::size_t n = 0; n < allItems.size(); ++n) {
    const int i = static_cast<int>(n) + 1;
    slotOfItem.emplace(allItems[n], i);
    if (!allItems[n]->Id.empty()) itemSlotById.try_emplace(AsciiUpper(allItems[n]->Id), i);
  }
  std::vector<int> tickedSlots;
  for (std::size_t i = 0; i < items.Names.size(); ++i) {
    if (!items.Ticked[i]) continue;
    const auto it = itemSlotById.find(AsciiUpper(items.Names[i]));
    if (it != itemSlotById.end()) tickedSlots.push_back(it->second);
  }
  std::size_t tickedExperts = 0;
  for (std::size_t e = 0; e < experts.Names.size(); ++e) tickedExperts += experts.Ticked[e];
  std::vector<TExportPair> pairs;
  pairs.reserve(tickedExperts * tickedSlots.size());
  std::vector<const TAssessRec*> bySlot(allItems.size() + 1);
  for (std::size_t e = 0; e < experts.Names.size(); ++e) {
    if (!experts.Ticked[e]) continue;
    const auto found = expertById.find(AsciiUpper(experts.Names[e]));
    if (found == expertById.end()) continue;
    const TExpertRec& expert = *found->second;
    // The expert's first assessment of each item. The whole list is read: a
    // decision maker's has no record where an item was excluded from its
    // run, and the items after that gap are its too.
    std::fill(bySlot.begin(), bySlot.end(), nullptr);
    for (int k = 1; k <= MaxAssessments; ++k) {
      const TAssessRec* a = expert.Assess[k].get();
      if (a == nullptr || a->Item == nullptr) continue;
      int slot = 0;
      if (k <= static_cast<int>(allItems.size()) &&
          allItems[static_cast<std::size_t>(k) - 1] == a->Item) {
        slot = k;
      } else if (const auto it = slotOfItem.find(a->Item); it != slotOfItem.end()) {
        slot = it->second;
      }
      if (slot > 0 && bySlot[slot] == nullptr) bySlot[slot] = a;
    }
    for (const int slot : tickedSlots)
      if (const TAssessRec* a = bySlot[slot])
        pairs.push_back({&expert, allItems[static_cast<std::size_t>(slot) - 1], a});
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
  // Bytes are replaced one for one, so the length, and with it the column width, is kept. A
  // character of two bytes in UTF-8 becomes two underscores.
  for (char& ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (!IsKeptCharacter(u) || (forFileName && u == '\\')) ch = '_';
  }
  return s;
}

std::string PairFileName(std::string_view expertId, std::string_view itemId) {
  // The extension is added after the cleaning, which would turn its dot into an underscore.
  return FileSafe(std::string(expertId) + "_" + std::string(itemId), true) + ".dis";
}

std::vector<std::string> PairFileNames(const std::vector<TExportPair>& pairs,
                                       std::vector<TPairRename>& renamed) {
  std::vector<std::string> usual;
  std::set<std::string> taken;
  // All usual names are reserved before any substitute is chosen. Otherwise a substitute such as
  // "A_B_C~2.dis" could take the usual name of a later pair, as "~" is allowed in ids.
  for (const TExportPair& p : pairs) {
    usual.push_back(PairFileName(p.Expert->Id, p.Item->Id));
    taken.insert(usual.back());
  }
  std::map<std::string, std::size_t> owner;  // usual name -> first pair with it
  std::vector<std::string> names;
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    // When the name is already there, emplace changes nothing and returns the entry of the first
    // pair that had it, which the rename record then names.
    const auto [first, fresh] = owner.emplace(usual[n], n);
    if (fresh) {
      names.push_back(usual[n]);
      continue;
    }
    const std::string stem = usual[n].substr(0, usual[n].size() - 4);  // without ".dis"
    std::string name;
    for (int k = 2;; ++k) {
      name = stem + "~" + std::to_string(k) + ".dis";
      // A successful insert also reserves the substitute, so a third pair with the same usual name
      // goes on to "~3".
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
  // The outer points stand for the range ends at 0.25 and 99.75 percent, not for 0 and 100; the
  // others are their own percentage.
  const double percent = point == 0 ? 0.25 : point == 100 ? 99.75 : point;
  return CFormat("%5.2f", percent);
}

std::string WithLeadingZero(std::string label) {
  // Just one blank is replaced: " 5%" becomes "05%" and " 0.25" becomes "00.25", while "50%"
  // stays.
  if (!label.empty() && label[0] == ' ') label[0] = '0';
  return label;
}

bool PercentileValues(const TAssessRec& a, const TItemRec& item, const TQuantileSet& q,
                      TPercentileValues& v) {
  const TPercentileLayout layout = PercentileLayoutOf(q);
  if (layout.Count < 1) return false;
  TPercentileEnds e;
  if (!PercentileEndsOf(a, item, layout, e)) return false;
  for (int j = 0; j < PercentilePoints; ++j) v[j] = WorkingValueAt(layout, e, j);
  for (long double& value : v) {
    if (e.IsLog) value = std::exp(value);
    if (!std::isfinite(value)) return false;
  }
  return true;
}

namespace {

struct TItemEnds {
  bool IsLog = false;
  long double Low = 0, High = 0;
};

// What the rows of the distributions need of the pairs, column by column:
// the assessment, its item's ends, whether its values can be given at all,
// and the first value and step of the segment the current row lies on.
// Held as separate arrays, so that a million columns take no more than they
// need.
struct TDistributionColumns {
  std::vector<const TAssessRec*> Assess;
  std::vector<int> Item;  // into ItemEnds
  std::vector<char> Usable;
  std::vector<long double> From, Step;
  std::vector<TItemEnds> ItemEnds;
};

TDistributionColumns DistributionColumns(const TCase& c, const TPercentileLayout& layout,
                                         const std::vector<TExportPair>& pairs) {
  TDistributionColumns cols;
  cols.Assess.resize(pairs.size());
  cols.Item.resize(pairs.size());
  cols.Usable.assign(pairs.size(), 0);
  std::unordered_map<const TItemRec*, int> itemIndex;
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    const TItemRec& item = *pairs[n].Item;
    const auto [it, fresh] = itemIndex.try_emplace(&item, static_cast<int>(cols.ItemEnds.size()));
    if (fresh) {
      const bool isLog = IsLogScale(item.Scale);
      cols.ItemEnds.push_back({isLog, OnWorkingScale(item.IntrinsicLow, isLog),
                               OnWorkingScale(item.IntrinsicHigh, isLog)});
    }
    cols.Assess[n] = pairs[n].Assess;
    cols.Item[n] = it->second;
    TPercentileEnds e;
    if (layout.Count < 1 || !PercentileEndsOf(*pairs[n].Assess, item, layout, e)) continue;
    if (EndsGiveFiniteValues(e, layout.Count)) {
      cols.Usable[n] = 1;
    } else {
      TPercentileValues v;
      cols.Usable[n] = PercentileValues(*pairs[n].Assess, item, c.Quantiles, v) ? 1 : 0;
    }
  }
  return cols;
}

// The distributions row by row: every pair's value at one point, from the
// ends of the segment the point lies on, computed as PercentileValues
// computes it; only the values of one row exist at a time.
template <class Sink>
void DistributionRows(TPieceWriter<Sink>& out, const TPercentileLayout& layout,
                      TDistributionColumns& cols, const TNumFormat& format) {
  const std::size_t count = cols.Assess.size();
  cols.From.assign(count, 0);
  cols.Step.assign(count, 0);
  const auto quantile = [&cols](std::size_t n, bool isLog, int k) {
    return OnWorkingScale(cols.Assess[n]->Values[k], isLog);
  };
  const int nq = layout.Count;
  int segment = -1;  // the segment whose first values and steps From and Step hold
  for (int point = 0; point < PercentilePoints; ++point) {
    out.Add(WithLeadingZero(PercentileRowLabel(point)));
    const int source = layout.Source[point];
    const auto [fromPoint, toPoint] =
        source >= 0 ? SegmentPoints(layout, source) : std::pair<int, int>{0, 0};
    const bool newSegment = source >= 0 && source != segment;
    if (source >= 0) segment = source;
    std::string& text = out.Text();
    for (std::size_t n = 0; n < count; ++n) {
      text.push_back('\t');
      if (!cols.Usable[n]) continue;
      const TItemEnds& ends = cols.ItemEnds[static_cast<std::size_t>(cols.Item[n])];
      long double value = 0;
      if (source == kLowEnd) {
        value = ends.Low;
      } else if (source == kHighEnd) {
        value = ends.High;
      } else if (source == kFirstValue) {
        value = FirstValue(quantile(n, ends.IsLog, 1), ends.Low, layout.Percent[1]);
      } else if (source >= 0) {
        if (newSegment) {
          const long double from =
              source == 0 ? FirstValue(quantile(n, ends.IsLog, 1), ends.Low, layout.Percent[1])
                          : quantile(n, ends.IsLog, source);
          const long double to =
              source < nq ? quantile(n, ends.IsLog, source + 1)
                          : LastValue(quantile(n, ends.IsLog, nq), ends.High, layout.Percent[nq]);
          cols.From[n] = from;
          cols.Step[n] = SegmentStep(from, fromPoint, to, toPoint);
        }
        value = SegmentValue(cols.From[n], fromPoint, cols.Step[n], point);
      }
      if (ends.IsLog) value = std::exp(value);
      AppendNumber(text, static_cast<double>(value), format);
      out.FlushWhenFull();
    }
    out.Add(kCrLf);
  }
}

// The table of the pairs, which it takes so as to let them go once the
// header rows and the columns are made.
template <class Sink>
void EmitExportTable(const TCase& c, TExportKind kind, std::vector<TExportPair> pairs,
                     const TNumFormat& format, Sink& sink) {
  TPieceWriter<Sink> out(sink);
  const int width = format.FieldWidth;
  HeaderRow(out, pairs, kind, width, true);
  HeaderRow(out, pairs, kind, width, false);
  if (kind == TExportKind::Quantiles) {
    for (int k = 1; k <= c.Quantiles.Count; ++k) {
      out.Add(WithLeadingZero(QuantileRowLabel(c.Quantiles.Levels[k])));
      for (const TExportPair& p : pairs) {
        out.Add('\t');
        out.Add(FormatNumber(p.Assess->Values[k], format));
      }
      out.Add(kCrLf);
    }
    return;
  }
  const TPercentileLayout layout = PercentileLayoutOf(c.Quantiles);
  TDistributionColumns cols = DistributionColumns(c, layout, pairs);
  std::vector<TExportPair>().swap(pairs);
  DistributionRows(out, layout, cols, format);
}

struct TTextSink {
  std::string text;
  void Write(std::string_view bytes) { text.append(bytes); }
};

// The output channel's file as a sink.
struct TChannelSink {
  TOutputChannel& out;
  void Write(std::string_view bytes) { out.WriteFile(bytes); }
};

}  // namespace

std::string ExportTableText(const TCase& c, TExportKind kind, const std::vector<TExportPair>& pairs,
                            const TNumFormat& format) {
  TTextSink sink;
  EmitExportTable(c, kind, pairs, format, sink);
  return std::move(sink.text);
}

std::string ExportCaption(std::string_view expertId, std::string_view itemId) {
  std::string caption = "Exporting " + std::string(expertId);
  // The cut comes before the item id is added. "Exporting " takes 10 characters, which leaves 8
  // for the expert: "Expert_12" shows as "Expert_1".
  if (caption.size() > 18) caption.resize(18);
  return caption + "/" + std::string(itemId);
}

// An unusable assessment still gives all 101 labelled lines, with nothing after the tab.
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
  // One item with the range [0, 0] is enough to have the ranges of all items computed again.
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
    missing = missing || (c.Items[i]->IntrinsicLow == 0 && c.Items[i]->IntrinsicHigh == 0);
  if (!missing) return true;
  const int code = CheckAll(c);
  // The code -5 does not stop the computation; other negative codes do, and the case's ranges then
  // stay as they were.
  if (code < 0 && code != -5) return false;
  BuildAssessMap(c);
  ComputeAllIntrinsicRanges(c, TEngine());
  return true;
}

std::string PerPairInterruptNote(const std::vector<std::string>& written, std::size_t total) {
  const std::size_t n = written.size();
  std::string note = "Interrupted: the export wrote " + std::to_string(n) + " of " +
                     std::to_string(total) + (total == 1 ? " file" : " files");
  if (n == 1) note += ", " + written.front();
  if (n > 1) note += ", " + written.front() + " to " + written.back() + " in the order given";
  return note + "; the others were not written\n";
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

  std::vector<TExportPair> pairs = ExportPairs(c, experts, items);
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
        // An interrupt from here on ends the export after these files.
        SetInterruptNote(PerPairInterruptNote(outcome.WrittenFiles, pairs.size()));
      } else {
        outcome.FailedFiles.push_back(path);
        outcome.FailureMessages.push_back(file.ErrorText());
      }
    }
    ClearInterruptNote();
  } else {
    const bool toFile = dest == TExportDestination::SingleFile;
    if (toFile) {
      // Row by row into the file: the table of every pair of a large case
      // is larger than the case.
      TChannelSink sink{out};
      EmitExportTable(c, kind, std::move(pairs), format, sink);
    } else {
      OutputLine(out, ExportTableText(c, kind, pairs, format), false);
    }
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
