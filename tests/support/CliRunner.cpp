#include "support/CliRunner.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/TestPaths.h"

namespace orvane::test {
namespace {

CliRun RunCommand(std::string command, const std::vector<std::string>& args,
                  const std::string& stdoutPath = "") {
  ScratchDir io;
  command += ShellQuoted(CliPath().string());
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  command += " >" + ShellQuoted(stdoutPath.empty() ? (io / "out").string() : stdoutPath) + " 2>" +
             ShellQuoted((io / "err").string());
  const int status = std::system(command.c_str());
  CliRun run;
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (stdoutPath.empty()) run.out = ReadFileBytes(io / "out");
  run.err = ReadFileBytes(io / "err");
  return run;
}

}  // namespace

std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

CliRun RunCli(const std::vector<std::string>& args) { return RunCommand("", args); }

CliRun RunCliIn(const std::filesystem::path& workDir, const std::vector<std::string>& args) {
  return RunCommand("cd " + ShellQuoted(workDir.string()) + " && ", args);
}

CliRun RunCliWithEnvironment(const std::string& environment, const std::filesystem::path& workDir,
                             const std::vector<std::string>& args) {
  return RunCommand("cd " + ShellQuoted(workDir.string()) + " && " + environment, args);
}

CliRun RunCliShell(const std::filesystem::path& workDir, const std::string& setup,
                   const std::vector<std::string>& args, const std::string& stdoutPath) {
  return RunCommand("cd " + ShellQuoted(workDir.string()) + " && " + setup + " ", args, stdoutPath);
}

}  // namespace orvane::test
