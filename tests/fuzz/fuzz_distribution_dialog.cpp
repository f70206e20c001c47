// The distribution parameters dialog on arbitrary typed parameters: the first
// byte chooses the family, the rest are the texts of the four edits separated
// by line feeds. Each edit is left in turn (ValidateParam), then "OK" and the
// closing step write the distribution's quantiles into the assessment, and the
// case is checked again. No crash, no hang, no sanitizer report, and a refused
// text never changes the working parameters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "distributions/DistribForm.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  auto c = fuzz::ExampleCase();
  TExpertRec* expert = c->Experts[1].get();
  TItemRec* item = c->Items[1 + (data[0] / DistFamilyCount) % 2].get();
  FindAssessment(expert, item)->Distrib.Kind = static_cast<std::uint8_t>(data[0] % DistFamilyCount);

  TDistribForm form;
  form.CurrentItem = item;
  form.Create(*c, expert, TNumFormat{});
  fuzz::Require(form.Assessment() != nullptr, "the dialog loads the assessment");

  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (int i = 1; i <= MaxDistParams && !rest.empty(); ++i) {
    const std::size_t lf = rest.find('\n');
    form.Row(i).EditText = std::string(rest.substr(0, lf));
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    const TRealList before = form.List();
    if (!form.ValidateParam(i))
      fuzz::Require(form.List() == before, "a refused edit keeps the list");
  }
  form.OkButtonClick();
  form.Close(*c);
  CheckAll(*c);
  fuzz::CheckInvariants(*c, true);
  return 0;
}
