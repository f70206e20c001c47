#include "cli/Commands.h"

namespace orvane::cli {

void RegisterReportCommands(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace orvane::cli
