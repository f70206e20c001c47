// The search of the DM optimisation over the candidate levels, made
// incrementally. Between two neighbouring levels only the experts whose
// calibration lies between them change weight (from theirs to 0), and the
// other weights keep their ratios, so each item's mixture is kept unnormalised
// in prefix sums over its intervals: an expert leaving costs a few updates, a
// DM quantile a search. Items are taken one at a time through all levels, and
// the DM is scored level by level from the quantiles so found, as the
// step-by-step optimisation scores it. The run then combines the chosen
// level as before.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/EngineState.h"

namespace orvane {

// What reading the realisation's bins from an item's distribution function
// takes from the item's plan, whatever the weights: each member's share of
// its mass below the realisation (per unit of weight) and the largest
// density of its bins; NaN for a member with a bin without width or one that
// does not span from the member's point to the next, whose item is then
// walked level by level while the member has weight.
struct TItemShares {
  std::vector<long double> Share;    // per member of the plan
  std::vector<long double> Density;  // per member
  std::vector<int> MemberOf;         // per expert as the plan numbers them: its member, -1: none
};
void TakeShares(const TItemPlan& plan, const TQuantileSet& qs, float realization, bool isLog,
                TItemShares& out);

// What one run's optimisation reads, for the experts 1 .. Experts and the
// item positions 1 .. Items of the run, as the run has scored them.
struct TSearchData {
  const TQuantileSet* Quantiles = nullptr;
  Int16 Method = WeightGlobal;
  float Power = 1.0f;
  bool ChiSquareNew = true;
  bool UseMinSeedCount = true;
  bool NudgeOn = true;
  // The caller reads the best level and the minimum seed count only: a level
  // that cannot be the best is not scored, and Scores stays empty.
  bool BestOnly = false;
  // Every item is walked and every level scored (TEngine::WalkedSearch).
  bool Walked = false;
  std::vector<float> Candidates;  // c1 < ... < cm
  Int32 CheckMinSeedCount = 0;    // Settings.MinSeedCount as the check left it

  int Experts = 0;
  std::vector<float> EmpiricalInfo;  // [1..E]
  std::vector<Int32> SeedCount;      // [1..E]
  std::vector<float> MeanInfo;       // [1..E] MeanInfoRealiz (global weights)

  struct TItem {
    bool Assessed = false;  // an expert's record there is of the item itself
    bool Read = false;      // the DM has a record of it and it has a realisation
    bool Seed = false;      // it counts in the DM's seed count
    bool DmRecord = false;  // the DM has a record of it
    bool IsLog = false;
    float Realization = 0;
    TInformationEnds Ends;    // for the DM's information there
    float Low = 0, High = 0;  // the intrinsic range, which holds the DM's quantiles
  };
  int Items = 0;
  std::vector<TItem> Item;  // [1..Items]

  // Per item position j and expert e: the expert's record there (nullptr:
  // none), its state and its information, held in a table of the cells of
  // some run, which may have more items and experts than this one: ItemAt
  // and ExpertAt (when not empty) say where this run's items and experts are
  // in it, and InfoColumn (when not empty) gives, for an item, the
  // informations of this run's experts [1..Experts] that replace the table's.
  enum : std::uint8_t { HasItem = 1, IsValid = 2 };
  struct TCells {
    int Experts = 0;
    std::vector<const TAssessRec*> Record;
    std::vector<std::uint8_t> State;
    std::vector<float> Info;
    std::size_t At(int j, int e) const { return (j - 1) * Experts + (e - 1); }
  };
  const TCells* Cells = nullptr;
  std::vector<int> ItemAt;               // [1..Items]
  std::vector<int> ExpertAt;             // [1..Experts]
  std::vector<const float*> InfoColumn;  // [1..Items]
  // The plan of a read item; the reference holds until the next call.
  std::function<const TItemPlan&(int j)> Plan;
  // Optionally, for a read item, the plan of a run with one expert more,
  // `Without` (0: none; the later experts are numbered one lower here), that
  // holds this run's members with their points and range, and its shares:
  // the bins are read from it, and this run's plan is made only where the
  // search walks the item. No plan there: this run's own.
  struct TItemBase {
    const TItemPlan* Plan = nullptr;
    int Without = 0;
    const TItemShares* Shares = nullptr;
  };
  std::function<TItemBase(int j)> Base;

  std::size_t Cell(int j, int e) const {
    return Cells->At(ItemAt.empty() ? j : ItemAt[j], ExpertAt.empty() ? e : ExpertAt[e]);
  }
  const TAssessRec* RecordOf(int j, int e) const { return Cells->Record[Cell(j, e)]; }
  std::uint8_t StateOf(int j, int e) const { return Cells->State[Cell(j, e)]; }
  float InfoOf(int j, int e) const {
    if (!InfoColumn.empty()) {
      if (const float* column = InfoColumn[j]) return column[e];
    }
    return Cells->Info[Cell(j, e)];
  }
};

struct TSearchOutcome {
  TRunCode Code = RunOk;     // the weights error at level 0, or ErrCancelled
  float FailedLevel = 0.0f;  // the level whose weights gave the error
  // A higher level whose weights failed ended the search there, and the best
  // level below it was kept: that level, the weights' code and the item
  // (Code RunOk: every level was tried; ItemId is left to the caller).
  TWeightsFailure Stop;
  float BestLevel = 0.0f;
  float BestScore = 0.0f;
  // Settings.MinSeedCount after the DM of the last tried level was counted.
  Int32 MinSeedCount = 0;
  // The DM's score at each tried level, in order.
  std::vector<float> Scores;
  // The weights are not all finite and at least 0, where the prefix sums do
  // not hold: the caller searches step by step.
  bool Declined = false;
};

// `stop(done, total)` is asked between items; true ends the search with
// ErrCancelled.
using TSearchStop = std::function<bool(int done, int total)>;

TSearchOutcome SearchLevels(const TSearchData& d, const TSearchStop& stop);

// The weights of one level and the combination CombineDecisionMaker makes at
// them, for every item the DM has a record of: the weights error (RunOk when
// none), the expert the DM copies (0: none), and the DM's quantiles on the
// items' scales at values[(j - 1) * n + k - 1]. Under equal weights alpha
// and the minimum seed count do not matter.
struct TLevelCombination {
  TRunCode Code = RunOk;
  int Sole = 0;
  // The weights are not all finite and at least 0 (as TSearchOutcome).
  bool Declined = false;
};
TLevelCombination CombineAtLevel(const TSearchData& d, float alpha, Int32 minSeedCount,
                                 std::vector<float>& values);

}  // namespace orvane
