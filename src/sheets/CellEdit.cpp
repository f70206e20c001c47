#include "sheets/CellEdit.h"

#include <algorithm>

#include "case/Utils.h"
#include "files/NumberToken.h"

namespace orvane {

namespace {

bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= ' '; }

char LowerAscii(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualLowerCased(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

template <typename Slots>
bool IdTaken(const Slots& slots, std::string_view text, int slot) {
  for (int i = 1; i <= 1000; ++i) {
    if (i != slot && slots[i] && EqualLowerCased(slots[i]->Id.str(), text)) return true;
  }
  return false;
}

// The case files cannot hold a NUL byte (a reader takes such a line for part
// of a binary file), so a text with one is refused like any other bad text.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

void Mark(TCase& c, int file) {
  if (file == FileAssessments || file == FileRealisations) c.FileData.Files[file].Modified = true;
}

// Stores the trimmed text as the id, shortened from the end until no other
// record holds it; the old id stays when every shortening collides. Typing the
// current id in another letter case changes nothing.
template <typename Record, typename Taken>
bool CommitId(TCase& c, Record& record, std::string_view text, Taken taken, int markFile) {
  if (HasNul(text)) return false;
  std::string_view t = TrimCellText(text);
  if (SameId(t, record.Id.str())) return false;
  for (; !t.empty(); t.remove_suffix(1)) {
    if (!taken(t)) {
      Mark(c, markFile);
      record.Id = t;
      record.Id = TrimCellText(record.Id.str());  // the cut may end in a blank
      return true;
    }
  }
  return false;
}

template <std::size_t N>
bool CommitFullName(TCase& c, ShortString<N>& field, std::string_view text, int markFile) {
  if (HasNul(text)) return false;
  const std::string_view t = TrimCellText(text);
  const bool changed = !SameId(t, field.str());
  if (changed) Mark(c, markFile);
  field = t;                          // a change of letter case alone is stored without the mark
  field = TrimCellText(field.str());  // the cut may end in a blank
  return changed;
}

// The number rule of realisations and quantiles: a cleared cell stores
// MissingThreshold, a number is stored and marks a change, other text is
// ignored.
bool CommitValue(TCase& c, float& field, std::string_view text, int markFile) {
  const TCellNumber n = ParseCellNumber(text);
  if (n.Kind == TNumberText::Invalid) return false;
  const float value = n.Kind == TNumberText::Empty ? MissingThreshold : n.Value;
  const bool changed = n.Kind == TNumberText::Empty || value != field;
  if (changed) Mark(c, markFile);
  field = value;
  return changed;
}

}  // namespace

std::string_view TrimCellText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

TCellNumber ParseCellNumber(std::string_view text) {
  const std::string_view t = TrimCellText(text);
  if (t.empty()) return {TNumberText::Empty, 0};
  const auto value = ParseNumberToken(t);
  if (!value) return {TNumberText::Invalid, 0};
  return {TNumberText::Value, *value};
}

std::string RefusedNumberHint(std::string_view text) {
  if (ParseCellNumber(text).Kind != TNumberText::Invalid) return {};
  return text.find(',') != std::string_view::npos ? DecimalSeparatorHint : "";
}

bool ItemIdTaken(const TCase& c, std::string_view text, int slot) {
  return IdTaken(c.Items, text, slot);
}

bool ExpertIdTaken(const TCase& c, std::string_view text, int slot) {
  return IdTaken(c.Experts, text, slot);
}

bool CommitItemId(TCase& c, int slot, std::string_view text, int markFile) {
  if (slot < 1 || slot > MaxItems || !c.Items[slot]) return false;
  return CommitId(
      c, *c.Items[slot], text, [&](std::string_view t) { return ItemIdTaken(c, t, slot); },
      markFile);
}

bool CommitItemScale(TCase& c, TItemRec& item, std::string_view text) {
  // An empty scale is refused like any other word that is not a scale: the
  // assessments file would hold blanks there, and reading it back would take
  // the first value for the scale and shift every value of the item.
  const bool log = SameId(text, ScaleWords[ScaleLog]);
  if (!log && !SameId(text, ScaleWords[ScaleUni])) return false;
  const bool changed = !SameId(TrimCellText(text), item.Scale.str());
  if (changed) {
    Mark(c, FileAssessments);
    Mark(c, FileRealisations);
  }
  // Stored as the word itself: "log" typed is LOG, as the files spell it.
  item.Scale = ScaleWords[log ? ScaleLog : ScaleUni];
  return changed;
}

bool CommitRealization(TCase& c, TItemRec& item, std::string_view text, int markFile) {
  const TCellNumber n = ParseCellNumber(text);
  if (n.Kind == TNumberText::Value) item.HasRealization = true;  // a cleared cell keeps the flag
  return CommitValue(c, item.Realization, text, markFile);
}

bool CommitItemFullName(TCase& c, TItemRec& item, std::string_view text, int markFile) {
  return CommitFullName(c, item.FullName, text, markFile);
}

bool CommitQuantile(TCase& c, TAssessRec& a, int j, std::string_view text, int markFile) {
  if (j < 1 || j > MaxQuantiles) return false;
  return CommitValue(c, a.Values[j], text, markFile);
}

void CommitLowerBound(TItemRec& item, std::string_view text) {
  const TCellNumber n = ParseCellNumber(text);
  if (n.Kind == TNumberText::Value) item.IntrinsicLow = std::min(n.Value, item.RangeMin);
}

void CommitUpperBound(TItemRec& item, std::string_view text) {
  const TCellNumber n = ParseCellNumber(text);
  if (n.Kind == TNumberText::Value) item.IntrinsicHigh = std::max(n.Value, item.RangeMax);
}

bool CommitExpertId(TCase& c, int slot, std::string_view text) {
  if (slot < 1 || slot > MaxExperts || !c.Experts[slot]) return false;
  return CommitId(
      c, *c.Experts[slot], text, [&](std::string_view t) { return ExpertIdTaken(c, t, slot); },
      FileAssessments);
}

void CommitUserWeight(TExpertRec& expert, std::string_view text) {
  const TCellNumber n = ParseCellNumber(text);
  if (n.Kind == TNumberText::Value) expert.UserWeight = n.Value;
  if (n.Kind == TNumberText::Empty) expert.UserWeight = MissingThreshold;
}

bool CommitExpertFullName(TCase& c, TExpertRec& expert, std::string_view text) {
  return CommitFullName(c, expert.FullName, text, FileAssessments);
}

}  // namespace orvane
