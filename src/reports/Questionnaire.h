// The questionnaire handed to experts: for every item with a full wording, a
// numbered question and an answer line with a blank for each quantile.
#pragma once

#include <functional>
#include <string>

#include "case/Globals.h"
#include "reports/OutputChannel.h"
#include "reports/ReportText.h"

namespace orvane {

// "Please fill in your  5%, 50% and 95% quantiles for the following uncertain values".
std::string QuestionnaireSentence(const TQuantileSet& q);
// "    5%_______   50%_______   95%_______".
std::string AnswerLine(const TQuantileSet& q);
// Whether the questionnaire asks for the items by their ids: when no item
// has a full wording, a questionnaire of the wordings alone would ask nothing.
bool QuestionnaireAsksByIds(const TCase& c);
// The whole questionnaire text, CR LF line ends: the items with a wording,
// or every item by its id when QuestionnaireAsksByIds.
std::string QuestionnaireText(const TCase& c);

// Shows the quantile dialog modally; the set it ends with becomes the case's.
using TChooseQuantileSet = std::function<void(TCase&)>;

// The questionnaire command. The quantile dialog is shown first when expert
// slot 1 is empty or the case has no quantile set; then the file is chosen
// (never appended to) and written. Nothing is written without a quantile set.
TOutputOutcome ExportQuestionnaire(TCase& c, TOutputChannel& out, IOutputPrompts& prompts,
                                   const TChooseQuantileSet& chooseQuantiles);

}  // namespace orvane
