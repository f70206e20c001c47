// A small fluent builder of cases for the tests: a quantile set, items with
// optional realisations, experts and their quantile values. Every expert gets
// an assessment of every item in item order, as the file readers give it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "case/Globals.h"

namespace orvane::test {

// The header line the quantile dialog writes for these levels (fractions),
// without its trailing blank: "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95".
std::string HeaderLineFor(const std::vector<float>& levels);

// prefix followed by the number: NumberedId("I", 3) is "I3".
std::string NumberedId(const char* prefix, long number);

// Sets the scores a run leaves in an expert record and the experts sheet
// shows. After a run UserWeight holds the normalised weight without the DM.
void SetScores(TExpertRec& e, float calibration, float infoTotal, float infoRealiz, Int32 seeds,
               float unnormWeight, float weightWithoutDm, float weightWithDm);

class CaseBuilder {
 public:
  CaseBuilder();

  // Quantile levels as fractions; the default is 0.05, 0.5, 0.95.
  CaseBuilder& quantiles(std::vector<float> levels);
  // An item; with a realisation it is a seed item (HasRealization set).
  CaseBuilder& item(const std::string& id, const std::string& scale = "LOG",
                    std::optional<float> realization = std::nullopt);
  CaseBuilder& itemName(const std::string& id, const std::string& fullName);
  CaseBuilder& expert(const std::string& id, const std::string& fullName = "");
  // Quantile values of an expert for an item; unassessed values stay missing.
  CaseBuilder& assess(const std::string& expertId, const std::string& itemId,
                      std::vector<float> values);
  CaseBuilder& filteredItem(const std::string& id);
  CaseBuilder& filteredExpert(const std::string& id);
  CaseBuilder& userWeight(const std::string& expertId, float weight);
  // Sets ExpertCount to the number of experts (as a successful check does);
  // by default the experts stay uncounted, as after reading a case.
  CaseBuilder& countExperts();

  // Throws std::invalid_argument for an id that was not declared.
  std::unique_ptr<TCase> build() const;

 private:
  // What build() makes: the records as declared, in declaration order.
  struct PlannedItem {
    std::string id, fullName, scale;
    std::optional<float> realization;
    bool filtered = false;
  };
  struct PlannedExpert {
    std::string id, fullName;
    std::optional<float> userWeight;
    bool filtered = false;
  };
  struct PlannedAssessment {
    std::string expertId, itemId;
    std::vector<float> values;
  };
  PlannedItem& findItem(const std::string& id);
  PlannedExpert& findExpert(const std::string& id);

  std::vector<float> levels_;
  std::vector<PlannedItem> items_;
  std::vector<PlannedExpert> experts_;
  std::vector<PlannedAssessment> assessments_;
  bool countExperts_ = false;
};

// Two experts A and B, seed items S1 (15) and S2 (25) and the target T1, all
// on the UNI scale: the smallest case a run accepts.
CaseBuilder TwoExpertsTwoSeedsBuilder();

// Experts A and B on seed items S1 (15) and S2 (25) and the target T1, all
// UNI, every quantile fractional: the Bayesian-updates fixture that
// tests/reference/bayes_fixture.py works through by hand.
CaseBuilder BayesHandFixtureBuilder();

// Experts A, B and C on the seed items S1 (UNI, 15.5), S2 (LOG, 0.75) and S3
// (UNI, 42.5) and the LOG target T1, quantiles 5/25/50/75/95 %, every value
// fractional: the fixture of the plots.
CaseBuilder PlotFixtureBuilder();

}  // namespace orvane::test
