// The stop signals' handler: a flag for the frame loop, and the default action for a second one.
#include "app/stop_signals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t stopSignal = 0;  // the first stop signal that came, 0 before

const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe work here: the flag, or for a second signal its default action, which
// ends the process once the handler returns (the signal is held back until then).
void onStopSignal(int signalNumber) {
    if (stopSignal) {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    stopSignal = signalNumber;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the synthesizer's and the window system's calls carry on
    for (int s : StopSignals) sigaction(s, &action, nullptr);
}

bool stopSignalled() { return stopSignal != 0; }
