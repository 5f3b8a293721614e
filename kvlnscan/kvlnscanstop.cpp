// Compiled once per executable, like the trace directory. A test build stops
// itself (SIGSTOP) at the point named by the environment variable
// KVLNSCAN_TEST_STOP, every time the run passes it, so that a test can act at
// exactly that moment (send a signal, rotate the trace files) and let the
// run go on with SIGCONT. The shipped command never stops.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "kvlnscan.h"

#ifdef KVLNSCAN_TEST_STOPS
void _StopPoint(const char* point) {
    const char* wanted = std::getenv("KVLNSCAN_TEST_STOP");
    if (wanted != nullptr && std::strcmp(wanted, point) == 0) {
        std::raise(SIGSTOP);
    }
}
#else
void _StopPoint(const char*) {}
#endif
