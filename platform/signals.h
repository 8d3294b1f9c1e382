// The signals the editor answers. Ctrl-C and Ctrl-\ (SIGINT, SIGQUIT)
// interrupt: they discard the line being typed or stop a listing, and never
// end the program. SIGHUP and SIGTERM ask the program to end; it does so on
// its normal way out, after keeping any unsaved lines. SIGPIPE is ignored, so
// a closed output is a failed write the program can report. At a terminal
// Ctrl-Z (SIGTSTP) and SIGCONT are answered too.
#pragma once

namespace tarnwick {

// Installs the handlers; the handlers only note the signal.
void InstallSignalHandlers();
// Whether an interrupt arrived since the last call; the call clears it.
bool TakeInterruptSignal();
// The signal that asks the program to end, or 0.
int EndSignal();
// Whether any noted signal waits to be acted on.
bool SignalWaiting();

// The keyboard's job-control signal, answered only at a terminal: Ctrl-Z
// (SIGTSTP) is noted, and the console stops the program at its next read or
// key test after putting the terminal back as it found it. SIGCONT is noted
// too: however the program was stopped, the console then sets the terminal
// up again and shows the prompt anew.
void InstallSuspendHandlers();
// Whether Ctrl-Z arrived since the last call; the call clears it.
bool TakeSuspendSignal();
// Whether the program was continued since the last call; the call clears it.
bool TakeContinueSignal();
// Stops the program as Ctrl-Z does by default, and returns once it is
// continued (at once when no shell could continue it: a process group
// without a parent in the session is not stopped by the system).
void StopUntilContinued();

// Waits until fd can be read. False when a noted signal arrived first (or was
// already waiting); the wait then ends at once.
bool WaitReadable(int fd);

}  // namespace tarnwick
