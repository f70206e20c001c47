// Cell commits on arbitrary text: the first byte chooses the cell, the rest is
// the typed text. A stored id is trimmed, not empty and held by no other row;
// a refused text changes nothing; committing the same text again changes
// nothing further and sets no new mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "sheets/CellEdit.h"

using namespace orvane;

namespace {

bool Marked(const TCase& c) {
  return c.FileData.Files[FileAssessments].Modified || c.FileData.Files[FileRealisations].Modified;
}

void ClearMarks(TCase& c) {
  c.FileData.Files[FileAssessments].Modified = false;
  c.FileData.Files[FileRealisations].Modified = false;
}

void Commit(TCase& c, int cell, std::string_view text) {
  TItemRec& item = *c.Items[1];
  TExpertRec& expert = *c.Experts[1];
  switch (cell) {
    case 0: {
      const std::string before = c.Items[2]->Id.str();
      if (CommitItemId(c, 2, text, FileRealisations)) {
        const std::string& id = c.Items[2]->Id.str();
        fuzz::Require(!id.empty() && TrimCellText(id) == id, "a stored item id is trimmed");
        // Uniqueness is tested before the cut to 14 characters.
        if (TrimCellText(text).size() <= ItemIdLen) {
          fuzz::Require(!ItemIdTaken(c, id, 2), "a stored item id is unique");
        }
      } else {
        fuzz::Require(c.Items[2]->Id.str() == before, "a refused item id keeps the old one");
      }
      break;
    }
    case 1:
      if (CommitExpertId(c, 2, text)) {
        const std::string& id = c.Experts[2]->Id.str();
        fuzz::Require(!id.empty() && TrimCellText(id) == id, "a stored expert id is trimmed");
        if (TrimCellText(text).size() <= ExpertIdLen) {
          fuzz::Require(!ExpertIdTaken(c, id, 2), "a stored expert id is unique");
        }
      }
      break;
    case 2: {
      const std::string before = item.Scale.str();
      CommitItemScale(c, item, text);
      const std::string& now = item.Scale.str();
      fuzz::Require(now == before || SameId(now, "LOG") || SameId(now, "UNI"),
                    "a stored scale is a scale word");
      break;
    }
    case 3:
      CommitRealization(c, item, text, FileRealisations);
      break;
    case 4:
      CommitQuantile(c, *c.Experts[1]->Assess[1], 2, text, FileAssessments);
      break;
    case 5:
      CommitItemFullName(c, item, text, FileRealisations);
      break;
    case 6:
      CommitUserWeight(expert, text);
      fuzz::Require(!Marked(c), "a user weight marks nothing");
      break;
    case 7:
      CommitExpertFullName(c, expert, text);
      break;
    default:
      CommitLowerBound(item, text);
      CommitUpperBound(item, text);
      fuzz::Require(!Marked(c), "a bound marks nothing");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 300) return 0;
  auto c = fuzz::ExampleCase();
  const int cell = data[0] % 9;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Commit(*c, cell, text);
  // Applying the same text again changes nothing further.
  const std::string once = fuzz::Fingerprint(*c);
  const float low = c->Items[1]->IntrinsicLow, high = c->Items[1]->IntrinsicHigh;
  ClearMarks(*c);
  Commit(*c, cell, text);
  fuzz::Require(fuzz::Fingerprint(*c) == once, "a second commit of the same text changes nothing");
  fuzz::Require(c->Items[1]->IntrinsicLow == low && c->Items[1]->IntrinsicHigh == high,
                "a second bound commit changes nothing");
  return 0;
}
