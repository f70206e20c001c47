// The item realisations file: one fixed-column line per item.
#include <unordered_set>

#include "case/Utils.h"
#include "files/CaseFileRead.h"
#include "files/CaseWarnings.h"
#include "files/LineChecks.h"
#include "files/LineFields.h"
#include "files/NumberToken.h"
#include "files/RFiles.h"

namespace orvane {

namespace {

using lines::AppendRight;
using lines::NextToken;
using lines::TrimmedField;

// What one read of a realisations file keeps for its warnings: the items the
// case held before (from the assessments file) with their scales, the line
// of each item in this file, and which items were warned about.
struct TRealisationsRead {
  // Must be built before the first line is read: reading adds items and overwrites their scales,
  // so the old scales are copied here. The loop ends at the first empty slot and so counts on
  // slots being filled from 1 without gaps.
  TRealisationsRead(const TCase& c, const std::string& path) : Warnings(path) {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
      ScaleBefore.push_back(c.Items[i]->Scale.str());
    ExpertsBefore = c.Experts[1] != nullptr;
    FirstLine.assign(MaxItems + 1, 0);
    ScaleWarned.assign(MaxItems + 1, false);
  }
  // Slots above this number were added by the present read; ScaleBefore has no entry for them.
  int KnownBefore() const { return static_cast<int>(ScaleBefore.size()); }

  TWarningCollector Warnings;
  int LineNo = 0;
  std::vector<std::string> ScaleBefore;  // [item slot - 1]
  bool ExpertsBefore = false;
  // 0 means no line for the item yet. One element more than MaxItems lets the slot index it
  // directly, from 1.
  std::vector<int> FirstLine;     // [item slot]
  std::vector<bool> ScaleWarned;  // [item slot]
};

// Gives at most one scale warning per item, an unknown word taking precedence over a difference.
// The comparison is with the scale held before the read, not with item.Scale, which an earlier
// line of this file may already have changed.
void CheckScale(TRealisationsRead& rd, const TItemRec& item, int slot, std::string_view token,
                const std::string& scale) {
  const auto s = static_cast<std::size_t>(slot);
  if (rd.ScaleWarned[s]) return;
  if (lines::IsUnknownScale(token)) {
    rd.ScaleWarned[s] = true;
    rd.Warnings.Add(TWarningKind::UnknownScale, rd.LineNo, "scale",
                    lines::Quoted(token) + " is neither UNI nor LOG; item `" + item.Id.str() +
                        "` is read as LOG");
  } else if (!scale.empty() && slot <= rd.KnownBefore() && !SameId(rd.ScaleBefore[s - 1], scale)) {
    rd.ScaleWarned[s] = true;
    rd.Warnings.Add(TWarningKind::ScaleDiffers, rd.LineNo, "scale",
                    "item `" + item.Id.str() + "` has the scale " + scale + " here and " +
                        rd.ScaleBefore[s - 1] + " in the assessments file; " + scale + " is used");
  }
}

// Returns false only when the first word or the id is missing. An item beyond the limit still
// counts as a line read.
bool ReadItemLine(TCase& c, TReadCursor& cur, TRealisationsRead& rd, std::string_view line) {
  std::size_t pos = 0;
  const std::string_view t1 = NextToken(line, pos);
  // Steps over the blank after the number. A number ending in column 5 leaves pos at 5, so the id
  // starts at index 6, which is column 7.
  pos += 1;
  bool overflow = false;
  if (lines::RunsPastField(line, pos, ItemIdLen)) {
    overflow = true;
    rd.Warnings.Add(TWarningKind::FieldOverflow, rd.LineNo, "item id",
                    lines::Quoted(lines::TokenAcross(line, pos, ItemIdLen)) +
                        " runs past the 14 columns of the field (7 to 20); the line is read as if "
                        "it ended there and the rest shifts into the next fields");
  }
  const std::string_view id = TrimmedField(line, pos, ItemIdLen);
  pos += ItemIdLen;
  // Tested before FindOrAddItem, so that a rejected line adds no item.
  if (t1.empty() || id.empty()) return false;

  const int slot = FindOrAddItem(c, cur, id);
  if (slot == 0) return true;  // beyond the item limit: ignored
  TItemRec& item = *c.Items[slot];
  const int first = rd.FirstLine[static_cast<std::size_t>(slot)];
  if (first == 0) {
    rd.FirstLine[static_cast<std::size_t>(slot)] = rd.LineNo;
    // Without experts there are no assessments the item could be missing from, so a new item is
    // then no surprise.
    if (slot > rd.KnownBefore() && rd.ExpertsBefore)
      rd.Warnings.Add(
          TWarningKind::NotInOtherFile, rd.LineNo, "item id",
          "item `" + item.Id.str() + "` is not in the assessments file: no expert has assessed it");
  }
  pos += 1;
  const std::string_view t2 = NextToken(line, pos);
  pos += 1;
  const std::string_view scaleToken = NextToken(line, pos);
  const std::string scale = NormaliseScale(scaleToken);
  CheckScale(rd, item, slot, scaleToken, scale);
  // The first realisation read for an item wins.
  const bool setsRealisation = !item.HasRealization;
  if (setsRealisation) {
    bool isNumber = false;
    item.Realization = lines::ReadValue(t2, rd.Warnings, rd.LineNo, "realisation", isNumber);
    // A word that is not a number leaves this false, so a later line of the same item can still
    // supply the realisation.
    item.HasRealization = isNumber;
  }
  if (first > 0) {
    // Parsed again here because ReadValue is skipped once the item has a realisation. Values are
    // compared, not their spelling: 2.5 after 2.5 is a repeat, 3 after 2.5 is reported as ignored.
    const auto value = ParseNumberToken(t2);
    const bool same =
        value ? (item.HasRealization && *value == item.Realization) : !item.HasRealization;
    rd.Warnings.Add(
        TWarningKind::RepeatedLine, rd.LineNo, "",
        same ? "repeats line " + std::to_string(first) + " for item `" + item.Id.str() + "`"
             : "item `" + item.Id.str() + "` already has its realisation from line " +
                   std::to_string(first) + "; the realisation " + lines::Quoted(t2) +
                   " of this line is ignored (its scale and mark still apply)");
  }
  // Unlike the realisation, the last scale given wins; an empty one keeps what the item had.
  if (!scale.empty()) item.Scale = scale;
  // Comes after the scale is stored, so that the value is judged by the scale this line gives.
  if (setsRealisation && IsSeedItem(item) && IsLogScale(item.Scale.str()) && item.Realization <= 0)
    rd.Warnings.Add(TWarningKind::LogRealisation, rd.LineNo, "realisation",
                    "item `" + item.Id.str() +
                        "` is on the LOG scale, whose values are above 0, "
                        "but its realisation is " +
                        lines::Quoted(t2));
  pos += 1;
  // An id that overflowed has already shifted the later fields, so a second warning would only
  // report the same cause again.
  if (!overflow && lines::RunsPastField(line, pos, ItemNameLen))
    rd.Warnings.Add(TWarningKind::FieldOverflow, rd.LineNo, "full name",
                    lines::Quoted(lines::TokenAcross(line, pos, ItemNameLen)) +
                        " runs past the 173 columns of the field (41 to 213); the rest of the "
                        "line is not read as the filter mark");
  const std::string_view name = TrimmedField(line, pos, ItemNameLen);
  // A name the item already has is kept, whether from the case or from an earlier line.
  if (item.FullName.empty()) item.FullName = name;
  // Skips the name and one blank: from index 40 the 173 columns end at 212, and the mark is at
  // 214, column 215.
  pos += ItemNameLen + 1;
  // The mark is only ever set here; a line without one does not clear it. The length test covers
  // lines that end early.
  if (pos < line.size() && (line[pos] == 'F' || line[pos] == 'f')) item.Filtered = true;
  return true;
}

// Items of the assessments file that this file does not name: they get no
// realisation and no full name from it.
void WarnItemsNotHere(const TCase& c, TRealisationsRead& rd) {
  // Items added by this read lie above KnownBefore and have a line by definition, so they are not
  // visited.
  for (int i = 1; i <= rd.KnownBefore(); ++i) {
    if (rd.FirstLine[static_cast<std::size_t>(i)] != 0 || !c.Items[i]) continue;
    rd.Warnings.Add(TWarningKind::NotInOtherFile, 0, "",
                    "item `" + c.Items[i]->Id.str() +
                        "` of the assessments file has no line here, so it has no realisation");
  }
}

// The sink needs only Write(), so text in memory and the file on disk get the same bytes. The
// column widths must match the positions ReadItemLine steps through.
template <class Sink>
void EmitRealisations(const TCase& c, Sink& sink) {
  // Items the robustness analysis on items marked to hide them carry no mark
  // of the user's: writing theirs would make every later run drop them.
  std::unordered_set<const TItemRec*> hidden;
  for (const TItemRec* item : c.RobustHiddenItems)
    if (item) hidden.insert(item);
  std::string line;
  for (int i = 1; i <= MaxItems; ++i) {
    const TItemRec* item = c.Items[i].get();
    // Empty slots are skipped, not closed up, so the numbers written may have gaps. Reading is
    // unaffected, as it finds items by id and only requires the number to be present.
    if (item == nullptr || item->Id.empty()) continue;
    line.clear();
    line.push_back(' ');
    AppendRight(line, i, 4);
    line.push_back(' ');
    AppendRight(line, item->Id, ItemIdLen);
    line.push_back(' ');
    AppendScientific14(line, item->Realization);
    line.push_back(' ');
    AppendRight(line, item->Scale, ScaleLen);
    line.push_back(' ');
    AppendRight(line, item->FullName, ItemNameLen);
    line.push_back(' ');
    // A hidden item stays filtered in the case; only its written line lacks the mark.
    if (item->Filtered && !hidden.contains(item)) line.push_back('F');
    line.append("\r\n");
    sink.Write(line);
  }
}

}  // namespace

TReadResult ReadRealisationsFile(TCase& c, const std::string& path) {
  TReadResult result;
  TReadCursor cur;
  TRealisationsRead rd(c, path);
  const auto readLine = [&c, &cur, &rd](std::string_view line, int lineNo) {
    rd.LineNo = lineNo;
    return ReadItemLine(c, cur, rd, line);
  };
  // Mirrors the two reasons for which ReadItemLine returns false: if the first word is there, the
  // id must be empty. A new reason there needs its message here.
  const auto describe = [](std::string_view line) -> std::string {
    std::size_t pos = 0;
    if (NextToken(line, pos).empty()) return "the line has no item number (its first word)";
    return "the item id (columns 7 to 20) is empty";
  };
  if (!ReadCaseFileLines(c, path, cur, result, readLine, describe)) return result;
  // After a failed read, a 0 in FirstLine may only mean that the item's line was not reached.
  if (result.ok()) WarnItemsNotHere(c, rd);
  // Every expert gets an assessment of every item, in the same list order for
  // all experts: filling the slot numbered like the item would misplace it
  // once the assessments reader has closed the gaps of a list.
  AlignAssessments(c);
  // ReadItemLine passes over items beyond the limit silently; this single warning stands for all
  // of them.
  if (cur.ItemsOverflow)
    result.Warnings.push_back({TWarningKind::TooManyItems, path, 0, "", TooManyItemsWarning(path)});
  rd.Warnings.MoveTo(result.Warnings);
  return result;
}

std::string RealisationsText(const TCase& c) {
  StringSink sink;
  EmitRealisations(c, sink);
  // The explicit move is needed because a member of a local object is not moved on return by
  // itself.
  return std::move(sink.text);
}

// Only fills the writer. The caller has to commit it, which allows committing it together with
// other files.
void WriteRealisationsTo(const TCase& c, SafeFileWriter& w) { EmitRealisations(c, w); }

TWriteResult WriteRealisationsFile(TCase& c, const std::string& path, TReplace replace) {
  return ReplaceFile(
      path, [&c](SafeFileWriter& w) { EmitRealisations(c, w); }, replace);
}

}  // namespace orvane
