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

extern "C" void NoteInterrupt(int) { gInterrupted = 1; }
extern "C" void NoteEnd(int signal) { gEndSignal = signal; }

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
  for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&set, s);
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

bool SignalWaiting() { return gInterrupted || gEndSignal; }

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
