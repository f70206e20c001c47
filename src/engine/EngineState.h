// Engine-internal state behind TEngine: the scratch space of the combination,
// the per-item combination plans, the caches that are valid only while one
// RunEngine call runs (the experts' data do not change within a run), and the
// values a robustness analysis keeps from one reduced run to the next.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Precision.h"
#include "engine/RunCalc.h"

namespace orvane {

// What every information of an item shares: its ends on the working scale
// and the first term ln(U' - L').
struct TInformationEnds {
  bool IsLog = false;
  long double Lower = 0, Upper = 0;                // nudged
  long double LowerAsGiven = 0, UpperAsGiven = 0;  // not nudged
  long double Unit = 1;                            // the unit of the widths
  float First = 0;
};

// An item's intrinsic range and the least and largest value it spans.
struct TItemRange {
  float Low, High, RangeMin, RangeMax;
};
// ComputeIntrinsicRange from the item's valid assessments (of the experts the
// run sees), without storing it.
TItemRange IntrinsicRangeOf(const TItemRec& item, const TRunSettings& s, float overshoot,
                            bool nudgeOn, int n, std::span<const TAssessRec* const> valid);

// The ends of the item's intrinsic range as its informations use them.
TInformationEnds InformationEnds(const TItemRec& item, bool nudgeOn);
TInformationEnds InformationEnds(float intrinsicLow, float intrinsicHigh, bool isLog, bool nudgeOn);
// ItemInformation of the quantiles values[1..n] on an item with these ends.
float InformationOfValues(const float* values, const TQuantileSet& q, const TInformationEnds& ends,
                          bool nudgeOn);
// The same from points working[1..n] already on the working scale.
float InformationOfWorking(const float* working, const TQuantileSet& q,
                           const TInformationEnds& ends);

// Bin counts of realisations, [1..n+1].
using TBinCounts = std::array<int, MaxQuantiles + 2>;
// The bin of a realisation among the quantiles values[1..n]: the first
// quantile it does not clearly exceed (n + 1 when it exceeds them all).
int BinOf(float r, const float* values, int n, bool nudgeOn);
// The empirical relative information of bin counts over `seeds` seed items.
float EmpiricalInfoOfCounts(const TBinCounts& counts, int seeds, const TQuantileSet& q);
// The calibration statistic 2 * power * N * I (0 without seeds).
float CalibrationStatistic(float power, long double seeds, float info);
// CalibrationTail with the chi-square variant given.
float CalibrationTail(bool chiSquareNew, int n, float statistic);

// One item's combination plan, built once per run from the assessments: the
// interval ends on the working scale and, for every valid assessment, its own
// points and the intervals each of its bins covers.
struct TItemPlan {
  int Count = 0;                           // intervals 1 .. Count (m + 1)
  std::vector<float> Low, High;            // [1..Count]
  std::vector<int> Members;                // expert indices of the valid assessments
  std::vector<const TAssessRec*> Records;  // their assessments
  std::vector<float> Points;               // per member: Y0 .. Y(n+1)
  // The bins that cover at least one interval, member by member, as
  // member * (n + 1) + k - 1; BinsFirst[m] .. BinsFirst[m + 1] - 1 are member
  // m's.
  std::vector<int> Bins;
  std::vector<int> BinsFirst;
  // The first and last interval each of them covers, in the order of Bins.
  std::vector<int> BinStart, BinEnd;
  // The breakpoints, ascending: the upper ends of intervals 1 .. Count - 1.
  std::vector<float> Breaks;
};

// The first interval of a plan, at or after `from`, whose upper end is y
// (high[from .. limit - 1] ascending), searching up to `limit`; `limit` when
// none is.
int FindUpperEnd(const std::vector<float>& high, int from, int limit, float y);

// The logarithms of a LOG item's values as its informations read them (the
// nudged values, at least 1e-13), rounded to float as a plan keeps its
// points: value k of expert e at (e - 1) * n + k - 1, with the bits of the
// value it is the logarithm of; Known per expert.
struct TWorkingLogs {
  std::vector<char> Known;  // [0..experts - 1]
  std::vector<std::uint32_t> Bits;
  std::vector<float> Log;
};

// An expert's assessment record of the item a plan is built for.
struct TPlanRecord {
  int Expert;
  const TAssessRec* Record;
};
// What building a plan needs besides the plan.
struct TPlanScratch {
  std::vector<TPlanRecord> Records;
  // Every value's key with its place, sorted by value (see Breakpoints), and
  // whether the value is one of a valid assessment at or below the floor.
  std::vector<std::uint64_t> Keys, Spare;
  std::vector<char> LowValidAt;
  std::vector<std::pair<float, int>> Points;  // every value with its place
  std::vector<float> LowValid;
  std::vector<int> Rank;  // the breakpoint of each value, -1: none
  // The breakpoints' points on the working scale where already known.
  std::vector<float> Working;
  std::vector<char> WorkingKnown;
};
// The plan of an item from its experts' records (every record the experts
// have of it, in expert order; the valid ones become the members), its
// intrinsic range and scale. `logs` (when given) holds logarithms already
// taken of the records' values, by the experts' numbers in `records`.
void BuildPlanOf(const TQuantileSet& qs, bool nudgeOn, bool isLog, float intrinsicLow,
                 float intrinsicHigh, std::span<const TPlanRecord> records, TPlanScratch& scratch,
                 TItemPlan& plan, const TWorkingLogs* logs = nullptr);

// DmQuantiles over the plan's intervals with the members' weights (in the
// order of plan.Members): values[1..n] on the working scale. `change` is
// scratch.
// Returns the member index of a bin of infinite density (points that are one
// on the working scale), or -1.
int SweepPlan(const TQuantileSet& qs, const TItemPlan& plan, const std::vector<float>& weights,
              std::vector<long double>& change, float* values);
// The DM's quantiles values[1..n] from the working scale to the item's: for a
// LOG item each becomes exp of its nudged value.
// Missing values (an item without weight) stay as they are; the others end
// up in [low, high], the item's intrinsic range.
void ValuesOnItemScale(float* values, int n, bool isLog, bool nudgeOn, float low, float high);

// The plan of item position q within a run (built on first use).
const TItemPlan& RunPlanOf(TCase& c, TEngine& eng, int q);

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

// MeanInfoRealiz of record e from its informations on the items with a
// realisation alone (RelInfo of those is stored; MeanInfoTotal is not
// touched). The same value as MeanInformation gives.
float MeanSeedInformation(TCase& c, const TEngine& eng, int e);

// Notes a value of item j that the floor of 1e-13 (LOG items, and every item
// under "Old") would leave out of the intrinsic range; true when there is one.
bool NoteFloorProblems(const TCase& c, const TEngine& eng, int j);

// Why a relative information to a decision maker can be infinite.
inline constexpr const char* kInfiniteRelInfo =
    "the relative information to the decision maker is infinite, as a bin of the quantile set "
    "has no mass";

// Notes the run's first problem: record e (0: none) and item slot j (0: none).
void NoteProblem(const TCase& c, const TEngine& eng, int e, int j, const char* what);

}  // namespace orvane
