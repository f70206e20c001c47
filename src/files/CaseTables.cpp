/*
 * Writes a case as two CSV tables, one of assessments and one of realisations, and builds a case
 * from two such tables. Going out, CaseTablesText walks the written experts and, within each, the
 * written items, so rows come in slot order. Coming in, CaseFromTables reads the realisations
 * first, because each assessment row is matched to an item by its index in that list. Both tables
 * are gathered into plain row structs and checked in full before the case is touched, so a refused
 * table leaves the case as it was. A refusal stops at the first problem and tells the table and,
 * where they apply, the row and column.
 */
#include "files/CaseTables.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "files/CsvFormat.h"
#include "files/LineFields.h"
#include "files/NumberToken.h"
#include "files/RFiles.h"

namespace orvane {

namespace {

// --- Writing ------------------------------------------------------------------------

// The experts the assessments writer writes, in its order.
std::vector<const TExpertRec*> WrittenExperts(const TCase& c) {
  std::vector<const TExpertRec*> experts;
  // A count of zero is taken as "not counted yet", not as "no experts": the scan then covers every
  // slot up to MaxExperts. With a positive count, slots above it are left out of the table.
  const int last = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  for (int e = 1; e <= last; ++e) {
    const TExpertRec* x = c.Experts[e].get();
    if (x != nullptr && !x->Id.empty()) experts.push_back(x);
  }
  return experts;
}

// Slots are numbered from 1 and may have gaps; empty slots and items with an empty id are passed
// over, so the result's index is not the slot number.
std::vector<const TItemRec*> WrittenItems(const TCase& c) {
  std::vector<const TItemRec*> items;
  for (int i = 1; i <= MaxItems; ++i)
    if (c.Items[i] && !c.Items[i]->Id.empty()) items.push_back(c.Items[i].get());
  return items;
}

// The expert's first assessment of each item, as the writer finds it.
std::unordered_map<const TItemRec*, const TAssessRec*> AssessmentsByItem(const TExpertRec& x) {
  // Keyed by the item record's address, so the lookup needs the very records held by the case.
  // emplace leaves an existing entry alone, which is what makes the first assessment win when an
  // expert has two of one item.
  std::unordered_map<const TItemRec*, const TAssessRec*> byItem;
  for (int k = 1; k <= MaxAssessments; ++k) {
    const TAssessRec* a = x.Assess[k].get();
    if (a != nullptr && a->Item != nullptr) byItem.emplace(a->Item, a);
  }
  return byItem;
}

// --- Reading --------------------------------------------------------------------------

std::string LowerAscii(std::string_view s) {
  // Only A to Z change; other bytes stay as they are, whatever the locale.
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// Where a problem is: the table's name, the row and the column.
class TTableReader {
 public:
  // Keeps its own copy of the name but only a reference to the table, which must outlive the
  // reader.
  TTableReader(std::string name, const TCsvData& table) : name_(std::move(name)), table_(table) {}

  const std::string& Name() const { return name_; }
  const TCsvData& Table() const { return table_; }

  // Row and column count from 1 here, and 0 leaves that part out. For a table named t.csv whose
  // second heading is item, At(3, 2) gives "t.csv, row 3, column 2 (item)".
  std::string At(int row, int column) const {
    std::string at = name_;
    if (row > 0) at += ", row " + std::to_string(row);
    if (column > 0) {
      at += ", column " + std::to_string(column);
      // The column may lie beyond the header, for instance when the CSV reader reports a problem
      // before a header is there, so the heading is added only if it exists.
      const auto c = static_cast<std::size_t>(column - 1);
      if (c < table_.Header.size() && !table_.Header[c].empty())
        at += " (" + table_.Header[c] + ")";
    }
    return at;
  }

  // A cell of data row r (0-based) and column c (0-based), trimmed of blanks
  // and control characters as the case files' fields are.
  std::string_view Cell(std::size_t r, std::size_t c) const {
    // The indexes are not checked: the row must have a cell in column c.
    return lines::Trim(table_.Rows[r][c]);
  }
  // The number to show in messages, taken from the table itself; r is only the position among the
  // data rows.
  int RowNumber(std::size_t r) const { return table_.RowNumbers[r]; }

 private:
  std::string name_;
  const TCsvData& table_;
};

// The result of FindColumns. The order of Others matters in the assessments table, where these
// columns become the quantile levels from left to right.
struct TColumns {
  std::map<std::string, int> Named;  // lower-case name -> 0-based column
  std::vector<int> Others;           // columns with no known name, in order
};

// Finds the known columns by their names (in any letter case; `aliases` maps
// other names to them). A known column given twice is refused.
bool FindColumns(const TTableReader& t, const std::vector<std::string>& known,
                 const std::map<std::string, std::string>& aliases, TColumns& cols,
                 std::string& message) {
  const auto& header = t.Table().Header;
  for (std::size_t k = 0; k < header.size(); ++k) {
    // Only the heading is lowered, so the names in `known` and the keys of `aliases` must be lower
    // case to match.
    std::string name = LowerAscii(header[k]);
    // Aliases are resolved before the test for duplicates, so a table with both "id" and "item" is
    // refused as giving the item column twice.
    if (const auto a = aliases.find(name); a != aliases.end()) name = a->second;
    bool isKnown = false;
    for (const std::string& kn : known) isKnown = isKnown || kn == name;
    if (!isKnown) {
      cols.Others.push_back(static_cast<int>(k));
      continue;
    }
    if (cols.Named.count(name) > 0) {
      message = t.At(1, static_cast<int>(k) + 1) + ": the column " + name + " is given twice";
      return false;
    }
    cols.Named[name] = static_cast<int>(k);
  }
  return true;
}

bool HasControlCharacter(std::string_view s) {
  // Without the cast, bytes above 127 would be negative where char is signed, and accented letters
  // would count as control characters.
  for (const char ch : s)
    if (static_cast<unsigned char>(ch) < 32) return true;
  return false;
}

// An id or a name for a field of `width` characters: refused when it is
// longer, or holds a control character, or (an id) is empty.
bool TakeText(const TTableReader& t, std::size_t r, int column, std::size_t width, const char* what,
              bool required, std::string& out, std::string& message) {
  // The checks work on the trimmed text: a tab at either end is dropped, while one inside the text
  // is refused. The width is compared in bytes, so a letter stored in two bytes counts twice.
  const std::string_view text = t.Cell(r, static_cast<std::size_t>(column));
  const std::string at = t.At(t.RowNumber(r), column + 1) + ": ";
  if (required && text.empty()) {
    message = at + "the " + std::string(what) + " is empty";
    return false;
  }
  if (HasControlCharacter(text)) {
    message = at + "the " + std::string(what) + " holds a control character";
    return false;
  }
  if (text.size() > width) {
    message = at + "the " + std::string(what) + " `" + std::string(text) + "` has " +
              std::to_string(text.size()) + " characters; the case files hold " +
              std::to_string(width);
    return false;
  }
  out = std::string(text);
  return true;
}

bool TakeMark(const TTableReader& t, std::size_t r, int column, bool& marked,
              std::string& message) {
  const std::string_view text = t.Cell(r, static_cast<std::size_t>(column));
  if (text.empty() || text == "F" || text == "f") {
    // Reached with an empty cell or an F in either case, so being non-empty is enough to mean
    // marked. Words such as "yes" fall through to the refusal.
    marked = !text.empty();
    return true;
  }
  message = t.At(t.RowNumber(r), column + 1) + ": \"" + std::string(text) +
            "\" is not a filter mark; write F or leave the cell empty";
  return false;
}

// A value cell: empty for a missing value, else a number the case files can
// hold; a value with more digits than they keep is counted.
bool TakeValue(const TTableReader& t, std::size_t r, int column, float& value, int& rounded,
               std::string& message) {
  const std::string_view text = t.Cell(r, static_cast<std::size_t>(column));
  const std::string at = t.At(t.RowNumber(r), column + 1) + ": ";
  if (text.empty()) {
    value = MissingValue;
    return true;
  }
  // The form is tested before the value is parsed so that the two failures get different messages:
  // text that is no number here, a number too large to store below.
  if (!HasNumberForm(text)) {
    message = at + "\"" + std::string(text) + "\" is not a number" +
              (text.find(',') != std::string_view::npos ? " (the decimal separator is \".\")" : "");
    return false;
  }
  const auto v = ParseNumberToken(text);
  if (!v) {
    message = at + "\"" + std::string(text) + "\" is beyond the range of a stored value";
    return false;
  }
  // A number that would later be read as a missing value is refused rather than silently lost. The
  // exact MissingValue is let through and means the same as an empty cell.
  if (!IsPresent(*v) && *v != MissingValue) {
    message = at + std::string(text) +
              " cannot be stored: in the case files a value at or below -999.5 is a missing "
              "value; leave the cell empty for one";
    return false;
  }
  value = *v;
  // Writes the value as the case files do, reads it back and counts it when the two differ. With 6
  // significant digits 1234567 comes back as 1234570 and is counted; 0.25 comes back unchanged and
  // is not.
  if (IsPresent(value) && ParseNumberToken(lines::Trim(Scientific14(value))) != value) ++rounded;
  return true;
}

// The quantile set of the level columns: from `given` when there is one,
// else from their headings ("5%", "5", "12.5%"). The levels must increase
// between 0 and 100 and be what the assessments file's header can hold.
bool TakeLevels(const TTableReader& t, const std::vector<int>& columns,
                const std::vector<std::string>& given, TQuantileSet& q, std::string& message) {
  const auto& header = t.Table().Header;
  // Leaves q untouched and ignores `given`. ReadAssessments accepts this only for a table without
  // data rows.
  if (columns.empty()) return true;
  if (columns.size() > static_cast<std::size_t>(MaxQuantiles)) {
    // `columns` counts from 0, so index MaxQuantiles is the first column over the limit.
    message = t.At(1, columns[MaxQuantiles] + 1) + ": more than " + std::to_string(MaxQuantiles) +
              " quantile level columns";
    return false;
  }
  if (!given.empty() && given.size() != columns.size()) {
    message = t.Name() + ": --levels gives " + std::to_string(given.size()) +
              " levels and the table has " + std::to_string(columns.size()) + " level columns";
    return false;
  }
  q = TQuantileSet{};
  q.Count = static_cast<Int16>(columns.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    std::string_view heading = header[static_cast<std::size_t>(columns[k])];
    if (!heading.empty() && heading.back() == '%') heading.remove_suffix(1);
    // Kept apart from `percent` so that a heading can be checked against --levels. A heading that
    // is no number is accepted when --levels supplies the level, and refused otherwise.
    const std::optional<float> fromHeading = ParseNumberToken(heading);
    std::optional<float> percent = fromHeading;
    if (!given.empty()) {
      percent = ParseNumberToken(lines::Trim(given[k]));
      if (!percent) {
        message = "--levels: \"" + given[k] + "\" is not a percentage";
        return false;
      }
    }
    const std::string at = t.At(1, columns[k] + 1) + ": ";
    if (!percent) {
      message = at +
                "not a column the table can have, nor a quantile level in percent (such "
                "as 5%); give the levels with --levels";
      return false;
    }
    // Compared as numbers, so a heading "5%" agrees with a given "5.0" but not with "10".
    if (!given.empty() && fromHeading && *fromHeading != *percent) {
      message = at + "the column is headed " + std::string(heading) + "% and --levels gives " +
                given[k] + "%";
      return false;
    }
    // The division is done in long double and narrowed once, the same arithmetic LevelColumnName
    // tests its text with. Dividing in float could give a neighbouring value, and a written
    // heading would no longer return the level it came from.
    const float level = static_cast<float>(static_cast<long double>(*percent) / 100.0L);
    // Written as negated comparisons so that a NaN would fail them too.
    if (!(*percent > 0) || !(*percent < 100)) {
      message = at + "a quantile level lies between 0% and 100%";
      return false;
    }
    // Levels counts from 1 while k counts from 0, so Levels[k] is the level of the column before.
    // Equal levels are refused as well, including two percentages that become the same float.
    if (k > 0 && !(level > q.Levels[k])) {
      message = at + "the quantile levels must increase from column to column";
      return false;
    }
    q.Levels[k + 1] = level;
  }
  // The header line of the assessments file holds each level in 4 characters.
  auto check = std::make_unique<TCase>();
  // The header line is made and parsed back into a scratch case, so the real case is not touched
  // by the trial. A differing count is caught first, which lets the loop below compare level by
  // level.
  if (!ParseHeaderLine(*check, HeaderLineFor(q)) || check->Quantiles.Count != q.Count) {
    message = t.Name() + ": the levels cannot be written in the assessments file's header";
    return false;
  }
  for (int k = 1; k <= q.Count; ++k) {
    // The comparison is exact: a level that comes back even slightly changed is refused, since the
    // saved case would otherwise hold another level than the table.
    if (check->Quantiles.Levels[k] == q.Levels[k]) continue;
    message = t.At(1, columns[static_cast<std::size_t>(k - 1)] + 1) +
              ": the assessments file's header cannot hold this level (4 characters of percent)";
    return false;
  }
  UpdateMasses(q);
  return true;
}

// One checked row of the realisations table. Row is kept so that a later duplicate can name the
// row that came first.
struct TItemRow {
  std::string Id, Name, Scale;
  float Realisation = MissingValue;
  bool Filtered = false;
  int Row = 0;
};

// The order of `items` is the order of the rows. ReadAssessments refers to items by this index,
// and CaseFromTables puts index i into slot i + 1.
bool ReadItems(const TTableReader& t, std::vector<TItemRow>& items, int& rounded,
               std::string& message) {
  TColumns cols;
  if (!FindColumns(t, {ItemColumn, RealisationColumn, ScaleColumn, FullNameColumn, FilteredColumn},
                   {{"id", ItemColumn},
                    {"realization", RealisationColumn},
                    {"name", FullNameColumn},
                    {"fullname", FullNameColumn}},
                   cols, message))
    return false;
  for (const char* required : {ItemColumn, RealisationColumn, ScaleColumn}) {
    if (cols.Named.count(required) == 0) {
      message = t.Name() + ": the table has no column " + required +
                (t.Table().Header.size() == 1 && t.Table().Header[0].find(';') != std::string::npos
                     ? " (the cells are separated by \",\")"
                     : "");
      return false;
    }
  }
  // Unknown columns are an error here, unlike in the assessments table, where they are taken as
  // quantile levels.
  if (!cols.Others.empty()) {
    message = t.At(1, cols.Others.front() + 1) +
              ": not a column of the realisations table (item, realisation, scale, full_name, "
              "filtered)";
    return false;
  }
  // Gives -1 for an absent column. The required ones were checked above; the optional ones must be
  // tested for >= 0 before use, as TakeText and TakeMark turn the number into an index.
  const auto column = [&cols](const char* name) {
    const auto it = cols.Named.find(name);
    return it == cols.Named.end() ? -1 : it->second;
  };
  for (std::size_t r = 0; r < t.Table().Rows.size(); ++r) {
    TItemRow item;
    item.Row = t.RowNumber(r);
    if (!TakeText(t, r, column(ItemColumn), ItemIdLen, "item id", true, item.Id, message))
      return false;
    for (const TItemRow& earlier : items) {
      if (!SameId(earlier.Id, item.Id)) continue;
      message = t.At(item.Row, column(ItemColumn) + 1) + ": item `" + item.Id + "` is on row " +
                std::to_string(earlier.Row) + " already";
      return false;
    }
    if (!TakeValue(t, r, column(RealisationColumn), item.Realisation, rounded, message))
      return false;
    const std::string_view scale = t.Cell(r, static_cast<std::size_t>(column(ScaleColumn)));
    if (!SameId(scale, ScaleWords[ScaleUni]) && !SameId(scale, ScaleWords[ScaleLog])) {
      message = t.At(item.Row, column(ScaleColumn) + 1) + ": \"" + std::string(scale) +
                "\" is not a scale; write UNI or LOG";
      return false;
    }
    // Stored as the table spells it, not replaced by the entry of ScaleWords it matched.
    item.Scale = std::string(scale);
    if (column(FullNameColumn) >= 0 && !TakeText(t, r, column(FullNameColumn), ItemNameLen,
                                                 "full name", false, item.Name, message))
      return false;
    if (column(FilteredColumn) >= 0 &&
        !TakeMark(t, r, column(FilteredColumn), item.Filtered, message))
      return false;
    // Tested before adding: row number MaxItems still fits and the next one is refused.
    if (items.size() == static_cast<std::size_t>(MaxItems)) {
      message = t.At(item.Row, 0) + ": more than " + std::to_string(MaxItems) +
                " items, which the case files cannot hold";
      return false;
    }
    items.push_back(std::move(item));
  }
  return true;
}

// Everything the table says of one expert, whose rows need not stand together. Values and RowOf
// run parallel to the item list; an empty inner vector means no row, which differs from a row
// whose cells are all empty.
struct TExpertRows {
  std::string Id, Name;
  bool Filtered = false;
  int Row = 0;                             // its first row
  std::vector<std::vector<float>> Values;  // [item index][level], empty: no row
  std::vector<int> RowOf;                  // [item index]: the row that gave them
};

// Needs the finished item list from ReadItems: item ids are looked up in it, and the vectors of
// each expert are sized by it.
bool ReadAssessments(const TTableReader& t, const std::vector<TItemRow>& items,
                     const std::string& itemsName, const std::vector<std::string>& given,
                     TQuantileSet& q, std::vector<TExpertRows>& experts, int& rounded,
                     std::string& message) {
  TColumns cols;
  if (!FindColumns(t, {ExpertColumn, ItemColumn, ExpertNameColumn, ExpertFilteredColumn},
                   {{"expert_full_name", ExpertNameColumn}}, cols, message))
    return false;
  for (const char* required : {ExpertColumn, ItemColumn}) {
    if (cols.Named.count(required) == 0) {
      message = t.Name() + ": the table has no column " + required +
                (t.Table().Header.size() == 1 && t.Table().Header[0].find(';') != std::string::npos
                     ? " (the cells are separated by \",\")"
                     : "");
      return false;
    }
  }
  if (!TakeLevels(t, cols.Others, given, q, message)) return false;
  // A table with a header and no rows passes without level columns; it gives a case with items and
  // no experts.
  if (!t.Table().Rows.empty() && cols.Others.empty()) {
    message = t.Name() + ": the table has no quantile level columns (such as 5%, 50%, 95%)";
    return false;
  }
  const auto column = [&cols](const char* name) {
    const auto it = cols.Named.find(name);
    return it == cols.Named.end() ? -1 : it->second;
  };
  for (std::size_t r = 0; r < t.Table().Rows.size(); ++r) {
    const int row = t.RowNumber(r);
    std::string id, itemId, name;
    bool filtered = false;
    if (!TakeText(t, r, column(ExpertColumn), ExpertIdLen, "expert id", true, id, message) ||
        !TakeText(t, r, column(ItemColumn), ItemIdLen, "item id", true, itemId, message))
      return false;
    if (column(ExpertNameColumn) >= 0 && !TakeText(t, r, column(ExpertNameColumn), ExpertNameLen,
                                                   "expert name", false, name, message))
      return false;
    if (column(ExpertFilteredColumn) >= 0 &&
        !TakeMark(t, r, column(ExpertFilteredColumn), filtered, message))
      return false;
    // items.size() stands for "not found" until a matching id sets a real index.
    std::size_t item = items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (SameId(items[i].Id, itemId)) item = i;
    if (item == items.size()) {
      message =
          t.At(row, column(ItemColumn) + 1) + ": item `" + itemId + "` is not in " + itemsName;
      return false;
    }
    // Looked up afresh for each row, because push_back may move the vector's elements and leave an
    // older pointer dangling.
    TExpertRows* x = nullptr;
    for (TExpertRows& e : experts)
      if (SameId(e.Id, id)) x = &e;
    if (x == nullptr) {
      if (experts.size() == static_cast<std::size_t>(MaxExperts)) {
        message = t.At(row, 0) + ": more than " + std::to_string(MaxExperts) +
                  " experts, which the case files cannot hold";
        return false;
      }
      experts.push_back({id, name, filtered, row, std::vector<std::vector<float>>(items.size()),
                         std::vector<int>(items.size(), 0)});
      x = &experts.back();
    } else if (x->Name != name || x->Filtered != filtered) {
      // Each row must repeat the expert's name and mark; an empty name on a later row counts as
      // different. If a column is absent, its value is the same on every row, so the one that
      // differs here does exist and c is not -1.
      const bool nameDiffers = x->Name != name;
      const int c = nameDiffers ? column(ExpertNameColumn) : column(ExpertFilteredColumn);
      message = t.At(row, c + 1) + ": expert `" + id + "` has another " +
                (nameDiffers ? "name" : "filter mark") + " on row " + std::to_string(x->Row);
      return false;
    }
    if (x->RowOf[item] > 0) {
      message = t.At(row, 0) + ": expert `" + id + "` and item `" + itemId + "` are on row " +
                std::to_string(x->RowOf[item]) + " already";
      return false;
    }
    // One value for each level column, in column order. Since a table with rows has at least one,
    // the vector is not empty even when all its cells are, and the item counts as assessed.
    std::vector<float> values(cols.Others.size());
    for (std::size_t k = 0; k < cols.Others.size(); ++k)
      if (!TakeValue(t, r, cols.Others[k], values[k], rounded, message)) return false;
    x->Values[item] = std::move(values);
    x->RowOf[item] = row;
  }
  return true;
}

}  // namespace

// Finds the shortest percentage that gives exactly this level when read back, so that a written
// table can be read without changing its levels.
std::string LevelColumnName(float level) {
  // The percentage as the header parser reads it: stored as single, divided
  // by 100 in 80 bits and stored again; the shortest text that does so.
  const long double percent = static_cast<long double>(level) * 100.0L;
  // Adds decimals until the text reads back as the same float. For 0.05 "5" already does, giving
  // "5%"; for 0.125 the whole number fails and "12.5" succeeds, giving "12.5%".
  for (int decimals = 0; decimals <= 9; ++decimals) {
    std::string text = CFormat("%.*Lf", decimals, percent);
    // Zeros may be stripped only after a decimal point; without this test "50" would become "5".
    if (decimals > 0) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    const auto p = ParseNumberToken(text);
    if (p && static_cast<float>(static_cast<long double>(*p) / 100.0L) == level) return text + "%";
  }
  return ShortestText(static_cast<float>(percent)) + "%";
}

TCaseTables CaseTablesText(const TCase& c) {
  TCaseTables t;
  // A count outside 1 to MaxQuantiles is taken as no levels, which keeps the loops below inside
  // the level array. The tables then have no level columns.
  const int nq =
      c.Quantiles.Count >= 1 && c.Quantiles.Count <= MaxQuantiles ? c.Quantiles.Count : 0;
  std::vector<std::string> header = {ExpertColumn, ItemColumn};
  for (int k = 1; k <= nq; ++k) header.push_back(LevelColumnName(c.Quantiles.Levels[k]));
  // The name and mark follow the levels, which does not matter to the reader: it finds these
  // columns by heading, and only the levels depend on their order.
  header.insert(header.end(), {ExpertNameColumn, ExpertFilteredColumn});
  t.Assessments = CsvRow(header);
  const std::vector<const TItemRec*> items = WrittenItems(c);
  for (const TExpertRec* x : WrittenExperts(c)) {
    const auto byItem = AssessmentsByItem(*x);
    for (const TItemRec* item : items) {
      const auto it = byItem.find(item);
      // An item the expert has no assessment record for gets no row. Reading the table back
      // creates that record and gives a warning.
      if (it == byItem.end()) continue;
      std::vector<std::string> row = {x->Id.str(), item->Id.str()};
      // The experts' own answers, also while Bayesian updates replace them.
      for (int k = 1; k <= nq; ++k) row.push_back(CsvNumber(OwnValue(c, *it->second, k)));
      row.push_back(x->FullName.str());
      row.push_back(x->Filtered ? "F" : "");
      t.Assessments += CsvRow(row);
    }
  }
  t.Realisations =
      CsvRow({ItemColumn, RealisationColumn, ScaleColumn, FullNameColumn, FilteredColumn});
  for (const TItemRec* item : items) {
    t.Realisations += CsvRow({item->Id.str(), CsvNumber(item->Realization), item->Scale.str(),
                              item->FullName.str(), item->Filtered ? "F" : ""});
  }
  return t;
}

// Expects an empty case: records in slots beyond those the tables fill are not removed here. Ok is
// set only at the very end, and a return before that leaves the reason in Message.
TTablesRead CaseFromTables(TCase& c, std::string_view assessments,
                           const std::string& assessmentsName, std::string_view realisations,
                           const std::string& realisationsName,
                           const std::vector<std::string>& levels) {
  TTablesRead out;
  TCsvData itemTable, assessTable;
  TCsvProblem problem;
  // Turns the CSV reader's problem into Message; the table is passed along so that the heading can
  // be named if the header was already read.
  const auto tableProblem = [&out, &problem](const std::string& name, const TCsvData& table) {
    out.Message = TTableReader(name, table).At(problem.Row, problem.Column) + ": " + problem.Text;
    return out;
  };
  if (!ReadCsvTable(realisations, itemTable, problem))
    return tableProblem(realisationsName, itemTable);
  if (!ReadCsvTable(assessments, assessTable, problem))
    return tableProblem(assessmentsName, assessTable);

  std::vector<TItemRow> items;
  std::vector<TExpertRows> experts;
  TQuantileSet q;
  int rounded = 0;
  // The order matters: the second call uses the items the first one filled, and || skips it when
  // the first fails. Nothing has been written to c up to here.
  if (!ReadItems(TTableReader(realisationsName, itemTable), items, rounded, out.Message) ||
      !ReadAssessments(TTableReader(assessmentsName, assessTable), items, realisationsName, levels,
                       q, experts, rounded, out.Message))
    return out;

  // The case as the readers would leave it: every expert with an assessment
  // of every item, in item order; the experts not yet counted.
  if (q.Count > 0) {
    c.Quantiles = q;
    c.HeaderLine = HeaderLineFor(q);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TItemRow& row = items[i];
    TItemRec* item = NewItemAt(c, row.Id, row.Name, static_cast<int>(i) + 1);
    item->Scale = row.Scale;
    item->Realization = row.Realisation;
    // Kept in step with the value: an empty cell gives MissingValue and therefore false.
    item->HasRealization = IsPresent(row.Realisation);
    item->Filtered = row.Filtered;
  }
  TWarningCollector warnings(assessmentsName);
  std::vector<bool> assessed(items.size(), false);
  for (std::size_t e = 0; e < experts.size(); ++e) {
    const TExpertRows& rows = experts[e];
    TExpertRec* x = NewExpertAt(c, rows.Id, rows.Name, static_cast<int>(e) + 1);
    x->Filtered = rows.Filtered;
    std::string lacking;
    int count = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A record is made for every item, also without a row. In that case only its Item is set and
      // its values stay as NewAssessmentAt left them.
      TAssessRec* a = NewAssessmentAt(*x, static_cast<int>(i) + 1);
      a->Item = c.Items[i + 1].get();
      if (rows.Values[i].empty()) {
        // Names at most five items but counts them all. With seven lacking, the text lists five
        // and the line after the loop adds " and 2 more".
        if (++count <= 5) lacking += std::string(count > 1 ? ", " : "") + "`" + items[i].Id + "`";
        continue;
      }
      assessed[i] = true;
      // The case numbers levels from 1, the row's vector from 0.
      for (int k = 1; k <= q.Count; ++k)
        a->Values[k] = rows.Values[i][static_cast<std::size_t>(k - 1)];
    }
    if (count > 5) lacking += " and " + std::to_string(count - 5) + " more";
    if (count > 0)
      warnings.Add(TWarningKind::NoAssessment, 0, "",
                   "expert `" + rows.Id + "` has no row for " +
                       (count == 1 ? "item " + lacking + "; its values are missing"
                                   : std::to_string(count) + " items (" + lacking +
                                         "); their values are missing"));
  }
  // With no experts at all every item would be reported, so the warning is left out. Otherwise it
  // names items no row mentions; a row with only empty cells is enough to prevent it.
  if (!experts.empty()) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (assessed[i]) continue;
      warnings.Add(TWarningKind::NotInOtherFile, 0, "",
                   "item `" + items[i].Id + "` of " + realisationsName +
                       " has no row here: no expert has assessed it");
    }
  }
  // One warning for both tables together, as ReadItems and ReadAssessments add to the same
  // counter.
  if (rounded > 0)
    warnings.Add(TWarningKind::Rounded, 0, "",
                 std::to_string(rounded) + (rounded == 1 ? " value has" : " values have") +
                     " more than the 6 significant digits the case files keep; the case holds "
                     "them rounded");
  warnings.MoveTo(out.Warnings);
  out.Ok = true;
  return out;
}

}  // namespace orvane
