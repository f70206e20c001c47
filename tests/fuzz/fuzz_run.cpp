// A case read from arbitrary bytes, checked, and, when the check lets it run,
// one RUN with global weights and DM optimisation and one with equal weights,
// through the run window's logic. The input is the assessments file, then a
// line "#####", then the realisations file. Whatever the numbers, nothing may
// crash, hang or trip a sanitizer, and the case must keep its slot invariants.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "run/RunDlg.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSeparator = "\n#####\n";
  const std::size_t cut = bytes.find(kSeparator);
  const std::string_view dtt = bytes.substr(0, cut);
  const std::string_view rls =
      cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + kSeparator.size());

  TCase c;
  if (!fuzz::ReadPair(c, dtt, rls)) return 0;  // a failed open keeps no case
  TViewState view;
  TRunListener listener;
  if (!CalculateCheckPassed(CalculateCheck(c, &listener))) return 0;

  TRunDlg dlg(c, view, &listener);
  dlg.Engine().WriteWeightsFile = false;
  dlg.Activate();
  dlg.NewWeight(WeightGlobal);
  dlg.SetDmOptimisation(true);
  dlg.RunButtonClick();
  fuzz::CheckInvariants(c, true);
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  dlg.RunButtonClick();
  fuzz::CheckInvariants(c, true);
  return 0;
}
