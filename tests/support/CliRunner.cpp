/*
 * Builds one shell command line per run, lets the shell redirect the outputs to files, and reads
 * the captured ones back once the command has ended. The Run functions differ mainly in the text
 * they put before the quoted program path, such as a cd or an environment prefix. SpawnCli uses no
 * shell: it hands the arguments over directly, so the process id it returns is that of the program
 * itself.
 */
#include "support/CliRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/TestPaths.h"

namespace orvane::test {
namespace {

CliRun RunCommand(std::string command, const std::vector<std::string>& args,
                  const std::string& stdoutPath = "") {
  ScratchDir io;
  // The prefix goes in unquoted and without a separator of its own, so it must end in a space or a
  // shell operator.
  command += ShellQuoted(CliPath().string());
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  // The shell opens a relative stdoutPath after the cd of the prefix, so it counts from the
  // working folder.
  command += " >" + ShellQuoted(stdoutPath.empty() ? (io / "out").string() : stdoutPath) + " 2>" +
             ShellQuoted((io / "err").string());
  const int status = std::system(command.c_str());
  CliRun run;
  // system returns a wait status, not an exit code; WEXITSTATUS has a meaning only when WIFEXITED
  // holds.
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (stdoutPath.empty()) run.out = ReadFileBytes(io / "out");
  run.err = ReadFileBytes(io / "err");
  return run;
}

}  // namespace

std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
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

pid_t SpawnCli(const std::filesystem::path& workDir, const std::vector<std::string>& args,
               const std::string& stdoutPath, int* errPipe) {
  std::vector<std::string> all = {CliPath().string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must stay unchanged until posix_spawn has
  // returned.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (errPipe && pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (errPipe) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  const std::string cwd = workDir.string();
  // File actions run in the order they were added: stdoutPath is opened before this change of
  // folder, so a relative one counts from the caller's folder, unlike in RunCliShell.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  // Ignored signals stay ignored across exec, so they have to be reset explicitly for the child.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (errPipe) {
    // While the parent held its own copy of the writing end, a reader would not see end of file
    // after the program ends. The caller must close the reading end.
    close(pipeEnds[1]);
    *errPipe = pipeEnds[0];
  }
  return pid;
}

}  // namespace orvane::test
