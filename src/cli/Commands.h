// The batch program's subcommands. Each group registers its subcommands on the
// application; a subcommand's callback stores its exit code in the context.
//   exit 0 success, 1 refused by a check or the engine (or an output could
//   not be written), 2 usage error, 3 an input could not be read (a case file
//   or a CSV table), 4 an existing file was not replaced (no --overwrite).
#pragma once

#include <CLI/CLI.hpp>

namespace orvane::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitRefused = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitLoadFailed = 3;
inline constexpr int ExitNotReplaced = 4;

inline constexpr const char* ExitCodesHelp =
    "Exit codes: 0 success; 1 refused by the check or the engine, or an output could not be "
    "written (the message is on stderr); 2 usage error; 3 an input could not be read (a case "
    "file or a CSV table); 4 an existing file was not replaced (give --overwrite to replace "
    "it).";

struct CliContext {
  int exitCode = ExitOk;
};

void RegisterCaseCommands(CLI::App& app, CliContext& ctx);          // check, convert
void RegisterDistributionCommands(CLI::App& app, CliContext& ctx);  // distribution, fit
void RegisterRunCommand(CLI::App& app, CliContext& ctx);            // run
void RegisterReportCommands(CLI::App& app, CliContext& ctx);    // questionnaire, export, rangegraph
void RegisterAnalysisCommands(CLI::App& app, CliContext& ctx);  // crossval, compare
#ifdef ORVANE_PLOTS
void RegisterPlotCommand(CLI::App& app, CliContext& ctx);   // plot (built with the windows' Qt)
void RegisterStudyCommand(CLI::App& app, CliContext& ctx);  // report: the study report
#endif

}  // namespace orvane::cli
