/*
 * Builds the questionnaire as one text and writes it to a chosen file. The introductory sentence
 * comes first, then a numbered question and the same answer line for each item asked;
 * QuestionnaireAsksByIds decides once for the whole text whether wordings or ids are used.
 */
#include "reports/Questionnaire.h"

#include <cstdio>

#include "case/Utils.h"

namespace orvane {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string QuestionLine(int number, const std::string& fullName) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d. ", number);
  return buf + fullName + ":";
}

}  // namespace

// With levels of 5, 50 and 95 % the comma follows the first alone and " and " precedes the last: "
// 5%, 50% and 95%".
std::string QuestionnaireSentence(const TQuantileSet& q) {
  std::string s = "Please fill in your ";
  const int nq = q.Count;
  for (int k = 1; k <= nq; ++k) {
    if (k == nq) s += " and ";
    s += PercentText(q.Levels[k]);
    if (k < nq - 1) s += ", ";
  }
  return s + " quantiles for the following uncertain values";
}

std::string AnswerLine(const TQuantileSet& q) {
  std::string s;
  for (int k = 1; k <= q.Count; ++k) s += "   " + PercentText(q.Levels[k]) + "_______";
  return s;
}

// One item with a wording settles it as false; a case without items gives false too.
bool QuestionnaireAsksByIds(const TCase& c) {
  bool any = false;
  for (int i = 1; i <= MaxItems; ++i) {
    const TItemRec* item = c.Items[i].get();
    if (item == nullptr) continue;
    if (!item->FullName.empty()) return false;
    any = true;
  }
  return any;
}

std::string QuestionnaireText(const TCase& c) {
  std::string text = QuestionnaireSentence(c.Quantiles) + kCrLf + kCrLf;
  const std::string answers = AnswerLine(c.Quantiles);
  const bool byIds = QuestionnaireAsksByIds(c);
  // Counts the questions asked, not the slots, so skipped items leave no gap in the numbering.
  int number = 0;
  for (int i = 1; i <= MaxItems; ++i) {
    const TItemRec* item = c.Items[i].get();
    if (item == nullptr || (item->FullName.empty() && !byIds)) continue;
    const std::string asked =
        byIds ? std::string(TrimSpaces(item->Id.str())) : item->FullName.str();
    text += QuestionLine(++number, asked) + kCrLf;
    text += kCrLf;
    text += answers + kCrLf + kCrLf;
  }
  return text;
}

TOutputOutcome ExportQuestionnaire(TCase& c, TOutputChannel& out, IOutputPrompts& prompts,
                                   const TChooseQuantileSet& chooseQuantiles) {
  if ((c.Experts[1] == nullptr || c.Quantiles.Count == 0) && chooseQuantiles) chooseQuantiles(c);
  // Tested again after the dialog, which may end without a quantile set; no file has been opened
  // yet.
  if (c.Quantiles.Count <= 0) return TOutputOutcome::Cancel();
  if (!OpenOutputFile(out, prompts, c.FileData.CaseName, ".txt",
                      "Questionnaire save files (*.txt)|*.txt", false))
    return TOutputOutcome::Cancel();
  // The text already carries its own CR LF line ends, so the channel must add none.
  out.LineEnds = false;
  OutputLine(out, QuestionnaireText(c), true);
  if (!out.CloseFile()) return {TOutputOutcome::Failed, out.ErrorText()};
  return {};
}

}  // namespace orvane
