#include "cli/Commands.h"

namespace orvane::cli {

void RegisterRunCommand(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace orvane::cli
