// Runs the built batch program as a user runs it from a shell and captures
// its exit code, standard output and standard error.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::test {

struct CliRun {
  int exitCode = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// The text in single quotes for a POSIX shell, inner quotes escaped.
std::string ShellQuoted(const std::string& s);

// Runs orvane-cli with the arguments (each passed as it stands) in the
// current folder, or in workDir when one is given. Its output is captured
// outside workDir, so the folder holds only what the program wrote.
CliRun RunCli(const std::vector<std::string>& args);
CliRun RunCliIn(const std::filesystem::path& workDir, const std::vector<std::string>& args);
// The same with the environment changed by `environment`, a prefix such as
// "env LC_ALL=C " that the shell puts before the program.
CliRun RunCliWithEnvironment(const std::string& environment, const std::filesystem::path& workDir,
                             const std::vector<std::string>& args);

// As RunCliIn, with the shell text `setup` before the program (commands
// ending in ";", such as a file size limit, or a prefix such as "timeout 20"),
// and with the standard output sent to `stdoutPath` instead of being captured
// (out is then empty) when it is not empty.
CliRun RunCliShell(const std::filesystem::path& workDir, const std::string& setup,
                   const std::vector<std::string>& args, const std::string& stdoutPath);

// Starts orvane-cli in workDir without waiting for it, with SIGINT and SIGTERM
// as a terminal gives them, whatever the test runner ignores. Its standard
// output goes to the file stdoutPath. Its standard error goes to a pipe whose
// reading end comes back in *errPipe, or to /dev/null when errPipe is null.
// Returns the process id, or -1.
pid_t SpawnCli(const std::filesystem::path& workDir, const std::vector<std::string>& args,
               const std::string& stdoutPath, int* errPipe);

}  // namespace orvane::test
