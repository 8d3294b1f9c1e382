// The signals the editor answers. Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT)
// interrupt: they discard the line being typed or stop a listing, and never
// end the program. SIGHUP and SIGTERM ask the program to end; it does so on
// its normal way out, after keeping any unsaved lines. SIGPIPE is ignored, so
// a closed output is a failed write the program can report.
#pragma once

namespace tarnwick {

// Installs the handlers; the handlers only note the signal.
void InstallSignalHandlers();
// Whether an interrupt arrived since the last call; the call clears it.
bool TakeInterruptSignal();
// The signal that asks the program to end, or 0.
int EndSignal();
// Whether either kind of signal waits to be acted on.
bool SignalWaiting();

// Waits until fd can be read. False when a noted signal arrived first (or was
// already waiting); the wait then ends at once.
bool WaitReadable(int fd);

}  // namespace tarnwick
