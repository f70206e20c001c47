#include "cli/Commands.h"

namespace orvane::cli {

void RegisterCaseCommands(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace orvane::cli
