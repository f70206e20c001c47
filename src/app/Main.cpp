#include "app/Main.h"

#include <algorithm>

#include "case/Utils.h"
#include "engine/Robustness.h"

namespace orvane {

void ResetCase(TApp& app) {
  TCase& c = app.Case;
  // Set-aside items and hidden robustness items go back before the lists are
  // emptied: an emptied slot must never drop a record or leave an analysis's
  // mark behind as if the user had set it.
  RestoreItems(c);
  ClearRobustnessMarks(c);
  c.RobustHiddenItems.fill(nullptr);
  ResetRunState(c);
  app.Output.LineEnds = true;
}

void NoteRecentCase(std::vector<std::string>& recent, const std::string& path) {
  if (path.empty()) return;
  recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
  recent.insert(recent.begin(), path);
  if (recent.size() > MaxRecentCases) recent.resize(MaxRecentCases);
}

std::string RecentCaseCaption(std::size_t n, const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // An "&" in a file name is shown, not taken for the access key.
  std::string shown;
  for (char ch : name) shown += ch == '&' ? std::string("&&") : std::string(1, ch);
  return (n < 10 ? "&" : "") + std::to_string(n) + " " + shown;
}

TMenuInputs MenuInputsOf(const TApp& app, int childCount, bool rangeGraphOpen,
                         bool copySolutionEnabled) {
  TMenuInputs in;
  in.Flags = app.View.Flags;
  in.ChildCount = childCount;
  in.RangeGraphOpen = rangeGraphOpen;
  in.CopySolutionEnabled = copySolutionEnabled;
  in.AssessmentsModified = app.Case.FileData.Files[FileAssessments].Modified;
  in.RealisationsModified = app.Case.FileData.Files[FileRealisations].Modified;
  in.HasItem = app.Case.Items[1] != nullptr;
  in.ResultMode = app.View.ResultMode;
  in.ExpertsView = app.View.ExpertsView;
  return in;
}

TMenuState InitialMenuState() {
  TMenuState s;
  s.Save = false;
  s.Merge = true;
  s.Close = true;
  s.SaveAs = false;
  s.SaveRangeGraph = true;
  s.ExportAsText = false;
  s.DMSolution = true;
  s.ExpertScores = true;
  s.RobustnessExperts = true;
  s.RobustnessItems = true;
  s.CopySolution = false;
  s.Questionnaire = true;
  s.ExportSpaceDelimited = false;
  s.Quantiles = true;
  s.StudyReport = false;
  s.Calculate = false;
  s.Edit = true;
  s.Cascade = true;
  s.OpenItemsWindow = false;
  s.OpenExpertsWindow = false;
  s.Items = true;
  s.Experts = false;
  s.Assessments = false;
  return s;
}

TMenuState UpdateMenuItems(const TMenuInputs& in) {
  const TWindowFlags& f = in.Flags;
  TMenuState s;
  const bool someSheet = f.ItemsSheetOpen || f.ExpertsSheetOpen || f.BoundSheetOpen;

  // File menu
  s.Save = someSheet && (in.AssessmentsModified || in.RealisationsModified || in.PendingEdit);
  s.Merge = in.HasItem;
  s.Close = in.ChildCount > 0;
  s.SaveAs = someSheet;
  s.SaveRangeGraph = in.RangeGraphOpen;
  s.DMSolution = f.BoundSheetActive && in.ResultMode == ResultSolution;
  s.ExpertScores = f.ExpertsSheetActive && in.ExpertsView == ExpertsScoresView;
  s.RobustnessExperts = f.ExpertsSheetActive && in.ExpertsView == ExpertsRobustnessView;
  s.RobustnessItems = f.BoundSheetActive && in.ResultMode == ResultRobustness;
  s.CopySolution = in.CopySolutionEnabled;
  s.Questionnaire = f.ItemsSheetOpen;
  s.ExportAsText = s.DMSolution || s.ExpertScores || s.RobustnessExperts || s.RobustnessItems ||
                   s.CopySolution || s.Questionnaire;
  s.ExportSpaceDelimited = s.SaveAs;
  s.Quantiles = s.SaveAs;

  s.Calculate = f.ExpertsSheetOpen;
  // The report runs the case, as Calculate would.
  s.StudyReport = s.Calculate;
  // The Edit menu itself always opens (its access key must not fall to
  // another menu); its entries follow their own rules.
  s.Edit = true;

  // Window menu and the menu bar's commands
  s.Cascade = in.ChildCount > 0;
  s.OpenItemsWindow = !f.ItemsSheetActive;
  s.Items = s.OpenItemsWindow;
  s.Experts = true;
  s.Assessments = true;
  s.OpenExpertsWindow = s.Experts;
  return s;
}

}  // namespace orvane
