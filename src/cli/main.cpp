// orvane-cli: batch runs and reports over the core, for scripts and checks.
#include <clocale>
#include <iostream>

#include "cli/Commands.h"

int main(int argc, char** argv) {
  using namespace orvane::cli;
  // The user's locale, as the desktop program has it: no number text may
  // depend on it, and the report's date is the user's short date.
  std::setlocale(LC_ALL, "");
  CLI::App app{"Orvane batch program: checks, runs and reports of expert-judgment cases"};
  app.require_subcommand(1);
  CliContext ctx;
  RegisterCaseCommands(app, ctx);
  RegisterDistributionCommands(app, ctx);
  RegisterRunCommand(app, ctx);
  RegisterReportCommands(app, ctx);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return ExitUsage;
  }
  return ctx.exitCode;
}
