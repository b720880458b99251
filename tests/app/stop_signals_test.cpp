// The stop signals: the first raises the flag and the process goes on; a second ends it at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "app/stop_signals.h"

namespace {

void firstThenSecond(int signalNumber) {
    catchStopSignals();
    raise(signalNumber);
    if (!stopSignalled()) _exit(3);  // the first must be caught and noted, not end the process
    std::fputs("first noted\n", stderr);
    raise(signalNumber);
    _exit(4);                        // the second must not come back here
}

TEST(StopSignals, FirstIsNotedAndASecondEndsAtOnce) {
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_EXIT(firstThenSecond(s), testing::KilledBySignal(s), "first noted") << "signal " << s;
}

}  // namespace
