#include "files/AssessmentLine.h"

#include "case/Utils.h"
#include "files/LineFields.h"
#include "files/NumberToken.h"

namespace orvane {

namespace {

using lines::NextToken;
using lines::TLineWarning;
using lines::TrimmedField;

// The columns of the writer's layout: " nnnn expertid nnnn         itemid UNI "
// and then each value in 14 characters and a blank.
constexpr std::size_t kExpertIdAt = 6;
constexpr std::size_t kItemNumberAt = 15;
constexpr std::size_t kItemIdAt = 20;
constexpr std::size_t kScaleAt = 35;
constexpr std::size_t kValuesAt = 39;
constexpr std::size_t kValueWidth = 14;

// A fixed field of the line whose last word runs on past it: the id or name
// is cut there and the rest of the line shifts into the wrong fields.
std::optional<TLineWarning> FieldOverflow(std::string_view line, std::size_t pos, std::size_t width,
                                          const char* field, const char* columns) {
  if (!lines::RunsPastField(line, pos, width)) return std::nullopt;
  return TLineWarning{TWarningKind::FieldOverflow, field,
                      lines::Quoted(lines::TokenAcross(line, pos, width)) + " runs past the " +
                          std::to_string(width) + " columns of the field (" + columns +
                          "); the line is read as if it ended there and the rest shifts into "
                          "the next fields"};
}

// The values of a line from pos, with a warning for each one read as missing
// although the line has something there, and one when the line ends before
// its last value.
void ReadValues(std::string_view line, std::size_t& pos, int nq, TAssessmentLine& out) {
  bool ended = false;
  for (int k = 1; k <= nq; ++k) {
    const std::string_view token = NextToken(line, pos);
    const std::string field = "value " + std::to_string(k);
    bool isNumber = false;
    std::optional<TLineWarning> warning;
    out.Values[static_cast<std::size_t>(k)] = lines::ReadValue(token, isNumber, warning, field);
    if (warning) out.ValueWarnings.push_back(std::move(*warning));
    if (token.empty() && !ended) {
      ended = true;
      out.ValueWarnings.push_back({TWarningKind::ValuesMissing, field,
                                   "the line ends before value " + std::to_string(k) + " of " +
                                       std::to_string(nq) +
                                       "; the values from there on are read as missing"});
    }
    pos += 1;
  }
}

// The item's and the expert's names and the filter mark, from pos.
void ReadTail(std::string_view line, std::size_t pos, bool overflow, TAssessmentLine& out) {
  if (!overflow) {
    out.TailOverflow = FieldOverflow(line, pos, ItemNameLen, "item name", "the tail");
    overflow = out.TailOverflow.has_value();
  }
  out.ItemName = TrimmedField(line, pos, ItemNameLen);
  pos += ItemNameLen + 1;
  if (!overflow)
    out.TailOverflow = FieldOverflow(line, pos, ExpertNameLen, "expert name", "the tail");
  out.ExpertName = TrimmedField(line, pos, ExpertNameLen);
  pos += ExpertNameLen + 1;
  out.Filtered = pos < line.size() && (line[pos] == 'F' || line[pos] == 'f');
}

// UNI or LOG, in any letter case; as the writer writes them, the first test
// decides.
bool IsScaleWord(std::string_view word) {
  return word == ScaleWords[ScaleUni] || word == ScaleWords[ScaleLog] ||
         SameId(word, ScaleWords[ScaleLog]) || SameId(word, ScaleWords[ScaleUni]);
}

std::string_view CaseScale(std::string_view token) {
  if (token.empty()) return {};
  if (SameId(token, ScaleWords[ScaleLog]) || SameId(token, ScaleWords[ScaleUni])) return token;
  return ScaleWords[DefaultScale];
}

// A token of the writer's layout: from the first non-blank character at or
// after `from` to `end`, where a blank follows, with no blank inside.
bool IsTokenEndingAt(std::string_view line, std::size_t from, std::size_t end) {
  std::size_t at = from;
  while (at < end && line[at] == ' ') ++at;
  if (at == end) return false;
  for (; at < end; ++at)
    if (line[at] == ' ') return false;
  return line[end] == ' ';
}

}  // namespace

TAssessmentLine ReadAssessmentLineFields(std::string_view line, int nq) {
  TAssessmentLine out;
  std::size_t pos = 0;
  const std::string_view t1 = NextToken(line, pos);
  pos += 1;
  out.IdOverflow = FieldOverflow(line, pos, ExpertIdLen, "expert id", "7 to 14");
  out.ExpertId = TrimmedField(line, pos, ExpertIdLen);
  // The fallback is trimmed like the field: a control character at either end
  // would not survive writing and reading back (the field reader trims it).
  if (out.ExpertId.empty()) out.ExpertId = lines::Trim(t1.substr(0, ExpertIdLen));
  pos += ExpertIdLen;
  const std::string_view t2 = NextToken(line, pos);
  pos += 1;
  if (!out.IdOverflow) out.IdOverflow = FieldOverflow(line, pos, ItemIdLen, "item id", "21 to 34");
  out.ItemId = TrimmedField(line, pos, ItemIdLen);
  if (out.ItemId.empty()) out.ItemId = lines::Trim(t2.substr(0, ItemIdLen));
  pos += ItemIdLen;
  out.ScaleToken = NextToken(line, pos);
  out.Scale = CaseScale(out.ScaleToken);
  out.UnknownScale = lines::IsUnknownScale(out.ScaleToken);
  pos += 1;
  out.Complete = !t1.empty() && !out.ExpertId.empty() && !t2.empty() && !out.ItemId.empty() &&
                 !out.Scale.empty();
  if (!out.Complete) {
    out.Missing = t1.empty()             ? "the line has no expert number (its first word)"
                  : out.ExpertId.empty() ? "the expert id (columns 7 to 14) is empty"
                  : t2.empty()           ? "the line has no item number after the expert id"
                  : out.ItemId.empty()   ? "the item id (columns 21 to 34) is empty"
                                         : "the line has no scale (UNI or LOG) after the item id";
    return out;
  }
  ReadValues(line, pos, nq, out);
  ReadTail(line, pos, out.IdOverflow.has_value(), out);
  return out;
}

bool ReadWrittenAssessmentLine(std::string_view line, int nq, TAssessmentLine& out) {
  const std::size_t tail = kValuesAt + (kValueWidth + 1) * static_cast<std::size_t>(nq);
  if (nq < 1 || line.size() < tail) return false;
  // The number, the ids and the scale each in their columns, each id with a
  // blank after its field (no word runs past it).
  if (!IsTokenEndingAt(line, 0, kExpertIdAt - 1) || line[kExpertIdAt + ExpertIdLen] != ' ' ||
      !IsTokenEndingAt(line, kItemNumberAt, kItemIdAt - 1) || line[kItemIdAt + ItemIdLen] != ' ' ||
      line[kScaleAt] == ' ' || !IsTokenEndingAt(line, kScaleAt, kValuesAt - 1))
    return false;
  out.ExpertId = TrimmedField(line, kExpertIdAt, ExpertIdLen);
  out.ItemId = TrimmedField(line, kItemIdAt, ItemIdLen);
  out.ScaleToken = line.substr(kScaleAt, kValuesAt - 1 - kScaleAt);
  out.Scale = out.ScaleToken;
  if (out.ExpertId.empty() || out.ItemId.empty() || !IsScaleWord(out.Scale)) return false;
  for (int k = 1; k <= nq; ++k) {
    const std::size_t at = kValuesAt + (kValueWidth + 1) * static_cast<std::size_t>(k - 1);
    float& value = out.Values[static_cast<std::size_t>(k)];
    // A value read as missing although written gives a warning: left to the
    // full reader.
    if (line[at + kValueWidth] != ' ' || !ReadWrittenNumber(line.substr(at, kValueWidth), value) ||
        (!IsPresent(value) && value != MissingValue))
      return false;
  }
  ReadTail(line, tail, false, out);
  if (out.TailOverflow) return false;
  out.Complete = true;
  return true;
}

}  // namespace orvane
