// Ending on the system's request: SIGINT (Ctrl+C in a terminal), SIGTERM (a desktop session
// ending, or kill) and SIGHUP (the terminal closing) end the game as Escape does. The handler only
// raises a flag that the frame loop reads, so the loop stops, the song recording and a WAV being
// written are completed, and the program ends with status 0. A second signal while the game is
// ending ends it at once, the signal's own way.
#pragma once

void catchStopSignals();
// True once one of the signals has come.
bool stopSignalled();
