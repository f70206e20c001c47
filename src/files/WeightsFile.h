// The side file of the global weights, "weightsw.dat": one line per expert
// with its unnormalised weight. The engine hands the weights over
// (TEngine::LastGlobalWeights); the run control decides where the file goes.
#pragma once

#include <string>
#include <vector>

#include "case/Globals.h"
#include "files/SafeWrite.h"

namespace orvane {

inline constexpr const char* WeightsFileName = "weightsw.dat";

// The content of the side file for the experts' UnnormWeight values.
std::string WeightsFileText(const TCase& c);
// The side file's text for weights [1..n]: per expert e right-aligned in 2,
// ": ", the weight with 10 decimals right-aligned in 14, CR LF.
std::string WeightsFileText(const std::vector<float>& weights);
// Replaces the file at `path` with the side file of the weights.
TWriteResult WriteWeightsFile(const std::string& path, const std::vector<float>& weights,
                              TReplace replace = TReplace::Allowed);

}  // namespace orvane
