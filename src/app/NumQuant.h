// The quantile set dialog without its window: how many quantiles the experts
// of a new case give and at which whole percentages. Its result is the header
// line of the assessments file; the caller decides whether to adopt it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "case/Defs.h"

namespace orvane {

struct TCase;

// How a level cell is drawn: in the window text colour, red when it does not
// rise above the cell before it, purple when it is moreover still 0.
enum class TLevelColour { Normal, Red, Purple };

class TQuantilesForm {
 public:
  static constexpr const char* Caption = "Quantiles";
  static constexpr const char* RefusedCaption = "Quantiles: must be positive and increasing!";
  // Levels are percentages: 100 % and more is no quantile level, and the
  // assessments file could not read such a header back.
  static constexpr const char* TooHighCaption = "Quantiles: must be less than 100!";
  static constexpr const char* Hint = "Enter Quantiles";
  static constexpr const char* CountLabel = "Number of Quantiles (3-5) :";
  static constexpr std::array<const char*, 3> CountEntries = {"3", "4", "5"};
  static constexpr int CountMaxLength = 2;
  // A typed count outside this range is ignored; the list offers 3 to 5 only.
  static constexpr Int16 MinCount = 3;
  static constexpr Int16 MaxCount = MaxQuantiles;
  // The longest text a level cell's editor takes ("100", "-5").
  static constexpr int LevelMaxLength = 4;
  static constexpr Int16 LevelLimit = 100;

  // The working set starts as 3 quantiles at 5, 50 and 95 %.
  TQuantilesForm();

  Int16 Count() const { return count_; }
  // L[k] for k = 1 to 25; levels beyond the count keep their values.
  Int16 Level(int k) const { return levels_[static_cast<std::size_t>(k)]; }

  // The combo box: a typed or chosen text sets the count when it is a whole
  // number from 3 to 25 (true: the grid's columns change); leaving the box
  // writes the count back 2 characters wide.
  bool ChangeCountText(std::string_view text);
  std::string CountTextOnExit() const;

  // The grid, columns counted from 0; only columns below Count() are shown.
  std::string HeadingText(int column) const;
  std::string CellText(int column) const;
  std::string EditText(int column) const { return CellText(column); }
  TLevelColour CellColour(int column) const;
  // Stores the trimmed text as the column's level when it is an integer;
  // anything else is ignored. True when the level changed.
  bool CommitCell(int column, std::string_view text);

  // Checks the levels and sets the window caption to say why they are refused.
  bool ValidQuantiles();
  const std::string& WindowCaption() const { return caption_; }

  // The assessments file's header line of the working set, final blank
  // included: "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95 ".
  std::string HeaderLine() const;

  // "OK": with valid levels the case's header line becomes HeaderLine() and
  // the dialog closes (true); otherwise it stays open and nothing changes.
  bool Ok(TCase& c);

 private:
  Int16 count_ = 3;
  std::array<Int16, MaxQuantiles + 1> levels_{};  // [1..25]
  std::string caption_ = Caption;
};

}  // namespace orvane
