// Arbitrary bytes as the two CSV tables of import: the assessments table, a
// line "#####", the realisations table. A table is either refused with a
// message or made into a case that keeps its slot invariants, whose tables
// are the same again, and whose case files hold the same tables (when no value
// had more digits than they keep).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "files/CaseTables.h"
#include "files/RFiles.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSeparator = "\n#####\n";
  const std::size_t cut = bytes.find(kSeparator);
  const std::string_view assessments = bytes.substr(0, cut);
  const std::string_view realisations =
      cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + kSeparator.size());

  TCase c;
  const TTablesRead r = CaseFromTables(c, assessments, "a.csv", realisations, "r.csv");
  if (!r.Ok) {
    fuzz::Require(!r.Message.empty(), "a refused table says why");
    return 0;
  }
  fuzz::CheckInvariants(c, true);
  const TCaseTables tables = CaseTablesText(c);
  fuzz::CheckTablesRoundTrip(c);
  // The case files hold what the tables say, unless values had more digits
  // than they keep (the import said so).
  for (const TCaseWarning& w : r.Warnings)
    if (w.Kind == TWarningKind::Rounded) return 0;
  TCase reopened;
  const std::string dtt = c.Quantiles.Count > 0 ? AssessmentsText(c) : std::string();
  fuzz::Require(fuzz::ReadPair(reopened, dtt, RealisationsText(c)), "the case files read back");
  const TCaseTables back = CaseTablesText(reopened);
  fuzz::Require(back.Assessments == tables.Assessments, "the case files hold the assessments");
  fuzz::Require(back.Realisations == tables.Realisations, "the case files hold the realisations");
  return 0;
}
