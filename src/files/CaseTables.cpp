#include "files/CaseTables.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "files/CaseFileRead.h"
#include "files/CaseLoad.h"
#include "files/CsvFormat.h"
#include "files/LineFields.h"
#include "files/LineReader.h"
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

// Each written item's place in the list of written items.
std::unordered_map<const TItemRec*, std::size_t> PlacesOf(
    const std::vector<const TItemRec*>& items) {
  std::unordered_map<const TItemRec*, std::size_t> places;
  for (std::size_t n = 0; n < items.size(); ++n) places.emplace(items[n], n);
  return places;
}

// The expert's first assessment of each written item, by the item's place;
// null where it has none. An expert's list is usually in item order, which
// finds each place without the lookup.
void AssessmentsByPlace(const TExpertRec& x, const std::vector<const TItemRec*>& items,
                        const std::unordered_map<const TItemRec*, std::size_t>& places,
                        std::vector<const TAssessRec*>& byPlace) {
  byPlace.assign(items.size(), nullptr);
  for (int k = 1; k <= MaxAssessments; ++k) {
    const TAssessRec* a = x.Assess[k].get();
    if (a == nullptr || a->Item == nullptr) continue;
    std::size_t place = items.size();
    if (static_cast<std::size_t>(k) <= items.size() && items[k - 1] == a->Item) {
      place = static_cast<std::size_t>(k - 1);
    } else if (const auto it = places.find(a->Item); it != places.end()) {
      place = it->second;
    }
    if (place < items.size() && byPlace[place] == nullptr) byPlace[place] = a;
  }
}

// A row of cells: each cell after the first follows a ",".
class TCsvLine {
 public:
  void Cell(std::string_view text) {
    if (cells_++ > 0) line_.push_back(',');
    AppendCsvCell(line_, text);
  }
  void Number(float value) { Cell(CsvNumber(value)); }
  template <class Sink>
  void WriteTo(Sink& sink) {
    line_.append("\r\n");
    sink.Write(line_);
    line_.clear();
    cells_ = 0;
  }

 private:
  std::string line_;
  int cells_ = 0;
};

template <class Sink>
void EmitAssessmentsTable(const TCase& c, const std::vector<const TItemRec*>& items, Sink& sink) {
  const int nq =
      c.Quantiles.Count >= 1 && c.Quantiles.Count <= MaxQuantiles ? c.Quantiles.Count : 0;
  TCsvLine line;
  line.Cell(ExpertColumn);
  line.Cell(ItemColumn);
  for (int k = 1; k <= nq; ++k) line.Cell(LevelColumnName(c.Quantiles.Levels[k]));
  line.Cell(ExpertNameColumn);
  line.Cell(ExpertFilteredColumn);
  line.WriteTo(sink);
  const auto places = PlacesOf(items);
  std::vector<const TAssessRec*> byPlace;
  for (const TExpertRec* x : WrittenExperts(c)) {
    AssessmentsByPlace(*x, items, places, byPlace);
    for (std::size_t n = 0; n < items.size(); ++n) {
      if (byPlace[n] == nullptr) continue;
      line.Cell(x->Id.str());
      line.Cell(items[n]->Id.str());
      // The experts' own answers, also while Bayesian updates replace them.
      for (int k = 1; k <= nq; ++k) line.Number(OwnValue(c, *byPlace[n], k));
      line.Cell(x->FullName.str());
      line.Cell(x->Filtered ? "F" : "");
      line.WriteTo(sink);
    }
  }
}

template <class Sink>
void EmitRealisationsTable(const std::vector<const TItemRec*>& items, Sink& sink) {
  TCsvLine line;
  for (const char* name :
       {ItemColumn, RealisationColumn, ScaleColumn, FullNameColumn, FilteredColumn})
    line.Cell(name);
  line.WriteTo(sink);
  for (const TItemRec* item : items) {
    line.Cell(item->Id.str());
    line.Number(item->Realization);
    line.Cell(item->Scale.str());
    line.Cell(item->FullName.str());
    line.Cell(item->Filtered ? "F" : "");
    line.WriteTo(sink);
  }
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
  TTableReader(std::string name, const std::vector<std::string>& header)
      : name_(std::move(name)), header_(header) {}

  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Header() const { return header_; }

  std::string At(int row, int column) const {
    std::string at = name_;
    if (row > 0) at += ", row " + std::to_string(row);
    if (column > 0) {
      at += ", column " + std::to_string(column);
      const auto c = static_cast<std::size_t>(column - 1);
      if (c < header_.size() && !header_[c].empty()) at += " (" + header_[c] + ")";
    }
    return at;
  }

 private:
  std::string name_;
  const std::vector<std::string>& header_;
};

// One row of data: its cells and its number in the file.
struct TTableRow {
  const std::vector<std::string>& Cells;
  int Number;

  // A cell (0-based), trimmed of blanks and control characters as the case
  // files' fields are.
  std::string_view Cell(int column) const {
    return lines::Trim(Cells[static_cast<std::size_t>(column)]);
  }
};

struct TColumns {
  std::map<std::string, int> Named;  // lower-case name -> 0-based column
  std::vector<int> Others;           // columns with no known name, in order
  std::vector<int> Ignored;          // those of them the table leaves out

  int Of(const char* name) const {
    const auto it = Named.find(name);
    return it == Named.end() ? -1 : it->second;
  }
};

// Finds the known columns by their names (in any letter case; `aliases` maps
// other names to them). A known column given twice is refused.
bool FindColumns(const TTableReader& t, const std::vector<std::string>& known,
                 const std::map<std::string, std::string>& aliases, TColumns& cols,
                 std::string& message) {
  const auto& header = t.Header();
  for (std::size_t k = 0; k < header.size(); ++k) {
    std::string name = LowerAscii(header[k]);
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

// A header of one cell that holds another separator: the table was read
// with the wrong one.
std::string SeparatorHint(const TTableReader& t) {
  if (t.Header().size() != 1) return {};
  const std::string& cell = t.Header()[0];
  for (const char* other : {",", ";", "\t"}) {
    if (cell.find(other) == std::string::npos) continue;
    const std::string name = other[0] == '\t' ? "tab" : "\"" + std::string(other) + "\"";
    return " (its header is one cell: give --delimiter " + name + " for cells separated by " +
           (other[0] == '\t' ? std::string("tabs") : name) + ")";
  }
  return {};
}

bool HasRequiredColumns(const TTableReader& t, const TColumns& cols,
                        std::initializer_list<const char*> required, std::string& message) {
  for (const char* name : required) {
    if (cols.Named.count(name) > 0) continue;
    message = t.Name() + ": the table has no column " + name + SeparatorHint(t);
    return false;
  }
  return true;
}

// "a", "a and b", "a, b and c".
std::string JoinedWithAnd(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
    text += parts[k];
  }
  return text;
}

// The warning that names the columns a table leaves out, as "column 7
// (notes)"; empty when it leaves out none.
std::string IgnoredColumnsText(const TTableReader& t, const std::vector<int>& ignored,
                               const char* table) {
  if (ignored.empty()) return {};
  std::vector<std::string> names;
  for (const int k : ignored) {
    const std::string& heading = t.Header()[static_cast<std::size_t>(k)];
    names.push_back(std::to_string(k + 1) + " (" +
                    (heading.empty() ? std::string("without a heading") : heading) + ")");
  }
  const bool one = names.size() == 1;
  return std::string(one ? "column " : "columns ") + JoinedWithAnd(names) +
         (one ? " is not a column of the " : " are not columns of the ") + table + " table and " +
         (one ? "is" : "are") + " ignored";
}

bool HasControlCharacter(std::string_view s) {
  // Without the cast, bytes above 127 would be negative where char is signed, and accented letters
  // would count as control characters.
  for (const char ch : s)
    if (static_cast<unsigned char>(ch) < 32) return true;
  return false;
}

// How to mend a text too long for its field.
std::string ShortenHint(std::string_view what) {
  if (what == "expert id")
    return ": shorten it in the table (the expert's full name, in expert_name, holds " +
           std::to_string(ExpertNameLen) + ")";
  if (what == "item id")
    return ": shorten it in both tables (the item's full name, in full_name, holds " +
           std::to_string(ItemNameLen) + ")";
  return ": shorten it in the table";
}

// An id or a name for a field of `width` characters: refused when it is
// longer, or holds a control character, or (an id) is empty. The leading "'"
// that guards a text a spreadsheet would run is taken back, and a name of NA
// is R's missing text: no name.
bool TakeText(const TTableReader& t, const TTableRow& row, int column, std::size_t width,
              const char* what, bool required, std::string& out, std::string& message) {
  std::string text = CellTextOf(row.Cell(column));
  if (!required && text == "NA") text.clear();
  const auto at = [&] { return t.At(row.Number, column + 1) + ": "; };
  if (required && text.empty()) {
    message = at() + "the " + std::string(what) + " is empty";
    return false;
  }
  if (HasControlCharacter(text)) {
    message = at() + "the " + std::string(what) + " holds a control character";
    return false;
  }
  if (text.size() > width) {
    message = at() + "the " + std::string(what) + " `" + std::string(text) + "` has " +
              std::to_string(text.size()) + " characters; the case files hold " +
              std::to_string(width) + ShortenHint(what);
    return false;
  }
  out.assign(text);
  return true;
}

// The word R and pandas write for a missing value, in any letter case.
bool IsMissingWord(std::string_view text) { return SameId(text, "NA") || SameId(text, "NaN"); }

bool TakeMark(const TTableReader& t, const TTableRow& row, int column, bool& marked,
              std::string& message) {
  const std::string_view text = row.Cell(column);
  if (text.empty() || IsMissingWord(text) || text == "F" || text == "f") {
    marked = text == "F" || text == "f";
    return true;
  }
  message = t.At(row.Number, column + 1) + ": \"" + std::string(text) +
            "\" is not a filter mark; write F or leave the cell empty";
  return false;
}

// Whether the case files keep the value as it is: its 14-character form
// reads back as the same single.
bool KeptByCaseFiles(float value) {
  float back = 0;
  return ReadWrittenNumber(Scientific14(value), back) && back == value;
}

// What the values of one table came to: how many the case files round, and
// how many are too near to 0 for a single and read as 0 (with the first).
struct TValueNotes {
  int Rounded = 0;
  int Tiny = 0;
  std::string FirstTiny;  // "row 4, column 3"
};

// A number written with a digit other than 0 before its exponent.
bool WrittenNonZero(std::string_view text) {
  for (const char ch : text) {
    if (ch == 'e' || ch == 'E') break;
    if (ch >= '1' && ch <= '9') return true;
  }
  return false;
}

// A value cell: empty, NA or NaN for a missing value, else a number the case
// files can hold; a value with more digits than they keep is counted.
bool TakeValue(const TTableReader& t, const TTableRow& row, int column, float& value,
               TValueNotes& notes, std::string& message) {
  const std::string_view text = row.Cell(column);
  const auto at = [&] { return t.At(row.Number, column + 1) + ": "; };
  if (text.empty() || IsMissingWord(text)) {
    value = MissingValue;
    return true;
  }
  if (!HasNumberForm(text)) {
    message = at() + "\"" + std::string(text) + "\" is not a number" +
              (text.find(',') != std::string_view::npos ? " (the decimal separator is \".\")" : "");
    return false;
  }
  const auto v = ParseNumberToken(text);
  if (!v) {
    message = at() + "\"" + std::string(text) + "\" is beyond the range of a stored value";
    return false;
  }
  if (!IsPresent(*v) && *v != MissingValue) {
    message = at() + std::string(text) +
              " cannot be stored: in the case files a value at or below -999.5 is a missing "
              "value; leave the cell empty or write NA for a missing value, or give the item's "
              "values in units that keep them above -999.5";
    return false;
  }
  value = *v;
  if (IsPresent(value) && !KeptByCaseFiles(value)) ++notes.Rounded;
  if (value == 0 && WrittenNonZero(text) && notes.Tiny++ == 0)
    notes.FirstTiny =
        "row " + std::to_string(row.Number) + ", column " + std::to_string(column + 1);
  return true;
}

// The warnings about the ids and names of a table that a spreadsheet would
// run as formulas, each said once where it is first read.
class TFormulaTexts {
 public:
  void Check(const TTableReader& t, int row, int column, const char* what,
             const std::string& text) {
    if (column < 0 || !RunsAsFormula(text)) return;
    texts_.push_back(t.At(row, column + 1) + ": the " + what + " `" + text + "` begins with \"" +
                     text.substr(0, 1) + "\", which a spreadsheet runs as a formula");
  }
  void MoveTo(std::vector<TCaseWarning>& out) {
    TWarningCollector warnings("");
    for (std::string& text : texts_)
      warnings.Add(TWarningKind::FormulaText, 0, "", std::move(text));
    warnings.MoveTo(out);
    texts_.clear();
  }

 private:
  std::vector<std::string> texts_;
};

// The warnings of a table about its values, for its collector.
void AddValueWarnings(const TValueNotes& notes, TWarningCollector& warnings) {
  if (notes.Rounded > 0)
    warnings.Add(TWarningKind::Rounded, 0, "",
                 std::to_string(notes.Rounded) +
                     (notes.Rounded == 1 ? " value has" : " values have") +
                     " more than the 6 significant digits the case files keep; the case holds "
                     "them rounded");
  if (notes.Tiny > 0)
    warnings.Add(TWarningKind::Underflow, 0, "",
                 notes.Tiny == 1 ? "1 value is nearer to 0 than a stored value can be and is "
                                   "read as 0 (" +
                                       notes.FirstTiny + ")"
                                 : std::to_string(notes.Tiny) +
                                       " values are nearer to 0 than a stored value can be and "
                                       "are read as 0 (the first on " +
                                       notes.FirstTiny + ")");
}

// A level column's heading: a percentage, with or without "%".
std::optional<float> HeadingPercent(std::string_view heading) {
  if (!heading.empty() && heading.back() == '%') heading.remove_suffix(1);
  return ParseNumberToken(heading);
}

// Which of the columns no known name heads hold the levels: without --levels
// those headed by a percentage; with it the same when there are as many as
// it gives levels or no others have a heading, else the first that have a
// heading. The rest are left out.
std::vector<int> LevelColumns(const TTableReader& t, const std::size_t given, TColumns& cols) {
  std::vector<int> headed, percent;
  for (const int k : cols.Others) {
    const std::string& heading = t.Header()[static_cast<std::size_t>(k)];
    if (heading.empty()) continue;
    headed.push_back(k);
    if (HeadingPercent(heading)) percent.push_back(k);
  }
  std::vector<int> levels = percent;
  if (given > 0 && percent.size() != given && (percent.empty() || percent.size() < headed.size()))
    levels.assign(headed.begin(),
                  headed.begin() + static_cast<long>(std::min(given, headed.size())));
  for (const int k : cols.Others)
    if (std::find(levels.begin(), levels.end(), k) == levels.end()) cols.Ignored.push_back(k);
  return levels;
}

// The quantile set of the level columns: from `given` when there is one,
// else from their headings ("5%", "5", "12.5%"). The levels must increase
// between 0 and 100 and be what the assessments file's header can hold.
bool TakeLevels(const TTableReader& t, const std::vector<int>& columns,
                const std::vector<std::string>& given, TQuantileSet& q, std::string& message) {
  const auto& header = t.Header();
  if (columns.empty()) return true;
  if (columns.size() > static_cast<std::size_t>(MaxQuantiles)) {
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
    const std::optional<float> fromHeading = HeadingPercent(heading);
    if (!heading.empty() && heading.back() == '%') heading.remove_suffix(1);
    std::optional<float> percent = fromHeading;
    if (!given.empty()) {
      percent = ParseNumberToken(lines::Trim(given[k]));
      if (!percent) {
        message = "--levels: \"" + given[k] + "\" is not a percentage";
        return false;
      }
    }
    const std::string at = t.At(1, columns[k] + 1) + ": ";
    if (!given.empty() && fromHeading && *fromHeading != *percent) {
      message = at + "the column is headed " + std::string(heading) + "% and --levels gives " +
                given[k] + "%";
      return false;
    }
    const float level = static_cast<float>(static_cast<long double>(*percent) / 100.0L);
    if (!(*percent > 0) || !(*percent < 100)) {
      message = at + "a quantile level lies between 0% and 100%";
      return false;
    }
    if (k > 0 && !(level > q.Levels[k])) {
      message = at + "the quantile levels must increase from column to column";
      return false;
    }
    q.Levels[k + 1] = level;
  }
  // The header line of the assessments file holds each level in 4 characters.
  auto check = std::make_unique<TCase>();
  if (!ParseHeaderLine(*check, HeaderLineFor(q)) || check->Quantiles.Count != q.Count) {
    message = t.Name() + ": the levels cannot be written in the assessments file's header";
    return false;
  }
  for (int k = 1; k <= q.Count; ++k) {
    if (check->Quantiles.Levels[k] == q.Levels[k]) continue;
    message = t.At(1, columns[static_cast<std::size_t>(k - 1)] + 1) +
              ": the assessments file's header cannot hold this level (4 characters of percent)";
    return false;
  }
  UpdateMasses(q);
  return true;
}

// Ids compare in any letter case, as SameId compares them.
std::string IdKey(std::string_view id) { return AsciiUpper(std::string(id)); }

constexpr const char* kLetterCaseNote = " (ids are compared ignoring letter case)";

// One checked row of the realisations table. Row is kept so that a later duplicate can name the
// row that came first.
struct TItemRow {
  std::string Id, Name, Scale;
  float Realisation = MissingValue;
  bool Filtered = false;
  int Row = 0;
};

// The items of the realisations table, row by row.
class TItemsTable {
 public:
  explicit TItemsTable(const TTableReader& t) : t_(t) {}

  bool TakeHeader(std::string& message) {
    if (!FindColumns(t_,
                     {ItemColumn, RealisationColumn, ScaleColumn, FullNameColumn, FilteredColumn},
                     {{"id", ItemColumn},
                      {"realization", RealisationColumn},
                      {"name", FullNameColumn},
                      {"fullname", FullNameColumn}},
                     cols_, message))
      return false;
    cols_.Ignored = cols_.Others;
    return HasRequiredColumns(t_, cols_, {ItemColumn, RealisationColumn, ScaleColumn}, message);
  }

  bool TakeRow(const TTableRow& row, std::string& message) {
    TItemRow item;
    item.Row = row.Number;
    const int idColumn = cols_.Of(ItemColumn);
    if (!TakeText(t_, row, idColumn, ItemIdLen, "item id", true, item.Id, message)) return false;
    const auto [earlier, fresh] = index_.try_emplace(IdKey(item.Id), Items.size());
    if (!fresh) {
      const TItemRow& first = Items[earlier->second];
      message = t_.At(item.Row, idColumn + 1) + ": item `" + item.Id + "` is on row " +
                std::to_string(first.Row) + " already" +
                (first.Id != item.Id ? ", as `" + first.Id + "`" + kLetterCaseNote : "");
      return false;
    }
    if (!TakeValue(t_, row, cols_.Of(RealisationColumn), item.Realisation, Notes, message))
      return false;
    const std::string_view scale = row.Cell(cols_.Of(ScaleColumn));
    if (!SameId(scale, ScaleWords[ScaleUni]) && !SameId(scale, ScaleWords[ScaleLog])) {
      message = t_.At(item.Row, cols_.Of(ScaleColumn) + 1) + ": \"" + std::string(scale) +
                "\" is not a scale; write UNI or LOG";
      return false;
    }
    item.Scale = std::string(scale);
    if (cols_.Of(FullNameColumn) >= 0 && !TakeText(t_, row, cols_.Of(FullNameColumn), ItemNameLen,
                                                   "full name", false, item.Name, message))
      return false;
    if (cols_.Of(FilteredColumn) >= 0 &&
        !TakeMark(t_, row, cols_.Of(FilteredColumn), item.Filtered, message))
      return false;
    if (Items.size() == static_cast<std::size_t>(MaxItems)) {
      message = t_.At(item.Row, 0) + ": more than " + std::to_string(MaxItems) +
                " items, which the case files cannot hold";
      return false;
    }
    Formulas.Check(t_, item.Row, idColumn, "item id", item.Id);
    Formulas.Check(t_, item.Row, cols_.Of(FullNameColumn), "full name", item.Name);
    Items.push_back(std::move(item));
    return true;
  }

  // The index of the item with this id; Items.size() when there is none.
  std::size_t Find(std::string_view id) const {
    const auto it = index_.find(IdKey(id));
    return it == index_.end() ? Items.size() : it->second;
  }

  // The columns that are left out, for the warning.
  std::string IgnoredText() const { return IgnoredColumnsText(t_, cols_.Ignored, "realisations"); }

  std::vector<TItemRow> Items;
  TValueNotes Notes;
  TFormulaTexts Formulas;

 private:
  const TTableReader& t_;
  TColumns cols_;
  std::unordered_map<std::string, std::size_t> index_;
};

struct TExpertRows {
  std::string Id, Name;
  bool Filtered = false;
  int Row = 0;             // its first row
  std::vector<int> RowOf;  // [item index]: the row that gave its values, 0 for none
  TExpertRec* Record = nullptr;
};

// The rows of the assessments table, each put into the case as it is read:
// an expert's record, with an assessment of every item, on its first row.
class TAssessmentsTable {
 public:
  TAssessmentsTable(TCase& c, const TTableReader& t, const TItemsTable& items,
                    const std::string& itemsName)
      : c_(c), t_(t), items_(items), itemsName_(itemsName) {}

  bool TakeHeader(const std::vector<std::string>& given, std::string& message) {
    if (!FindColumns(t_, {ExpertColumn, ItemColumn, ExpertNameColumn, ExpertFilteredColumn},
                     {{"expert_full_name", ExpertNameColumn}}, cols_, message) ||
        !HasRequiredColumns(t_, cols_, {ExpertColumn, ItemColumn}, message))
      return false;
    levels_ = LevelColumns(t_, given.size(), cols_);
    return TakeLevels(t_, levels_, given, Levels, message);
  }

  bool TakeRow(const TTableRow& row, std::string& message) {
    if (levels_.empty()) {
      message = NoLevelsMessage();
      return false;
    }
    std::string& id = id_;
    std::string& itemId = itemId_;
    std::string& name = name_;
    name.clear();
    bool filtered = false;
    if (!TakeText(t_, row, cols_.Of(ExpertColumn), ExpertIdLen, "expert id", true, id, message) ||
        !TakeText(t_, row, cols_.Of(ItemColumn), ItemIdLen, "item id", true, itemId, message))
      return false;
    if (cols_.Of(ExpertNameColumn) >= 0 &&
        !TakeText(t_, row, cols_.Of(ExpertNameColumn), ExpertNameLen, "expert name", false, name,
                  message))
      return false;
    if (cols_.Of(ExpertFilteredColumn) >= 0 &&
        !TakeMark(t_, row, cols_.Of(ExpertFilteredColumn), filtered, message))
      return false;
    const std::size_t item = items_.Find(itemId);
    if (item == items_.Items.size()) {
      message = t_.At(row.Number, cols_.Of(ItemColumn) + 1) + ": item `" + itemId + "` is not in " +
                itemsName_;
      return false;
    }
    TExpertRows* x = ExpertOf(id, name, filtered, row.Number, message);
    if (x == nullptr) return false;
    if (x->RowOf[item] > 0) {
      const std::string& firstItem = items_.Items[item].Id;
      message = t_.At(row.Number, 0) + ": expert `" + id + "` and item `" + itemId +
                "` are on row " + std::to_string(x->RowOf[item]) + " already";
      if (x->Id != id || firstItem != itemId)
        message += ", as `" + x->Id + "` and `" + firstItem + "`" + kLetterCaseNote;
      return false;
    }
    TAssessRec& a = *x->Record->Assess[item + 1];
    int given = 0;
    for (std::size_t k = 0; k < levels_.size(); ++k) {
      if (!TakeValue(t_, row, levels_[k], a.Values[k + 1], Notes, message)) return false;
      if (IsNotMarker(a.Values[k + 1])) ++given;
    }
    const int count = static_cast<int>(levels_.size());
    if (given > 0 && given < count)
      Partial.push_back({row.Number, PartialAssessmentText(id, itemId, given, count)});
    x->RowOf[item] = row.Number;
    return true;
  }

  std::string IgnoredText() const { return IgnoredColumnsText(t_, cols_.Ignored, "assessments"); }

  TQuantileSet Levels;
  std::vector<TExpertRows> Experts;
  TValueNotes Notes;
  TFormulaTexts Formulas;
  // The rows with some but not all of their quantiles, and what to say of each.
  struct TPartial {
    int Row;
    std::string Text;
  };
  std::vector<TPartial> Partial;

 private:
  // A table whose columns hold no levels: those that could, named.
  std::string NoLevelsMessage() const {
    std::string message =
        t_.Name() + ": the table has no quantile level columns (such as 5%, 50%, 95%)";
    std::vector<std::string> headed;
    for (const int k : cols_.Ignored)
      if (!t_.Header()[static_cast<std::size_t>(k)].empty())
        headed.push_back(t_.Header()[static_cast<std::size_t>(k)]);
    if (headed.empty()) return message;
    const bool one = headed.size() == 1;
    return message + (one ? "; the column " : "; the columns ") + JoinedWithAnd(headed) +
           (one ? " is headed by no percentage: give its level"
                : " are headed by no percentage: give their levels") +
           " with --levels" + (headed.size() == 3 ? " (such as --levels 5,50,95)" : "");
  }

  // The expert of a row: found by its id, or made with its record on its
  // first row; null with the message when it cannot be.
  TExpertRows* ExpertOf(const std::string& id, const std::string& name, bool filtered, int row,
                        std::string& message) {
    const auto [found, fresh] = index_.try_emplace(IdKey(id), Experts.size());
    if (!fresh) {
      TExpertRows& x = Experts[found->second];
      if (x.Name == name && x.Filtered == filtered) return &x;
      const bool nameDiffers = x.Name != name;
      const int c = nameDiffers ? cols_.Of(ExpertNameColumn) : cols_.Of(ExpertFilteredColumn);
      message = t_.At(row, c + 1) + ": expert `" + id + "` has another " +
                (nameDiffers ? "name" : "filter mark") + " on row " + std::to_string(x.Row);
      return nullptr;
    }
    if (Experts.size() == static_cast<std::size_t>(MaxExperts)) {
      index_.erase(found);
      message = t_.At(row, 0) + ": more than " + std::to_string(MaxExperts) +
                " experts, which the case files cannot hold";
      return nullptr;
    }
    const std::size_t itemCount = items_.Items.size();
    TExpertRec* record = NewExpertAt(c_, id, name, static_cast<int>(Experts.size()) + 1);
    if (record == nullptr) throw std::bad_alloc();
    record->Filtered = filtered;
    for (std::size_t i = 0; i < itemCount; ++i) {
      TAssessRec* a = NewAssessmentAt(*record, static_cast<int>(i) + 1);
      if (a == nullptr) throw std::bad_alloc();
      a->Item = c_.Items[i + 1].get();
    }
    Formulas.Check(t_, row, cols_.Of(ExpertColumn), "expert id", id);
    Formulas.Check(t_, row, cols_.Of(ExpertNameColumn), "expert name", name);
    Experts.push_back({id, name, filtered, row, std::vector<int>(itemCount, 0), record});
    return &Experts.back();
  }

  TCase& c_;
  const TTableReader& t_;
  const TItemsTable& items_;
  const std::string& itemsName_;
  TColumns cols_;
  std::vector<int> levels_;  // the level columns, in order
  std::unordered_map<std::string, std::size_t> index_;
  std::string id_, itemId_, name_;
};

// The lines of a table file; a read error is kept for the message.
class TCsvFileLines final : public ICsvLines {
 public:
  // No line is too long for a table: a row runs to its line end.
  explicit TCsvFileLines(const std::string& path)
      : reader_(path, std::numeric_limits<std::size_t>::max()) {}

  bool Next(std::string_view& line, bool& ended) override {
    if (!reader_.Next(line)) return false;
    ended = reader_.LineEnded();
    return true;
  }
  std::string Error() const override { return reader_.error(); }
  bool ok() const { return reader_.ok(); }

 private:
  LineReader reader_;
};

void ReadToEnd(ICsvLines& lines) {
  std::string_view line;
  bool ended = false;
  while (lines.Next(line, ended)) {
  }
}

// The import's messages in the order it gives them: a table that cannot be
// read (the assessments first), then a table that is not well-formed (the
// realisations first), then what cannot be taken, the realisations table's
// before the assessments table's. The first of them is the import's message.
struct TImportProblems {
  std::string Form, Content;
  void FormProblem(const std::string& name, const std::vector<std::string>& header,
                   const TCsvProblem& problem) {
    if (Form.empty())
      Form = TTableReader(name, header).At(problem.Row, problem.Column) + ": " + problem.Text;
  }
  bool Any() const { return !Form.empty() || !Content.empty(); }
};

// The case from the two tables' lines: each table read row by row and put
// into the case as it goes; the whole of both tables is read, so that the
// message is the one the order above puts first.
TTablesRead MakeCaseFromTables(TCase& c, ICsvLines& assessmentLines,
                               const std::string& assessmentsName, ICsvLines& realisationLines,
                               const std::string& realisationsName,
                               const std::vector<std::string>& levels, char separator) {
  TTablesRead out;
  TImportProblems problems;
  TCsvProblem problem;
  std::vector<std::string> cells;
  int rowNumber = 0;

  TCsvRowReader itemRows(realisationLines, separator);
  const bool itemHeader = itemRows.ReadHeader(problem);
  const TTableReader itemsReader(realisationsName, itemRows.Header());
  TItemsTable items(itemsReader);
  if (!itemHeader) {
    problems.FormProblem(realisationsName, itemRows.Header(), problem);
  } else {
    items.TakeHeader(problems.Content);
    while (itemRows.NextRow(cells, rowNumber, problem)) {
      if (problems.Content.empty()) items.TakeRow({cells, rowNumber}, problems.Content);
    }
    if (!problem.Text.empty()) problems.FormProblem(realisationsName, itemRows.Header(), problem);
  }
  ReadToEnd(realisationLines);

  // The records of the items, for the experts' assessments to refer to.
  if (!problems.Any()) {
    for (std::size_t i = 0; i < items.Items.size(); ++i) {
      const TItemRow& row = items.Items[i];
      TItemRec* item = NewItemAt(c, row.Id, row.Name, static_cast<int>(i) + 1);
      if (item == nullptr) throw std::bad_alloc();
      item->Scale = row.Scale;
      item->Realization = row.Realisation;
      item->HasRealization = IsPresent(row.Realisation);
      item->Filtered = row.Filtered;
    }
  }

  TCsvRowReader assessRows(assessmentLines, separator);
  const bool assessHeader = assessRows.ReadHeader(problem);
  const TTableReader assessReader(assessmentsName, assessRows.Header());
  TAssessmentsTable assessments(c, assessReader, items, realisationsName);
  if (!assessHeader) {
    problems.FormProblem(assessmentsName, assessRows.Header(), problem);
  } else {
    if (!problems.Any()) assessments.TakeHeader(levels, problems.Content);
    while (assessRows.NextRow(cells, rowNumber, problem)) {
      if (!problems.Any()) assessments.TakeRow({cells, rowNumber}, problems.Content);
    }
    if (!problem.Text.empty()) problems.FormProblem(assessmentsName, assessRows.Header(), problem);
  }
  ReadToEnd(assessmentLines);

  const std::string unread =
      !assessmentLines.Error().empty() ? assessmentLines.Error() : realisationLines.Error();
  if (!unread.empty() || problems.Any()) {
    FreeCaseRecords(c);
    out.Message = !unread.empty()          ? unread
                  : !problems.Form.empty() ? problems.Form
                                           : problems.Content;
    return out;
  }

  // The case as the readers would leave it: every expert with an assessment
  // of every item, in item order; the experts not yet counted.
  const TQuantileSet& q = assessments.Levels;
  if (q.Count > 0) {
    c.Quantiles = q;
    c.HeaderLine = HeaderLineFor(q);
  }
  // The assessments table's warnings, then the realisations table's, then
  // the texts a spreadsheet would run.
  TWarningCollector itemWarnings(realisationsName);
  if (const std::string ignored = items.IgnoredText(); !ignored.empty())
    itemWarnings.Add(TWarningKind::IgnoredColumns, 0, "", ignored);
  AddValueWarnings(items.Notes, itemWarnings);
  TWarningCollector warnings(assessmentsName);
  if (const std::string ignored = assessments.IgnoredText(); !ignored.empty())
    warnings.Add(TWarningKind::IgnoredColumns, 0, "", ignored);
  for (const auto& partial : assessments.Partial)
    warnings.Add(TWarningKind::PartialAssessment, partial.Row, "", partial.Text);
  std::vector<bool> assessed(items.Items.size(), false);
  for (const TExpertRows& rows : assessments.Experts) {
    std::string lacking;
    int count = 0;
    for (std::size_t i = 0; i < items.Items.size(); ++i) {
      if (rows.RowOf[i] == 0) {
        if (++count <= 5)
          lacking += std::string(count > 1 ? ", " : "") + "`" + items.Items[i].Id + "`";
        continue;
      }
      assessed[i] = true;
    }
    if (count > 5) lacking += " and " + std::to_string(count - 5) + " more";
    if (count > 0)
      warnings.Add(TWarningKind::NoAssessment, 0, "",
                   "expert `" + rows.Id + "` has no row for " +
                       (count == 1 ? "item " + lacking + "; its values are missing"
                                   : std::to_string(count) + " items (" + lacking +
                                         "); their values are missing"));
  }
  if (!assessments.Experts.empty()) {
    for (std::size_t i = 0; i < items.Items.size(); ++i) {
      if (assessed[i]) continue;
      warnings.Add(TWarningKind::NotInOtherFile, 0, "",
                   "item `" + items.Items[i].Id + "` of " + realisationsName +
                       " has no row here: no expert has assessed it");
    }
  }
  // Each table says what it made of its own values.
  AddValueWarnings(assessments.Notes, warnings);
  warnings.MoveTo(out.Warnings);
  itemWarnings.MoveTo(out.Warnings);
  assessments.Formulas.MoveTo(out.Warnings);
  items.Formulas.MoveTo(out.Warnings);
  out.Ok = true;
  return out;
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
  const std::vector<const TItemRec*> items = WrittenItems(c);
  StringSink assessments, realisations;
  EmitAssessmentsTable(c, items, assessments);
  EmitRealisationsTable(items, realisations);
  return {std::move(assessments.text), std::move(realisations.text)};
}

void WriteCaseTables(const TCase& c, SafeFileWriter& assessments, SafeFileWriter& realisations) {
  const std::vector<const TItemRec*> items = WrittenItems(c);
  EmitAssessmentsTable(c, items, assessments);
  EmitRealisationsTable(items, realisations);
}

TTablesRead CaseFromTables(TCase& c, std::string_view assessments,
                           const std::string& assessmentsName, std::string_view realisations,
                           const std::string& realisationsName,
                           const std::vector<std::string>& levels, char separator) {
  TCsvTextLines assessmentLines(assessments);
  TCsvTextLines realisationLines(realisations);
  return MakeCaseFromTables(c, assessmentLines, assessmentsName, realisationLines, realisationsName,
                            levels, separator);
}

TTablesRead CaseFromTableFiles(TCase& c, const std::string& assessmentsPath,
                               const std::string& realisationsPath,
                               const std::vector<std::string>& levels, char separator) {
  TTablesRead out;
  TCsvFileLines assessmentLines(assessmentsPath);
  if (!assessmentLines.ok()) {
    out.Message = assessmentLines.Error();
    return out;
  }
  TCsvFileLines realisationLines(realisationsPath);
  if (!realisationLines.ok()) {
    // A read error of the assessments table, which is opened first, comes first.
    ReadToEnd(assessmentLines);
    out.Message = assessmentLines.ok() ? realisationLines.Error() : assessmentLines.Error();
    return out;
  }
  return MakeCaseFromTables(c, assessmentLines, assessmentsPath, realisationLines, realisationsPath,
                            levels, separator);
}

}  // namespace orvane
