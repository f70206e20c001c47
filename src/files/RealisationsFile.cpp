// The item realisations file: one fixed-column line per item.
#include <unordered_set>

#include "case/Utils.h"
#include "files/CaseFileRead.h"
#include "files/LineFields.h"
#include "files/NumberToken.h"
#include "files/RFiles.h"

namespace orvane {

namespace {

using lines::AppendRight;
using lines::NextToken;
using lines::TrimmedField;

bool ReadItemLine(TCase& c, TReadCursor& cur, std::string_view line) {
  std::size_t pos = 0;
  const std::string_view t1 = NextToken(line, pos);
  pos += 1;
  const std::string_view id = TrimmedField(line, pos, ItemIdLen);
  pos += ItemIdLen;
  if (t1.empty() || id.empty()) return false;

  const int slot = FindOrAddItem(c, cur, id);
  if (slot == 0) return true;  // beyond the item limit: ignored
  TItemRec& item = *c.Items[slot];
  pos += 1;
  const std::string_view t2 = NextToken(line, pos);
  pos += 1;
  const std::string scale = NormaliseScale(NextToken(line, pos));
  // The first realisation read for an item wins.
  if (!item.HasRealization) {
    const auto value = ParseNumberToken(t2);
    item.Realization = value.value_or(MissingValue);
    item.HasRealization = value.has_value();
  }
  if (!scale.empty()) item.Scale = scale;
  pos += 1;
  const std::string_view name = TrimmedField(line, pos, ItemNameLen);
  if (item.FullName.empty()) item.FullName = name;
  pos += ItemNameLen + 1;
  if (pos < line.size() && (line[pos] == 'F' || line[pos] == 'f')) item.Filtered = true;
  return true;
}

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
    if (item->Filtered && !hidden.contains(item)) line.push_back('F');
    line.append("\r\n");
    sink.Write(line);
  }
}

}  // namespace

TReadResult ReadRealisationsFile(TCase& c, const std::string& path) {
  TReadResult result;
  TReadCursor cur;
  const auto readLine = [&c, &cur](std::string_view line) { return ReadItemLine(c, cur, line); };
  if (!ReadCaseFileLines(c, path, cur, result, readLine)) return result;
  // Every expert gets an assessment of every item, in the same list order for
  // all experts: filling the slot numbered like the item would misplace it
  // once the assessments reader has closed the gaps of a list.
  AlignAssessments(c);
  if (cur.ItemsOverflow) result.Warnings.push_back(TooManyItemsWarning(path));
  return result;
}

std::string RealisationsText(const TCase& c) {
  StringSink sink;
  EmitRealisations(c, sink);
  return std::move(sink.text);
}

void WriteRealisationsTo(const TCase& c, SafeFileWriter& w) { EmitRealisations(c, w); }

TWriteResult WriteRealisationsFile(TCase& c, const std::string& path, TReplace replace) {
  return ReplaceFile(
      path, [&c](SafeFileWriter& w) { EmitRealisations(c, w); }, replace);
}

}  // namespace orvane
