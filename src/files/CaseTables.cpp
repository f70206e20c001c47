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
  const int last = c.ExpertCount > 0 ? c.ExpertCount : MaxExperts;
  for (int e = 1; e <= last; ++e) {
    const TExpertRec* x = c.Experts[e].get();
    if (x != nullptr && !x->Id.empty()) experts.push_back(x);
  }
  return experts;
}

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

bool HasRequiredColumns(const TTableReader& t, const TColumns& cols,
                        std::initializer_list<const char*> required, std::string& message) {
  for (const char* name : required) {
    if (cols.Named.count(name) > 0) continue;
    message = t.Name() + ": the table has no column " + name +
              (t.Header().size() == 1 && t.Header()[0].find(';') != std::string::npos
                   ? " (the cells are separated by \",\")"
                   : "");
    return false;
  }
  return true;
}

bool HasControlCharacter(std::string_view s) {
  for (const char ch : s)
    if (static_cast<unsigned char>(ch) < 32) return true;
  return false;
}

// An id or a name for a field of `width` characters: refused when it is
// longer, or holds a control character, or (an id) is empty.
bool TakeText(const TTableReader& t, const TTableRow& row, int column, std::size_t width,
              const char* what, bool required, std::string& out, std::string& message) {
  const std::string_view text = row.Cell(column);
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
              std::to_string(width);
    return false;
  }
  out.assign(text);
  return true;
}

bool TakeMark(const TTableReader& t, const TTableRow& row, int column, bool& marked,
              std::string& message) {
  const std::string_view text = row.Cell(column);
  if (text.empty() || text == "F" || text == "f") {
    marked = !text.empty();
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

// A value cell: empty for a missing value, else a number the case files can
// hold; a value with more digits than they keep is counted.
bool TakeValue(const TTableReader& t, const TTableRow& row, int column, float& value, int& rounded,
               std::string& message) {
  const std::string_view text = row.Cell(column);
  const auto at = [&] { return t.At(row.Number, column + 1) + ": "; };
  if (text.empty()) {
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
              "value; leave the cell empty for one";
    return false;
  }
  value = *v;
  if (IsPresent(value) && !KeptByCaseFiles(value)) ++rounded;
  return true;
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
    if (!heading.empty() && heading.back() == '%') heading.remove_suffix(1);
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

struct TItemRow {
  std::string Id, Name, Scale;
  float Realisation = MissingValue;
  bool Filtered = false;
  int Row = 0;
};

// The items of the realisations table, row by row.
class TItemsTable {
 public:
  TItemsTable(const TTableReader& t, int& rounded) : t_(t), rounded_(rounded) {}

  bool TakeHeader(std::string& message) {
    return FindColumns(t_,
                       {ItemColumn, RealisationColumn, ScaleColumn, FullNameColumn, FilteredColumn},
                       {{"id", ItemColumn},
                        {"realization", RealisationColumn},
                        {"name", FullNameColumn},
                        {"fullname", FullNameColumn}},
                       cols_, message) &&
           HasRequiredColumns(t_, cols_, {ItemColumn, RealisationColumn, ScaleColumn}, message) &&
           RefuseOtherColumns(message);
  }

  bool TakeRow(const TTableRow& row, std::string& message) {
    TItemRow item;
    item.Row = row.Number;
    const int idColumn = cols_.Of(ItemColumn);
    if (!TakeText(t_, row, idColumn, ItemIdLen, "item id", true, item.Id, message)) return false;
    const auto [earlier, fresh] = index_.try_emplace(IdKey(item.Id), Items.size());
    if (!fresh) {
      message = t_.At(item.Row, idColumn + 1) + ": item `" + item.Id + "` is on row " +
                std::to_string(Items[earlier->second].Row) + " already";
      return false;
    }
    if (!TakeValue(t_, row, cols_.Of(RealisationColumn), item.Realisation, rounded_, message))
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
    Items.push_back(std::move(item));
    return true;
  }

  // The index of the item with this id; Items.size() when there is none.
  std::size_t Find(std::string_view id) const {
    const auto it = index_.find(IdKey(id));
    return it == index_.end() ? Items.size() : it->second;
  }

  std::vector<TItemRow> Items;

 private:
  bool RefuseOtherColumns(std::string& message) const {
    if (cols_.Others.empty()) return true;
    message = t_.At(1, cols_.Others.front() + 1) +
              ": not a column of the realisations table (item, realisation, scale, full_name, "
              "filtered)";
    return false;
  }

  const TTableReader& t_;
  int& rounded_;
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
                    const std::string& itemsName, int& rounded)
      : c_(c), t_(t), items_(items), itemsName_(itemsName), rounded_(rounded) {}

  bool TakeHeader(const std::vector<std::string>& given, std::string& message) {
    return FindColumns(t_, {ExpertColumn, ItemColumn, ExpertNameColumn, ExpertFilteredColumn},
                       {{"expert_full_name", ExpertNameColumn}}, cols_, message) &&
           HasRequiredColumns(t_, cols_, {ExpertColumn, ItemColumn}, message) &&
           TakeLevels(t_, cols_.Others, given, Levels, message);
  }

  bool TakeRow(const TTableRow& row, std::string& message) {
    if (cols_.Others.empty()) {
      message = t_.Name() + ": the table has no quantile level columns (such as 5%, 50%, 95%)";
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
      message = t_.At(row.Number, 0) + ": expert `" + id + "` and item `" + itemId +
                "` are on row " + std::to_string(x->RowOf[item]) + " already";
      return false;
    }
    TAssessRec& a = *x->Record->Assess[item + 1];
    int given = 0;
    for (std::size_t k = 0; k < cols_.Others.size(); ++k) {
      if (!TakeValue(t_, row, cols_.Others[k], a.Values[k + 1], rounded_, message)) return false;
      if (IsNotMarker(a.Values[k + 1])) ++given;
    }
    const int count = static_cast<int>(cols_.Others.size());
    if (given > 0 && given < count)
      Partial.push_back({row.Number, PartialAssessmentText(id, itemId, given, count)});
    x->RowOf[item] = row.Number;
    return true;
  }

  TQuantileSet Levels;
  std::vector<TExpertRows> Experts;
  // The rows with some but not all of their quantiles, and what to say of each.
  struct TPartial {
    int Row;
    std::string Text;
  };
  std::vector<TPartial> Partial;

 private:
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
    Experts.push_back({id, name, filtered, row, std::vector<int>(itemCount, 0), record});
    return &Experts.back();
  }

  TCase& c_;
  const TTableReader& t_;
  const TItemsTable& items_;
  const std::string& itemsName_;
  int& rounded_;
  TColumns cols_;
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
                               const std::vector<std::string>& levels) {
  TTablesRead out;
  TImportProblems problems;
  int roundedItems = 0, roundedAssessments = 0;
  TCsvProblem problem;
  std::vector<std::string> cells;
  int rowNumber = 0;

  TCsvRowReader itemRows(realisationLines);
  const bool itemHeader = itemRows.ReadHeader(problem);
  const TTableReader itemsReader(realisationsName, itemRows.Header());
  TItemsTable items(itemsReader, roundedItems);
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

  TCsvRowReader assessRows(assessmentLines);
  const bool assessHeader = assessRows.ReadHeader(problem);
  const TTableReader assessReader(assessmentsName, assessRows.Header());
  TAssessmentsTable assessments(c, assessReader, items, realisationsName, roundedAssessments);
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
  TWarningCollector warnings(assessmentsName);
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
  // Each table says how many of its own values are rounded.
  TWarningCollector itemWarnings(realisationsName);
  for (auto [collector, rounded] :
       {std::pair{&warnings, roundedAssessments}, std::pair{&itemWarnings, roundedItems}}) {
    if (rounded > 0)
      collector->Add(TWarningKind::Rounded, 0, "",
                     std::to_string(rounded) + (rounded == 1 ? " value has" : " values have") +
                         " more than the 6 significant digits the case files keep; the case "
                         "holds them rounded");
  }
  warnings.MoveTo(out.Warnings);
  itemWarnings.MoveTo(out.Warnings);
  out.Ok = true;
  return out;
}

}  // namespace

std::string LevelColumnName(float level) {
  // The percentage as the header parser reads it: stored as single, divided
  // by 100 in 80 bits and stored again; the shortest text that does so.
  const long double percent = static_cast<long double>(level) * 100.0L;
  for (int decimals = 0; decimals <= 9; ++decimals) {
    std::string text = CFormat("%.*Lf", decimals, percent);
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
                           const std::vector<std::string>& levels) {
  TCsvTextLines assessmentLines(assessments);
  TCsvTextLines realisationLines(realisations);
  return MakeCaseFromTables(c, assessmentLines, assessmentsName, realisationLines, realisationsName,
                            levels);
}

TTablesRead CaseFromTableFiles(TCase& c, const std::string& assessmentsPath,
                               const std::string& realisationsPath,
                               const std::vector<std::string>& levels) {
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
                            levels);
}

}  // namespace orvane
