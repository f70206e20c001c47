// The distribution commands of the batch program: distribution (the quantiles
// of a family at a set of levels) and fit (the parameters of kinds 0 to 4
// fitted to quantiles), with the families' own checks and messages.
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "distributions/ExcDistr.h"
#include "distributions/ParamText.h"

namespace orvane::cli {

namespace {

constexpr const char* LevelsHelp =
    "quantile levels in percent, increasing, strictly between 0 and 100 (1 to 25 of them)";
constexpr const char* DefaultLevels = "5,50,95";

std::string FamilyList() {
  std::string list;
  for (int kind = 0; kind < DistFamilyCount; ++kind) {
    if (!list.empty()) list += ", ";
    list += std::to_string(kind) + " \"" + std::string(FamilyName(kind)) + "\"";
  }
  return list;
}

// Levels as a case holds them: each percentage stored as single, divided by
// 100 in 80 bits and stored again.
std::optional<TQuantileSet> ParseLevels(const std::string& text) {
  TQuantileSet q;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // npos as the length takes the rest of the text, so the last part needs no comma: "5,50,95" is
    // cut at positions 1 and 4, and the third pass takes "95" and ends the loop.
    const std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const auto percent = ReadParamText(part);
    // The comparisons are negated so that a NaN, which compares false with every number, is
    // refused as well. The count is tested before the append below, which keeps q.Count at or
    // below MaxQuantiles.
    if (!percent || !(*percent > 0) || !(*percent < 100) || q.Count == MaxQuantiles) {
      return std::nullopt;
    }
    const float stored = static_cast<float>(*percent);
    const float level = static_cast<float>(static_cast<long double>(stored) / 100);
    // Compared after rounding to single, so two percentages that differ as typed but give the same
    // stored level are refused as not increasing.
    if (q.Count > 0 && !(level > q.Levels[q.Count])) return std::nullopt;
    q.Levels[++q.Count] = level;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return q;
}

// The numbers of the command line into list positions 1..n.
std::optional<TRealList> ParseValues(const std::vector<std::string>& texts) {
  TRealList w{};
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const auto v = ReadParamText(texts[k]);
    if (!v) {
      std::cerr << "Not a number: \"" << texts[k] << "\"\n";
      return std::nullopt;
    }
    w[k + 1] = *v;
  }
  return w;
}

// Shortest text that reads back as the same double.
std::string NumberText(long double x) {
  // The shortest form of a double takes at most 24 characters, so 64 suffice and r.ec is not
  // tested. The value is narrowed to double first, so digits beyond that precision are not
  // printed.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x));
  return std::string(buf, r.ptr);
}

std::string ParameterNames(int kind) {
  std::string names;
  for (int i = 1; i <= ParamCount(kind); ++i) {
    if (!names.empty()) names += ", ";
    names += std::string(ParamLabel(kind, i));
  }
  return names;
}

// values and levels both count from position 1, so in a fit values[k] is the quantile at
// levels.Levels[k]. In a distribution command values holds the parameters instead, and the two
// lengths are unrelated.
struct Inputs {
  int kind = -1;
  TRealList values{};
  TQuantileSet levels;
};

// The family, numbers and levels of a command, or an exit code with its
// message printed.
std::optional<Inputs> ReadInputs(const std::string& kindText, const std::vector<std::string>& texts,
                                 const std::string& levelsText, int& exitCode) {
  // Set first so that each early return below ends as a usage error; ExitOk replaces it only when
  // family, levels and values have all been read.
  exitCode = ExitUsage;
  Inputs in;
  in.kind = FamilyFromText(kindText);
  if (in.kind < 0) {
    std::cerr << "Unknown distribution family \"" << kindText << "\"; use one of " << FamilyList()
              << "\n";
    return std::nullopt;
  }
  const auto levels = ParseLevels(levelsText);
  if (!levels) {
    std::cerr << "Invalid levels \"" << levelsText << "\": " << LevelsHelp << "\n";
    return std::nullopt;
  }
  in.levels = *levels;
  const auto values = ParseValues(texts);
  if (!values) return std::nullopt;
  in.values = *values;
  exitCode = ExitOk;
  return in;
}

int RunDistribution(const std::string& kindText, const std::vector<std::string>& texts,
                    const std::string& levelsText) {
  int rc = ExitOk;
  const auto in = ReadInputs(kindText, texts, levelsText, rc);
  if (!in) return rc;
  const int count = ParamCount(in->kind);
  // Tested before CheckParameters, which gets the list without its length: a missing parameter
  // would otherwise be judged by the initial value of its place.
  if (static_cast<int>(texts.size()) != count) {
    std::cerr << FamilyName(in->kind) << " takes " << count << " parameter"
              << (count == 1 ? "" : "s") << " (" << ParameterNames(in->kind) << "), not "
              << texts.size() << "\n";
    return ExitUsage;
  }
  if (CheckParameters(in->kind, in->values) != 0) {
    std::cerr << "Invalid Parameter !  Make\n" << ParamMessage(in->kind) << "\n";
    return ExitRefused;
  }
  TDistribution d;
  d.Kind = static_cast<std::uint8_t>(in->kind);
  ListToParams(in->values, d);
  const TRealList x = DistQuantiles(d, in->levels);
  for (int k = 1; k <= in->levels.Count; ++k) std::cout << NumberText(x[k]) << "\n";
  return ExitOk;
}

int RunFit(const std::string& kindText, const std::vector<std::string>& texts,
           const std::string& levelsText) {
  int rc = ExitOk;
  const auto in = ReadInputs(kindText, texts, levelsText, rc);
  if (!in) return rc;
  // The families that can be fitted have the lowest codes, with DistLogNormal as the last of them,
  // so one comparison separates them from the rest.
  if (in->kind > DistLogNormal) {
    std::cerr << "Only the families 0 to 4 (Constant, Uniform, Log Uniform, Normal, Log Normal) "
                 "are fitted to quantiles\n";
    return ExitUsage;
  }
  if (static_cast<int>(texts.size()) != in->levels.Count) {
    std::cerr << "Give one quantile value for each of the " << in->levels.Count << " levels, not "
              << texts.size() << "\n";
    return ExitUsage;
  }
  // Quantiles that a run refuses in an assessment are refused here too.
  for (int k = 2; k <= in->levels.Count; ++k) {
    // Equal neighbours fail too, and so does a NaN: 1, 2, 2 is refused at k = 3. The loop starts
    // at 2 because each value is compared with the one before it, so a single quantile passes
    // untested.
    if (!(in->values[k] > in->values[k - 1])) {
      std::cerr << "Non-increasing or empty quantiles found\n";
      return ExitRefused;
    }
  }
  TDistribution d;
  d.Kind = static_cast<std::uint8_t>(in->kind);
  // Increasing quantiles can still fail here: -1, 1, 2 passes the loop above, but its first value
  // has no logarithm, which a log family needs.
  if (!FitFromQuantiles(d, in->values, in->levels)) {
    std::cerr << "No " << FamilyName(in->kind)
              << " distribution fits these quantiles (a logarithm of a value at or below 0, "
                 "or equal first and last levels)\n";
    return ExitRefused;
  }
  const TRealList w = ParamsToList(d, 1);
  for (int k = 1; k <= ParamCount(in->kind); ++k) std::cout << NumberText(w[k]) << "\n";
  return ExitOk;
}

struct CommandArgs {
  std::string kind;
  std::vector<std::string> values;
  std::string levels = DefaultLevels;
};

// args is bound by reference and filled during parsing, so the caller must keep it alive until the
// callback has run.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* help, const char* valuesName,
                     const char* valuesHelp, CommandArgs& args) {
  auto* cmd = app.add_subcommand(name, help);
  cmd->add_option("KIND", args.kind,
                  "the family's name (in quotes when it has a blank) or its code: " + FamilyList())
      ->required();
  cmd->add_option(valuesName, args.values, valuesHelp)->required();
  // capture_default_str copies the current value into the help text, so args.levels must already
  // hold its default when the option is added.
  cmd->add_option("--levels", args.levels, LevelsHelp)->capture_default_str();
  return cmd;
}

}  // namespace

void RegisterDistributionCommands(CLI::App& app, CliContext& ctx) {
  // The callback's copy of the shared_ptr keeps the arguments alive after this function returns.
  // fitArgs below works the same way, and a struct of its own for each command keeps their values
  // apart.
  auto dist = std::make_shared<CommandArgs>();
  auto* distribution = AddCommand(
      app, "distribution", "Print a family's quantiles at the levels, one a line", "PARAMS",
      "the family's parameters in their order (Weibull: Shape, Scale, Location)", *dist);
  distribution->callback(
      [&ctx, dist] { ctx.exitCode = RunDistribution(dist->kind, dist->values, dist->levels); });

  auto fitArgs = std::make_shared<CommandArgs>();
  auto* fit = AddCommand(app, "fit",
                         "Print the parameters of a family 0 to 4 fitted to quantiles, one a line",
                         "QUANTILES", "one quantile value for each level", *fitArgs);
  fit->callback(
      [&ctx, fitArgs] { ctx.exitCode = RunFit(fitArgs->kind, fitArgs->values, fitArgs->levels); });
}

}  // namespace orvane::cli
