#include "corekitsig.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "corekiterr.h"

volatile std::sig_atomic_t CKvInterruption::_signal = 0;

namespace {

struct CaughtSignal {
    int number;
    const char* name;
};

const CaughtSignal kCaught[] = {
    {SIGINT, "SIGINT"},
    {SIGTERM, "SIGTERM"},
    {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},
};

bool isIgnored(int number) {
    struct sigaction current {};
    return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void setAction(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting call returns EINTR
    sigaction(number, &action, nullptr);
}

}  // namespace

void CKvInterruption::catchSignals() {
    for (const CaughtSignal& s : kCaught) {
        if (!isIgnored(s.number)) {
            setAction(s.number, _note);
        }
    }
}

const char* CKvInterruption::getSignalName() {
    for (const CaughtSignal& s : kCaught) {
        if (s.number == _signal) {
            return s.name;
        }
    }
    return "";
}

void CKvInterruption::endBySignal() {
    const int number = _signal;
    setAction(number, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, number);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);
    raise(number);
    // Only a signal whose default action does not end the process gets here.
    _exit(128 + number);
}

void CKvInterruption::reset() {
    for (const CaughtSignal& s : kCaught) {
        setAction(s.number, SIG_DFL);
    }
    _signal = 0;
}

void CKvInterruption::_raise() { throw CKvToolException(__FILE__, __LINE__, EINTR, CKvToolException::SYS_ETC); }

// Only the first signal counts: a second Ctrl-C while the run cleans up
// changes nothing.
void CKvInterruption::_note(int number) {
    if (_signal == 0) {
        _signal = number;
    }
}
