#include "cli/Interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "files/SafeWrite.h"

namespace orvane::cli {

namespace {

void OnInterrupt(int sig) {
  UndoUnfinishedWrites();
  WriteInterruptNote();
  ::_exit(128 + sig);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup, a background job) stays so.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace orvane::cli
