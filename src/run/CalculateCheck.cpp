// The main window's Calculate command: the case check that opens the run window.
#include "case/Utils.h"
#include "run/CheckMessages.h"
#include "run/RunDlg.h"

namespace orvane {

// The code -5 passes as well as codes above 0, so passing does not mean that there was nothing to
// warn about.
bool CalculateCheckPassed(Int16 code) { return CheckAllowsRun(code); }

Int16 CalculateCheck(TCase& c, TRunListener* listener, std::string* message) {
  TRunListener silent;
  TRunListener& l = listener ? *listener : silent;
  if (message) message->clear();
  l.FixEmptyRows();
  // Must come before the test of slot 1, which takes an empty first slot to mean a case without
  // experts.
  CompactExperts(c, 1);
  if (!c.Experts[1]) {
    if (message) *message = NoExpertsMessage;
    l.ShowMessage(NoExpertsMessage);
    return CalculateNoExperts;
  }
  // Forgets the position of an earlier check. With CheckedExpert at 0 a message names no expert,
  // and the jump to an assessment at the end is skipped.
  c.CheckedExpert = 0;
  c.CheckedSlot = 0;
  const Int16 code = static_cast<Int16>(CheckAll(c));
  if (CheckAllowsRun(code)) {
    l.DiscardUndoHistory();
    l.ShowRunWindow();
    return code;
  }
  const std::string text = CalculateCheckMessage(c, code);
  if (message) *message = text;
  l.ShowMessage(text);
  // Codes 0 and -2 show their message alone; a code such as -4 also leads the user to the
  // assessment at fault.
  if (c.CheckedExpert > 0 && code != 0 && code != -2)
    l.ShowAssessment(c.CheckedExpert, c.CheckedSlot);
  return code;
}

}  // namespace orvane
