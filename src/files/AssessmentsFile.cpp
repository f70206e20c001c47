// The expert assessments file: header line, assessment lines, the shared
// lookups of both readers, and the writer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "files/AssessmentLine.h"
#include "files/CaseFileRead.h"
#include "files/CaseWarnings.h"
#include "files/LineChecks.h"
#include "files/LineFields.h"
#include "files/NumberToken.h"
#include "files/RFiles.h"

namespace orvane {

namespace {

using lines::AppendRight;
using lines::TLineWarning;

constexpr std::size_t kHeaderFieldWidth = 4;

// The position just after the first "upper" marker, or after the first
// "lower" one when the line has no "upper"; npos when it has neither.
std::size_t FieldStart(std::string_view line, std::string_view upper, std::string_view lower) {
  std::size_t at = line.find(upper);
  if (at == std::string_view::npos) at = line.find(lower);
  if (at == std::string_view::npos) return at;
  return at + upper.size();
}

// A header field: a number with optional leading spaces and nothing else.
std::string_view HeaderField(std::string_view line, std::size_t start) {
  std::string_view field = start < line.size() ? line.substr(start, kHeaderFieldWidth) : "";
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  return field;
}

bool ParseHeaderCount(std::string_view field, int& count) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty() || field.front() == '-') return false;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), count);
  return ec == std::errc() && end == field.data() + field.size();
}

// Reads the level fields into q; the number of fields in error.
int ParseHeaderLevels(std::string_view line, std::size_t start, TQuantileSet& q) {
  int errors = 0;
  for (int k = 1; k <= q.Count; ++k) {
    const auto value = ParseNumberToken(HeaderField(line, start + kHeaderFieldWidth * (k - 1)));
    if (!value) ++errors;
    const float percent = value.value_or(0.0f);
    q.Levels[k] = static_cast<float>(static_cast<long double>(percent) / 100.0L);
    if (k >= 2 && q.Levels[k] < q.Levels[k - 1]) ++errors;
    // A level is a probability: outside 0..100 % the masses would turn
    // negative and every score computed from them meaningless.
    if (q.Levels[k] < 0.0f || q.Levels[k] > 1.0f) ++errors;
  }
  return errors;
}

// The quantile set of a header line into q; false (q then half-changed) when
// the line has no valid NQ field or a level field is bad.
bool ParseQuantileSet(std::string_view text, TQuantileSet& q) {
  const std::size_t nqStart = FieldStart(text, "NQ=", "nq=");
  const std::size_t quStart = FieldStart(text, "QU=", "qu=");
  if (nqStart == std::string_view::npos || quStart == std::string_view::npos) return false;
  int count = 0;
  if (!ParseHeaderCount(HeaderField(text, nqStart), count) || count < 1 || count > MaxQuantiles) {
    return false;
  }
  q.Count = static_cast<Int16>(count);
  if (ParseHeaderLevels(text, quStart, q) > 0) return false;
  UpdateMasses(q);
  return true;
}

// The first problem ParseQuantileSet finds in a header line, as a user can
// mend it: what is missing, or which field holds what.
std::string HeaderProblem(std::string_view text) {
  const std::size_t nqStart = FieldStart(text, "NQ=", "nq=");
  if (nqStart == std::string_view::npos) return "the header has no NQ= (the number of levels)";
  const std::size_t quStart = FieldStart(text, "QU=", "qu=");
  if (quStart == std::string_view::npos) return "the header has no QU= (the levels)";
  const auto raw = [&text](std::size_t start) {
    return "\"" + std::string(start < text.size() ? text.substr(start, kHeaderFieldWidth) : "") +
           "\"";
  };
  int count = 0;
  if (!ParseHeaderCount(HeaderField(text, nqStart), count))
    return "NQ= is followed by " + raw(nqStart) +
           ", not the number of levels right-aligned in 4 characters";
  if (count < 1 || count > MaxQuantiles)
    return "NQ= " + std::to_string(count) + " is not a number of levels from 1 to " +
           std::to_string(MaxQuantiles);
  float before = 0;
  for (int k = 1; k <= count; ++k) {
    const std::size_t start = quStart + kHeaderFieldWidth * static_cast<std::size_t>(k - 1);
    const std::string_view field = HeaderField(text, start);
    const auto value = ParseNumberToken(field);
    if (!value && field.empty())
      return "NQ= " + std::to_string(count) + " but QU= gives " + std::to_string(k - 1) +
             (k == 2 ? " level" : " levels");
    if (!value)
      return "level " + std::to_string(k) + " of QU= is " + raw(start) +
             ", not a percentage right-aligned in 4 characters";
    const std::string percent = std::string(field) + "%";
    if (*value < 0 || *value > 100)
      return "level " + std::to_string(k) + " of QU= is " + percent + ", not between 0% and 100%";
    if (k >= 2 && *value < before)
      return "level " + std::to_string(k) + " of QU= is " + percent + ", below level " +
             std::to_string(k - 1);
    before = *value;
  }
  return "the header cannot be read";
}

// What one read of an assessments file keeps for its warnings: the line that
// gave each expert and item its values, the line that first set each item's
// scale, and which items were already warned about.
struct TAssessmentsRead {
  explicit TAssessmentsRead(const std::string& path) : Warnings(path) {}

  TWarningCollector Warnings;
  int LineNo = 0;
  std::vector<std::vector<int>> FirstLine;  // [expert slot][item slot]
  std::vector<int> ScaleLine;               // [item slot]
  std::vector<bool> ScaleWarned;            // [item slot]: a scale warning was given

  int& FirstLineOf(int expertSlot, int itemSlot) {
    if (FirstLine.empty()) FirstLine.resize(MaxExperts + 1);
    std::vector<int>& lines = FirstLine[static_cast<std::size_t>(expertSlot)];
    if (lines.empty()) lines.assign(MaxItems + 1, 0);
    return lines[static_cast<std::size_t>(itemSlot)];
  }
};

// The item's scale word of this line against the one an earlier line gave it.
void CheckLineScale(TAssessmentsRead& rd, const TItemRec& item, int itemSlot,
                    const TAssessmentLine& fields) {
  const std::string_view token = fields.ScaleToken;
  const std::string_view scale = fields.Scale;
  const auto slot = static_cast<std::size_t>(itemSlot);
  if (rd.ScaleLine.empty()) {
    rd.ScaleLine.assign(MaxItems + 1, 0);
    rd.ScaleWarned.assign(MaxItems + 1, false);
  }
  if (rd.ScaleWarned[slot]) return;
  if (fields.UnknownScale) {
    rd.ScaleWarned[slot] = true;
    rd.Warnings.Add(TWarningKind::UnknownScale, rd.LineNo, "scale",
                    lines::Quoted(token) + " is neither UNI nor LOG; item `" + item.Id.str() +
                        "` is read as LOG");
  } else if (rd.ScaleLine[slot] > 0 && item.Scale != scale && !SameId(item.Scale.str(), scale)) {
    rd.ScaleWarned[slot] = true;
    rd.Warnings.Add(TWarningKind::ScaleDiffers, rd.LineNo, "scale",
                    "item `" + item.Id.str() + "` has the scale " + std::string(scale) +
                        " here and " + item.Scale.str() + " on line " +
                        std::to_string(rd.ScaleLine[slot]) + "; the last line read decides");
  }
  if (rd.ScaleLine[slot] == 0) rd.ScaleLine[slot] = rd.LineNo;
}

// A second line for an expert and item is ignored entirely: said, with the
// line that counts.
void WarnRepeatedLine(TAssessmentsRead& rd, const TCase& c, const TExpertRec& expert,
                      const TItemRec& item, const TAssessRec& a, int first,
                      const TAssessmentLine& fields) {
  const std::string pair = "expert `" + expert.Id.str() + "` and item `" + item.Id.str() + "`";
  if (first == 0) {
    rd.Warnings.Add(TWarningKind::RepeatedLine, rd.LineNo, "",
                    pair + " already have an assessment; this line is ignored");
    return;
  }
  bool same = true;
  for (int k = 1; k <= c.Quantiles.Count; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (std::memcmp(&fields.Values[kk], &a.Values[kk], sizeof(float)) != 0) same = false;
  }
  rd.Warnings.Add(
      TWarningKind::RepeatedLine, rd.LineNo, "",
      same ? "repeats line " + std::to_string(first) + " for " + pair + "; this line is ignored"
           : pair + " already have their values from line " + std::to_string(first) +
                 "; this line, with other values, is ignored (the first line wins)");
}

void Give(TAssessmentsRead& rd, const TLineWarning& w) {
  rd.Warnings.Add(w.Kind, rd.LineNo, w.Field, w.Text);
}

// One assessment line of a file whose quantile set is known; false when the
// line is bad. Lines as the writer writes them are read by their columns.
bool ReadAssessmentLine(TCase& c, TReadCursor& cur, TAssessmentsRead& rd, std::string_view line) {
  const int nq = c.Quantiles.Count;
  TAssessmentLine fields;
  if (!ReadWrittenAssessmentLine(line, nq, fields)) fields = ReadAssessmentLineFields(line, nq);
  if (fields.IdOverflow) Give(rd, *fields.IdOverflow);
  if (!fields.Complete) return false;

  const int itemSlot = FindOrAddItem(c, cur, fields.ItemId);
  TItemRec* item = itemSlot > 0 ? c.Items[itemSlot].get() : nullptr;
  if (item != nullptr) {
    CheckLineScale(rd, *item, itemSlot, fields);
    if (item->Scale != fields.Scale) item->Scale = fields.Scale;
  }
  const int expertSlot = FindOrAddExpert(c, cur, fields.ExpertId);
  TExpertRec* expert = expertSlot > 0 ? c.Experts[expertSlot].get() : nullptr;

  if (item != nullptr && expert != nullptr) {
    TAssessRec* a = expert->Assess[itemSlot].get();
    int& first = rd.FirstLineOf(expertSlot, itemSlot);
    // The first line for an expert and an item slot wins.
    if (a == nullptr || a->Item == nullptr) {
      if (a == nullptr) a = NewAssessmentAt(*expert, itemSlot);
      if (a == nullptr) return false;
      a->Item = item;
      first = rd.LineNo;
      for (const TLineWarning& w : fields.ValueWarnings) Give(rd, w);
      int given = 0;
      for (int k = 1; k <= nq; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        a->Values[kk] = fields.Values[kk];
        if (IsNotMarker(a->Values[kk])) ++given;
      }
      if (given > 0 && given < nq)
        rd.Warnings.Add(TWarningKind::PartialAssessment, rd.LineNo, "",
                        PartialAssessmentText(expert->Id.str(), item->Id.str(), given, nq));
      if (fields.TailOverflow) Give(rd, *fields.TailOverflow);
      if (!fields.ItemName.empty() && item->FullName.empty()) item->FullName = fields.ItemName;
      if (expert->FullName.empty() && !fields.ExpertName.empty())
        expert->FullName = fields.ExpertName;
      if (fields.Filtered) expert->Filtered = true;
    } else {
      WarnRepeatedLine(rd, c, *expert, *item, *a, first, fields);
    }
  }
  cur.ItemHint += 1;
  return true;
}

// Gives every expert an empty assessment of each item it has no line for.
// While reading, an expert's list is indexed by item slot; without this, a
// missing line would shift the expert's later assessments onto the wrong
// items once the list is closed up, since every list is read through the
// map built from expert 1. Each expert that lacked lines is named in a
// warning, with the items.
void FillMissingAssessments(TCase& c, TWarningCollector& warnings) {
  const int lastExpert = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  constexpr int kNamed = 5;
  for (int e = 1; e <= lastExpert; ++e) {
    TExpertRec* expert = c.Experts[e].get();
    if (expert == nullptr) continue;
    std::vector<std::string> lacking;
    int count = 0;
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
      if (expert->Assess[i]) continue;
      TAssessRec* a = NewAssessmentAt(*expert, i);
      if (a == nullptr) return;
      a->Item = c.Items[i].get();
      if (++count <= kNamed) lacking.push_back("`" + c.Items[i]->Id.str() + "`");
    }
    if (count == 0) continue;
    std::string items;
    for (const std::string& id : lacking) items += (items.empty() ? "" : ", ") + id;
    if (count > kNamed) items += " and " + std::to_string(count - kNamed) + " more";
    warnings.Add(
        TWarningKind::NoAssessment, 0, "",
        "expert `" + expert->Id.str() + "` has no line for " +
            (count == 1 ? "item " + items + "; its values are"
                        : std::to_string(count) + " items (" + items + "); their values are") +
            " missing");
  }
}

// Two equal levels in a header that was read: the bin between them can hold
// no realisation, and a realisation exactly there counts against the expert.
void WarnEqualLevels(const TCase& c, TAssessmentsRead& rd) {
  const TQuantileSet& q = c.Quantiles;
  // A level of 0 % or 100 % leaves the bin beyond it without mass, as two
  // equal levels leave the one between them.
  if (q.Count >= 1 && q.Levels[1] == 0.0f)
    rd.Warnings.Add(TWarningKind::EqualLevels, rd.LineNo, "quantile levels",
                    "level 1 is 0%: the bin below it has no mass");
  if (q.Count >= 1 && q.Levels[q.Count] == 1.0f)
    rd.Warnings.Add(TWarningKind::EqualLevels, rd.LineNo, "quantile levels",
                    "level " + std::to_string(q.Count) + " is 100%: the bin above it has no mass");
  for (int k = 2; k <= q.Count; ++k) {
    if (q.Levels[k] != q.Levels[k - 1]) continue;
    const std::string percent = CFormat("%g", static_cast<double>(q.Levels[k]) * 100.0);
    rd.Warnings.Add(TWarningKind::EqualLevels, rd.LineNo, "quantile levels",
                    "levels " + std::to_string(k - 1) + " and " + std::to_string(k) + " are both " +
                        percent + "%: the bin between them has no mass");
  }
}

// One line of the file: the first header line sets the quantile set, later
// ones are passed over; false for a line that cannot be read.
bool ReadHeaderOrAssessmentLine(TCase& c, TReadCursor& cur, TAssessmentsRead& rd,
                                std::string_view line) {
  if (line.front() == '*') {
    if (cur.HeaderSeen) return true;
    cur.HeaderSeen = true;
    if (!ParseHeaderLine(c, line)) return false;
    WarnEqualLevels(c, rd);
    return true;
  }
  // Without a quantile set the values of the line cannot be read.
  if (c.Quantiles.Count < 1) return false;
  return ReadAssessmentLine(c, cur, rd, line);
}

std::string UpperId(std::string_view id) {
  std::string up(id);
  for (char& ch : up) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return up;
}

// For each item slot, the slot of the first item with the same identifier.
std::vector<int> FirstSlotsOfIds(const TCase& c) {
  std::vector<int> first(MaxItems + 1, 0);
  std::unordered_map<std::string, int> seen;
  for (int i = 1; i <= MaxItems; ++i) {
    const TItemRec* item = c.Items[i].get();
    if (item == nullptr || item->Id.empty()) continue;
    first[i] = seen.try_emplace(UpperId(item->Id), i).first->second;
  }
  return first;
}

// For each item slot, the expert's first assessment of that item, the way
// FindAssessment finds it, for all items at once.
void MapAssessments(const TCase& c, const TExpertRec& expert,
                    const std::unordered_map<const TItemRec*, int>& slotOf,
                    std::vector<TAssessRec*>& byItem) {
  std::fill(byItem.begin(), byItem.end(), nullptr);
  for (int j = 1; j <= MaxAssessments; ++j) {
    TAssessRec* a = expert.Assess[j].get();
    if (a == nullptr || a->Item == nullptr) continue;
    int slot = 0;
    if (j <= MaxItems && c.Items[j].get() == a->Item) {
      slot = j;
    } else if (const auto it = slotOf.find(a->Item); it != slotOf.end()) {
      slot = it->second;
    }
    if (slot > 0 && byItem[slot] == nullptr) byItem[slot] = a;
  }
}

bool IsQuantileSetKnown(const TQuantileSet& q) { return q.Count >= 1 && q.Count <= MaxQuantiles; }

std::string RightTrimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

void AppendTail(std::string& line, TItemRec& item, const TExpertRec& expert, bool first) {
  if (!item.FullName.empty()) {
    AppendRight(line, item.FullName, ItemNameLen);
    line.push_back(' ');
    item.FullNameWritten = true;
  } else if (!expert.FullName.empty() || expert.Filtered) {
    line.append(ItemNameLen + 1, ' ');
  }
  // The mark must land in its own column, also for a filtered expert without
  // a full name, or it would be read back as the expert's name.
  if (first && !expert.FullName.empty()) {
    AppendRight(line, expert.FullName, ExpertNameLen);
  } else if (expert.Filtered) {
    line.append(ExpertNameLen, ' ');
  }
  if (expert.Filtered) line.append(" F");
}

template <class Sink>
void EmitAssessments(TCase& c, Sink& sink) {
  for (int i = 1; i <= MaxItems; ++i) {
    if (TItemRec* item = c.Items[i].get()) item->FullNameWritten = item->FullName.empty();
  }
  // A case with a quantile set but no header line, or with a header line that
  // was refused (a merged file with a bad header keeps the refused text), gets
  // the dialog's line: otherwise the saved file could not be read back.
  std::string header = c.HeaderLine;
  TQuantileSet parsed;
  if (!header.empty() && !ParseQuantileSet(header, parsed)) header.clear();
  if (header.empty() && IsQuantileSetKnown(c.Quantiles)) header = HeaderLineFor(c.Quantiles);
  sink.Write(RightTrimmed(header));
  sink.Write("\r\n");

  const std::vector<int> firstSlot = FirstSlotsOfIds(c);
  std::unordered_map<const TItemRec*, int> slotOf;
  for (int i = 1; i <= MaxItems; ++i) {
    if (c.Items[i]) slotOf.emplace(c.Items[i].get(), i);
  }
  std::vector<TAssessRec*> byItem(MaxItems + 1, nullptr);
  std::string line;
  const int lastSlot = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  const int nq = IsQuantileSetKnown(c.Quantiles) ? c.Quantiles.Count : 0;
  int n = 0;
  for (int e = 1; e <= lastSlot; ++e) {
    const TExpertRec* expert = c.Experts[e].get();
    if (expert == nullptr || expert->Id.empty()) continue;
    ++n;
    bool first = true;
    MapAssessments(c, *expert, slotOf, byItem);
    for (int i = 1; i <= MaxItems; ++i) {
      TItemRec* item = c.Items[i].get();
      if (item == nullptr || item->Id.empty() || byItem[i] == nullptr) continue;
      line.clear();
      line.push_back(' ');
      AppendRight(line, n, 4);
      line.push_back(' ');
      AppendRight(line, expert->Id, ExpertIdLen);
      line.push_back(' ');
      AppendRight(line, firstSlot[i], 4);
      line.push_back(' ');
      AppendRight(line, item->Id, ItemIdLen);
      line.push_back(' ');
      AppendRight(line, item->Scale, ScaleLen);
      line.push_back(' ');
      for (int k = 1; k <= nq; ++k) {
        // While Bayesian updates replace the quantiles in memory, the file
        // keeps the experts' own answers.
        AppendScientific14(line, OwnValue(c, *byItem[i], k));
        line.push_back(' ');
      }
      if (first || !item->FullNameWritten) AppendTail(line, *item, *expert, first);
      line.append("\r\n");
      sink.Write(line);
      first = false;
    }
  }
}

}  // namespace

void ResetReadCursor(const TCase& c, TReadCursor& cur) {
  cur = TReadCursor{};
  for (int i = 1; i <= MaxItems; ++i) {
    if (c.Items[i]) ++cur.KnownItems;
  }
  for (int e = 1; e <= MaxExperts; ++e) {
    if (c.Experts[e]) ++cur.KnownExperts;
  }
}

namespace {

// The slot (1 to maxSlots) of the record with this id: the hint first (the
// usual line order repeats it), then the known slots in order; when none
// matches, a new record after the known ones made by add(slot), unless the
// limit is reached (then overflow is marked). 0 when there is no slot; the
// hint follows the result.
template <class Slots, class Add>
int FindOrAdd(const Slots& slots, int maxSlots, int& hint, int& known, int limit, bool& overflow,
              std::string_view id, Add add) {
  int result = 0;
  // The same bytes are the usual match, and the cheapest to see.
  const auto matches = [id](const auto& record) {
    const std::string_view own = record->Id;
    return (own == id && !id.empty()) || SameId(own, id);
  };
  if (hint >= 1 && hint <= maxSlots && slots[hint] && matches(slots[hint])) {
    result = hint;
  } else {
    for (int i = 1; i <= known && i <= maxSlots; ++i) {
      if (slots[i] && matches(slots[i])) {
        result = i;
        break;
      }
    }
    if (result == 0) {
      if (known >= limit) {
        overflow = true;
      } else if (add(known + 1)) {
        result = ++known;
      }
    }
  }
  hint = result;
  return result;
}

}  // namespace

int FindOrAddItem(TCase& c, TReadCursor& cur, std::string_view id) {
  return FindOrAdd(c.Items, MaxItems, cur.ItemHint, cur.KnownItems, cur.ItemLimit,
                   cur.ItemsOverflow, id,
                   [&](int slot) { return NewItemAt(c, id, "", slot) != nullptr; });
}

int FindOrAddExpert(TCase& c, TReadCursor& cur, std::string_view id) {
  return FindOrAdd(c.Experts, MaxExperts, cur.ExpertHint, cur.KnownExperts, cur.ExpertLimit,
                   cur.ExpertsOverflow, id, [&](int slot) {
                     if (NewExpertAt(c, id, "", slot) == nullptr) return false;
                     // A counted case counts the new expert too.
                     if (c.ExpertCount > 0) c.ExpertCount += 1;
                     return true;
                   });
}

bool ParseHeaderLine(TCase& c, std::string_view text) {
  c.HeaderLine = std::string(text);
  // The set in memory changes only when the whole header is good, so a bad
  // header never leaves levels and masses that disagree. The stored copy is
  // parsed: `text` may be the case's own header line, replaced just now.
  TQuantileSet q = c.Quantiles;
  if (!ParseQuantileSet(c.HeaderLine, q)) return false;
  c.Quantiles = q;
  return true;
}

namespace {

// A level as the percentage of a header field: a whole number, or the
// shortest decimal that fits the 4 characters (12.5 for 0.125).
std::string PercentField(float level) {
  const long double percent = static_cast<long double>(level) * 100.0L;
  const long double whole = std::round(percent);
  if (std::fabs(percent - whole) < 1e-4L * std::max(1.0L, std::fabs(whole))) {
    return std::to_string(static_cast<long long>(whole));
  }
  char text[32];
  for (int decimals = 3; decimals >= 0; --decimals) {
    const auto r = std::to_chars(text, text + sizeof text, static_cast<double>(percent),
                                 std::chars_format::fixed, decimals);
    std::string s(text, r.ptr);
    if (decimals > 0) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    if (s.size() <= 4) return s;
  }
  return std::to_string(static_cast<long long>(whole));
}

}  // namespace

std::string HeaderLineFor(const TQuantileSet& q) {
  std::string line = "* TALEM ASCII OUTPUT FILE. NQ=  ";
  AppendRight(line, q.Count, 2);
  line.append("   QU=");
  for (int k = 1; k <= q.Count; ++k) AppendRight(line, PercentField(q.Levels[k]), 4);
  line.push_back(' ');
  return line;
}

std::string TooManyExpertsWarning(const std::string& path) {
  return path + " contains more experts than this version of the program can support (max " +
         std::to_string(MaxExperts) + ").\n\rThe extraneous experts are discarded.";
}

std::string TooManyItemsWarning(const std::string& path) {
  return path + " contains more items than this version of the program can support (max " +
         std::to_string(MaxItems) + ").\n\rThe extraneous items are discarded.";
}

TReadResult ReadAssessmentsFile(TCase& c, const std::string& path) {
  TReadResult result;
  TReadCursor cur;
  TAssessmentsRead rd(path);
  const auto readLine = [&c, &cur, &rd](std::string_view line, int lineNo) {
    rd.LineNo = lineNo;
    return ReadHeaderOrAssessmentLine(c, cur, rd, line);
  };
  const auto describe = [&c](std::string_view line) -> std::string {
    if (line.front() == '*') return HeaderProblem(line);
    if (c.Quantiles.Count < 1)
      return "no header line (\"* ... NQ= ... QU= ...\") comes before this line: without the "
             "quantile levels its values cannot be read";
    const TAssessmentLine fields = ReadAssessmentLineFields(line, c.Quantiles.Count);
    return fields.Missing != nullptr ? fields.Missing : "the line cannot be read";
  };
  if (!ReadCaseFileLines(c, path, cur, result, readLine, describe)) return result;
  if (cur.ExpertsOverflow)
    result.Warnings.push_back(
        {TWarningKind::TooManyExperts, path, 0, "", TooManyExpertsWarning(path)});
  if (cur.ItemsOverflow)
    result.Warnings.push_back({TWarningKind::TooManyItems, path, 0, "", TooManyItemsWarning(path)});
  // After a read that stopped at a bad line the later lines were never read:
  // the lists are filled all the same, but no expert is said to lack them.
  TWarningCollector unsaid("");
  FillMissingAssessments(c, result.ok() ? rd.Warnings : unsaid);
  rd.Warnings.MoveTo(result.Warnings);
  for (int e = 1; e <= MaxExperts; ++e) {
    if (c.Experts[e]) CompactAssessments(*c.Experts[e], 1);
  }
  return result;
}

std::string AssessmentsText(TCase& c) {
  StringSink sink;
  EmitAssessments(c, sink);
  return std::move(sink.text);
}

void WriteAssessmentsTo(TCase& c, SafeFileWriter& w) { EmitAssessments(c, w); }

TWriteResult WriteAssessmentsFile(TCase& c, const std::string& path, TReplace replace) {
  return ReplaceFile(
      path, [&c](SafeFileWriter& w) { EmitAssessments(c, w); }, replace);
}

TWriteResult WriteCaseFiles(TCase& c, const TCaseFileNames& files, TReplace replace,
                            TCaseFilesToWrite which) {
  // Both targets are checked (read-only, existing) before either is written.
  std::vector<std::unique_ptr<SafeFileWriter>> writers;
  if (which.Assessments)
    writers.push_back(std::make_unique<SafeFileWriter>(files.Assessments, replace));
  if (which.Realisations)
    writers.push_back(std::make_unique<SafeFileWriter>(files.Realisations, replace));
  for (auto& w : writers)
    if (!w->ok()) return w->result();
  if (which.Assessments) EmitAssessments(c, *writers.front());
  if (which.Realisations) WriteRealisationsTo(c, *writers.back());
  std::vector<SafeFileWriter*> all;
  for (auto& w : writers) all.push_back(w.get());
  return CommitTogether(all);
}

}  // namespace orvane
