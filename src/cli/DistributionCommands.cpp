#include "cli/Commands.h"

namespace orvane::cli {

void RegisterDistributionCommands(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace orvane::cli
