#include "app/NumQuant.h"

#include <limits>

#include "app/IntegerText.h"
#include "case/Globals.h"

namespace orvane {
namespace {

std::string RightAligned(int value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

TQuantilesForm::TQuantilesForm() {
  levels_[1] = 5;
  levels_[2] = 50;
  levels_[3] = 95;
}

bool TQuantilesForm::ChangeCountText(std::string_view text) {
  int value = 0;
  if (!ReadInteger(text, value) || value < MinCount || value > MaxCount) return false;
  if (value == count_) return false;
  count_ = static_cast<Int16>(value);
  return true;
}

std::string TQuantilesForm::CountTextOnExit() const { return RightAligned(count_, 2); }

std::string TQuantilesForm::HeadingText(int column) const { return RightAligned(column + 1, 2); }

std::string TQuantilesForm::CellText(int column) const {
  return RightAligned(Level(column + 1), 2);
}

// A cell is marked when its level breaks the rule that OK checks: positive,
// above the level before it and below 100. A 0 shows purple, the mark of a
// column that was added and not yet filled in.
TLevelColour TQuantilesForm::CellColour(int column) const {
  const int k = column + 1;
  const bool refused =
      Level(k) < 1 || (k > 1 && Level(k - 1) >= Level(k)) || Level(k) >= LevelLimit;
  if (!refused) return TLevelColour::Normal;
  return Level(k) == 0 ? TLevelColour::Purple : TLevelColour::Red;
}

bool TQuantilesForm::CommitCell(int column, std::string_view text) {
  int value = 0;
  if (column < 0 || column >= count_ || !ReadInteger(text, value)) return false;
  if (value < std::numeric_limits<Int16>::min() || value > std::numeric_limits<Int16>::max()) {
    return false;
  }
  Int16& level = levels_[static_cast<std::size_t>(column + 1)];
  if (level == value) return false;
  level = static_cast<Int16>(value);
  return true;
}

bool TQuantilesForm::ValidQuantiles() {
  caption_ = Caption;
  for (int k = 1; k <= count_; ++k) {
    if (Level(k) < 1 || (k > 1 && Level(k - 1) >= Level(k))) {
      caption_ = RefusedCaption;
      return false;
    }
  }
  // The levels rise, so only the last can reach 100.
  if (Level(count_) >= LevelLimit) {
    caption_ = TooHighCaption;
    return false;
  }
  return true;
}

std::string TQuantilesForm::HeaderLine() const {
  std::string line = "* TALEM ASCII OUTPUT FILE. NQ=  " + RightAligned(count_, 2) + "   QU=";
  for (int k = 1; k <= count_; ++k) line += RightAligned(Level(k), 4);
  line.push_back(' ');
  return line;
}

bool TQuantilesForm::Ok(TCase& c) {
  if (!ValidQuantiles()) return false;
  c.HeaderLine = HeaderLine();
  return true;
}

}  // namespace orvane
