// Engine-internal state behind TEngine: the scratch space of the combination,
// the per-item combination plans, the caches that are valid only while one
// RunEngine call runs (the experts' data do not change within a run), and the
// values a robustness analysis keeps from one reduced run to the next.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Combine.h"
#include "engine/Information.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"

namespace orvane {

// The experts 1 .. ExpertCount with a valid assessment of one item, in order,
// and whether any expert's record there is of the item itself.
struct TItemAssessors {
  bool Built = false;
  bool Assessed = false;
  std::vector<int> Valid;
};

struct TRunCache {
  bool Active = false;
  // Per expert, [1..ExpertCount]: the empirical information, the last
  // statistic with its tail, the two mean informations.
  std::vector<char> EmpKnown, TailKnown, MeanKnown;
  std::vector<float> EmpInfo, TailStatistic, Tail, MeanRealiz, MeanTotal;
  // The plan each item position uses in this run ([1..MaxItems], built or
  // checked on first use), and the run's own plans when no analysis keeps them.
  std::vector<TItemPlan*> PlanOf;
  std::vector<std::unique_ptr<TItemPlan>> Plans;
  std::vector<TItemAssessors> Assessors;  // [1..MaxItems]
  // Per item position, what every information of the item shares: its ends on
  // the working scale and the first term ln(U' - L'), for the item record and
  // range they were computed from.
  struct TItemEnds : TInformationEnds {
    const TItemRec* Item = nullptr;
    std::uint32_t Low = 0, High = 0;
  };
  std::vector<TItemEnds> Ends;  // [1..MaxItems]
  // Per item position of a LOG item, the logarithms its experts' informations
  // took of their values, for the item's plan.
  std::vector<TWorkingLogs> Logs;  // [1..MaxItems]

  void Start(int expertCount);
  void Stop();
};

// What a robustness analysis keeps from one reduced run to the next: the
// experts' item informations and the items' combination plans, each with
// every input it was computed from. A value is used again only when all its
// inputs are unchanged, so every result equals that of a fresh run.
struct TAnalysisCache {
  bool Active = false;

  // Inputs shared by every value: the quantile count and masses, the nudge.
  int Count = -1;
  std::array<std::uint32_t, MaxQuantiles + 2> Mass{};
  bool NudgeOn = true;

  struct TInfo {
    const TItemRec* Item = nullptr;
    std::uint32_t Low = 0, High = 0;  // the item's intrinsic range
    bool IsLog = false;
    std::array<std::uint32_t, MaxQuantiles + 1> Values{};  // [1..n]
    float Info = 0;
  };
  std::unordered_map<const TAssessRec*, TInfo> Infos;

  // A plan and what it was built from: the item's range and scale, and every
  // expert's assessment record of the item (index, record, valid flag, values).
  struct TPlanInputs {
    bool Complete = false;  // false while the plan is being (re)built
    std::uint32_t Low = 0, High = 0;
    bool IsLog = false;
    std::vector<int> Experts;
    std::vector<const TAssessRec*> Records;
    std::vector<char> Valid;
    std::vector<std::uint32_t> Values;  // n per record
  };
  struct TKeptPlan {
    TPlanInputs Inputs;
    TItemPlan Plan;
  };
  std::unordered_map<const TItemRec*, TKeptPlan> Plans;

  // Clears everything kept unless the shared inputs are those of the last run.
  void StartRun(const TCase& c, bool nudgeOn);
  void Clear();
};

struct TEngineState {
  TRunCache Run;
  // The first problem the run met (TEngine::Problem), and its lock: the
  // items may be worked on side by side.
  std::optional<TPrecisionProblem> Problem;
  std::mutex ProblemLock;
  TAnalysisCache Analysis;
  // The weights of the side file: while Defer is set, global weights keep the
  // last UnnormWeight values here and RunEngine hands them on once at its end.
  bool DeferWeightsFile = false;
  bool WeightsPending = false;
  std::vector<float> PendingWeights;  // [1..ExpertCount]

  // The DM's score at each level the last incremental search tried.
  std::vector<float> LevelScores;
  // How many reduced runs the last robustness analysis made on the case
  // (one by one, as written) rather than from the full run.
  int RowsOnTheCase = 0;

  // Set while the optimisation tries a level: the DM's score reads only its
  // assessments of items with a realisation, so only those are combined; the
  // pass at the chosen level combines every item.
  bool ScoreItemsOnly = false;

  // Scratch of the combination.
  TPlanScratch Plan;
  TIntervalTable Table;
  std::vector<float> Work;
  std::vector<long double> Signed;  // per interval: the change of the density
};

// Why a relative information to a decision maker can be infinite.
inline constexpr const char* kInfiniteRelInfo =
    "the relative information to the decision maker is infinite, as a bin of the quantile set "
    "has no mass";

// Notes the run's first problem: record e (0: none) and item slot j (0: none).
void NoteProblem(const TCase& c, const TEngine& eng, int e, int j, const char* what);

}  // namespace orvane
