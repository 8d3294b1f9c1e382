#include "platform/signals.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace tarnwick {

namespace {

// The one process-wide mutable state of the program: a signal handler can
// reach nothing else. The handlers write these flags and nothing more; the
// console reads them at its next read or key test.
volatile sig_atomic_t gInterrupted = 0;
volatile sig_atomic_t gEndSignal = 0;
volatile sig_atomic_t gSuspended = 0;
volatile sig_atomic_t gContinued = 0;

extern "C" void NoteInterrupt(int) { gInterrupted = 1; }
extern "C" void NoteEnd(int signal) { gEndSignal = signal; }
extern "C" void NoteSuspend(int) { gSuspended = 1; }
extern "C" void NoteContinue(int) { gContinued = 1; }

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting for the keyboard must return to notice it.
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGCONT}) sigaddset(&set, s);
  return set;
}

}  // namespace

void InstallSignalHandlers() {
  Handle(SIGINT, NoteInterrupt);
  Handle(SIGQUIT, NoteInterrupt);
  Handle(SIGHUP, NoteEnd);
  Handle(SIGTERM, NoteEnd);
  Handle(SIGPIPE, SIG_IGN);
}

bool TakeInterruptSignal() {
  if (!gInterrupted) return false;
  gInterrupted = 0;
  return true;
}

int EndSignal() { return gEndSignal; }

bool SignalWaiting() { return gInterrupted || gEndSignal || gSuspended || gContinued; }

void InstallSuspendHandlers() {
  // Restarted calls: a write to the screen that Ctrl-Z meets goes on whole
  // (the waits for input end all the same, as pselect is never restarted).
  for (const int signal : {SIGTSTP, SIGCONT}) {
    struct sigaction action {};
    action.sa_handler = signal == SIGTSTP ? NoteSuspend : NoteContinue;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

bool TakeSuspendSignal() {
  if (!gSuspended) return false;
  gSuspended = 0;
  return true;
}

bool TakeContinueSignal() {
  if (!gContinued) return false;
  gContinued = 0;
  return true;
}

void StopUntilContinued() {
  // The default action stops the program; the noting handler comes back
  // once it runs again.
  struct sigaction stop {
  }, noting{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &noting);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_UNBLOCK, &only, &previous);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &noting, nullptr);
}

bool WaitReadable(int fd) {
  // With the signals blocked, the check and the wait cannot miss one that
  // arrives between them: pselect lets it in only while waiting.
  const sigset_t handled = HandledSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &handled, &previous);
  bool readable = false;
  while (!SignalWaiting()) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    const int ready = pselect(fd + 1, &set, nullptr, nullptr, nullptr, &previous);
    if (ready > 0) {
      readable = true;
      break;
    }
    if (ready < 0 && errno != EINTR) {
      readable = true;  // let the read itself report the failure
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  // A signal that came with the input (Ctrl-C, then keys typed on) is
  // delivered only now, as the mask comes off; it is acted on first, and the
  // keys after it stay unread.
  return readable && !SignalWaiting();
}

}  // namespace tarnwick
