// orvane-cli: batch runs and reports over the core, for scripts and checks.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "case/CLocale.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/StandardOutput.h"
#include "files/FileLock.h"
#include "files/InputFiles.h"

namespace {

// Output that never reached its file (a full disk, /dev/full) must not pass
// for success: the exit code would tell a script that all was written.
int FinishStandardOutput(orvane::cli::TCheckedStandardOutput& out, int exitCode) {
  std::string error = out.Finish();
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (error.empty())
      error = std::string("Cannot write the standard output: ") +
              (errno != 0 ? orvane::CSystemMessage(errno) : "part of the output was lost");
  }
  if (error.empty()) return exitCode;
  std::cerr << error << '\n';
  return exitCode == orvane::cli::ExitOk ? orvane::cli::ExitRefused : exitCode;
}

int Run(int argc, char** argv) {
  using namespace orvane::cli;
  // The user's locale, as the desktop program has it: no number text may
  // depend on it, and the report's date is the user's short date.
  std::setlocale(LC_ALL, "");
  CLI::App app{"Orvane batch program: checks, runs and reports of expert-judgment cases"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("orvane-cli ") + ORVANE_VERSION);
  app.footer(ExitCodesHelp);
  CliContext ctx;
  RegisterCaseCommands(app, ctx);
  RegisterDistributionCommands(app, ctx);
  RegisterRunCommand(app, ctx);
  RegisterReportCommands(app, ctx);
  RegisterAnalysisCommands(app, ctx);
#ifdef ORVANE_PLOTS
  RegisterPlotCommand(app, ctx);
  RegisterStudyCommand(app, ctx);
#endif
  for (CLI::App* sub : app.get_subcommands({})) sub->footer(ExitCodesHelp);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return ExitUsage;
  }
  return ctx.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  orvane::cli::InstallInterruptHandlers();
  // No output of a command may land on a file it reads.
  orvane::GuardInputFiles(true);
  // A file another program holds locked is waited for; the user is told why.
  orvane::SetLockNotice(
      [](const std::string& path) { std::cerr << orvane::LockWaitText(path) << std::endl; });
  orvane::cli::TEscapedStandardError err;
  orvane::cli::TCheckedStandardOutput out;
  int exitCode = orvane::cli::ExitRefused;
  // Nothing may end the program past this point: an exception is a message and
  // an exit code like any other failure.
  try {
    exitCode = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "Not enough memory to complete the command\n";
  } catch (const std::exception& e) {
    std::cerr << "The command stopped on an internal error: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "The command stopped on an internal error\n";
  }
  return FinishStandardOutput(out, exitCode);
}
