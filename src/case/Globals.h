// The records of a case and the case itself: quantile set, items, experts and
// decision makers with their assessments, run settings and file state. The
// operations that create, move and free records live in Utils.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "case/Defs.h"
#include "case/RunCodes.h"
#include "case/ShortString.h"
#include "case/UndoRecord.h"

namespace orvane {

// A parametric distribution attached to an assessment. Kind 0..9 are the
// families, 11 is none. Param[1..4] hold the parameters (slot 0 unused); they
// are kept in memory only and are wider than the 6-byte real they stand for.
struct TDistribution {
  std::uint8_t Kind = NoDistribution;
  std::array<double, 5> Param{};
};

// Results of the robustness analysis for one left-out item or expert.
struct TRobustRec {
  float RelInfoToDmTotal = 0;
  float RelInfoToDmRealiz = 0;
  float RelInfoTotal = 0;
  float RelInfoRealiz = 0;
  float CombinedScore = 0;
};

struct TItemRec {
  float Realization = MissingValue;
  float IntrinsicLow = 0;
  float IntrinsicHigh = 0;
  float RangeMin = 0;
  float RangeMax = 0;
  float ItemWeightSum = 0;
  TRobustRec Robust;
  ShortString<ItemIdLen> Id;
  ShortString<ItemNameLen> FullName;
  ShortString<ScaleLen> Scale{ScaleWords[DefaultScale]};
  bool Filtered = false;
  bool HasRealization = false;
  bool FullNameWritten = false;
};

struct TAssessRec {
  TItemRec* Item = nullptr;                    // not owned
  std::array<float, MaxQuantiles + 2> Values;  // [1..NQ] quantiles, [0], [NQ+1] intrinsic ends
  TDistribution Distrib;
  float RelInfo = 0;
  float ItemWeight = 0;
  float ItemWeightNorm = 0;
  float RelInfoToDm = 0;
  bool Valid = false;
  // While Bayesian updates replace the quantiles: the entry of the case's
  // ValueSnapshot that holds this assessment's own quantiles (1-based), 0
  // when the update did not rewrite them. The number goes wherever the record
  // goes, so switching the mode off finds every record's own answers however
  // the slots moved meanwhile.
  Int32 OwnValues = 0;

  TAssessRec() {
    Values.fill(MissingValue);
    Values[0] = 0;
    Values[MaxQuantiles + 1] = 0;
  }
};

// The settings a decision maker was made with, copied by the run control.
struct TDmSettings {
  bool RobustnessDone = false;
  bool Discrepancy = false;
  bool DmOptimisation = false;
  bool BayesianUpdates = false;
  float SigLevelInForce = 0;
  bool RobustnessOnExperts = false;
  Int16 WeightMethod = WeightGlobal;
  float CalibrationPower = 1.0f;
  float IntrinsicRange = 0.1f;
};

// Everything an expert or decision-maker record holds but its assessments;
// copied as a whole where a record's values are saved and put back.
struct TExpertFields {
  float Calibration = 0;
  float CalibrationInWeight = 0;
  float EmpiricalInfo = 0;
  float UnnormWeight = MissingThreshold;
  float UserWeight = MissingThreshold;
  float NormWeightDm = 0;
  float MeanInfoRealiz = 0;
  float MeanInfoTotal = 0;
  float RelInfoToDmTotal = 0;
  float RelInfoToDmRealiz = 0;
  TRobustRec Robust;
  // Counts of assessments; CheckExpert adds to them without resetting.
  Int32 ValidCount = 0;
  Int32 SeedCount = 0;
  Int32 MinSeedCount = 0;
  TDmSettings DmSettings;
  ShortString<ExpertIdLen> Id;
  ShortString<ExpertNameLen> FullName;
  bool Filtered = false;
};

struct TExpertRec : TExpertFields {
  std::array<std::unique_ptr<TAssessRec>, MaxAssessments + 1> Assess;  // slot 0 never used
};

struct TQuantileSet {
  Int16 Count = 0;
  std::array<float, MaxQuantiles + 1> Levels{};  // [1..Count]
  std::array<float, MaxQuantiles + 2> Mass{};    // [1..Count+1]
};

struct TRunSettings {
  Int16 WeightMethod = WeightGlobal;
  float CalibrationPower = 1.0f;
  float IntrinsicRange = 0.1f;
  float SignificanceLevel = -1.0f;
  float SigLevelLow = 0.0f;
  float SigLevelHigh = 1.0f;
  bool DmOptimisation = true;
  bool Discrepancy = false;
  bool BayesianUpdates = false;
  bool RobustnessOnExperts = false;
  bool ChiSquareNew = true;
  bool InfoNew = true;
  bool UseMinSeedCount = true;
  float SigLevelInForce = 0;
  float BestDmScore = 0;
  bool RobustnessDone = false;
  bool InfoCacheValid = false;
  TRunCode RunError = RunOk;
  Int32 SeedItemCount = 0;
  Int32 SeedAssessCount = 0;  // valid or not, over all experts: up to a million
  Int32 MinSeedCount = 0;
};

struct TCaseFileState {
  ShortString<ExtLen> Ext;
  ShortString<TitleLen> Title;
  bool Modified = false;
  bool ConfirmClose = false;
};

inline constexpr int FileAssessments = 1;   // FileData.Files[1]: the .dtt file
inline constexpr int FileRealisations = 2;  // FileData.Files[2]: the .rls file

struct FILEDATA {
  std::string CaseFile;
  std::string CaseName;
  std::array<TCaseFileState, 3> Files{};  // [1] assessments, [2] realisations

  FILEDATA() {
    Files[FileAssessments] = {"dtt", "Experts", false, true};
    Files[FileRealisations] = {"rls", "Items", false, false};
  }
};

using TItemsUndo = TUndoRecord<TItemRec, MaxItems>;
using TExpertsUndo = TUndoRecord<TExpertRec, MaxExpertSlots>;

using TAssessMap = std::array<Int16, MaxItems + 1>;  // [1..1000], 0 = no assessment

// The experts' own quantiles while Bayesian updates replace them: entry k
// (1-based) holds the Count values of the assessment whose OwnValues is k.
// Taken once and never changed, the values are shared by the working copy
// of a case and by the backup kept for a cancel rather than copied.
struct TValueSnapshot {
  Int16 Count = 0;  // quantiles per entry: the case's count when the mode began
  std::shared_ptr<const std::vector<float>> Values;

  // Throws std::bad_alloc.
  static TValueSnapshot Of(Int16 count, std::vector<float> values) {
    return {count, std::make_shared<const std::vector<float>>(std::move(values))};
  }
  bool empty() const { return !Values || Values->empty(); }
  std::size_t Size() const { return Values ? Values->size() : 0; }
  std::size_t Entries() const { return Count > 0 ? Size() / static_cast<std::size_t>(Count) : 0; }
  // The entry's values; nullptr for a number that names no entry.
  const float* Entry(Int32 k) const {
    if (k < 1 || static_cast<std::size_t>(k) > Entries()) return nullptr;
    return Values->data() + (static_cast<std::size_t>(k) - 1) * static_cast<std::size_t>(Count);
  }
  // Empties the snapshot; its memory goes with the last case that shares it.
  void clear() {
    Count = 0;
    Values.reset();
  }
};

// The one case in memory. Slot arrays are 1-based; slot 0 stays empty. A case
// is neither copied nor moved: ActiveMap may point into it.
struct TCase {
  FILEDATA FileData;
  std::string HeaderLine;
  TQuantileSet Quantiles;
  std::array<std::unique_ptr<TItemRec>, MaxItems + 1> Items;
  std::array<std::unique_ptr<TExpertRec>, MaxExpertSlots + 1> Experts;
  Int16 ExpertCount = 0;
  Int16 DmCounter = 0;
  bool ItemFilterOn = true;
  bool ExpertFilterOn = true;
  std::array<std::unique_ptr<TItemRec>, MaxItems + 1> ItemsSetAside;
  std::array<std::unique_ptr<TExpertRec>, MaxExperts + 1> ExpertsSetAside;
  // The undo records of the items sheet's and the experts sheet's row
  // commands (sheets/Undo.h); their buffers own the records waiting there.
  TItemsUndo ItemsUndo;
  TExpertsUndo ExpertsUndo;
  TAssessMap AssessMap{};
  const TAssessMap* ActiveMap = &AssessMap;
  TValueSnapshot ValueSnapshot;
  TRunSettings Settings;

  // Items without realisation that the robustness analysis on items marked
  // Filtered, indexed by item slot (not owned); empty for a new case.
  std::array<TItemRec*, MaxItems + 1> RobustHiddenItems{};

  // Report positions of the assessment check: the expert slot and the
  // assessment slot where the last problem was found.
  Int16 CheckedExpert = 0;
  Int16 CheckedSlot = 0;

  TCase() = default;
  TCase(const TCase&) = delete;
  TCase& operator=(const TCase&) = delete;
};

}  // namespace orvane
