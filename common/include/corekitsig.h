// Stopping a run when the operator or the system asks it to: Ctrl-C, kill, a
// closed terminal. The handler only notes the signal. The long loops ask
// check(), which raises, so that the run ends through its ordinary failure
// path: the files it made are removed and its lock is released, with no
// clean-up code that could race the run's own. The process then ends by the
// same signal, as shells and scripts expect of an interrupted command.
#ifndef COREKITSIG_H
#define COREKITSIG_H

#include <csignal>

class CKvInterruption {
public:
    // From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT are noted instead of
    // ending the process, except those it was started to ignore (nohup).
    // System calls that wait are not restarted after a signal, so that a run
    // waiting for a file or the console wakes up and can end.
    static void catchSignals();
    static bool isRequested() { return _signal != 0; }
    // The signal noted first, or 0.
    static int getSignal() { return _signal; }
    // Its name, such as "SIGINT"; "" when none was noted.
    static const char* getSignalName();
    // Raises SYS_ETC with errno EINTR once a signal was noted.
    static void check() {
        if (_signal != 0) {
            _raise();
        }
    }
    // Ends the process by the noted signal, with that signal's default action.
    [[noreturn]] static void endBySignal();
    // Forgets a noted signal and gives every signal above its default action
    // back; for tests that note signals in their own process.
    static void reset();

private:
    [[noreturn]] static void _raise();
    static void _note(int number);

    static volatile std::sig_atomic_t _signal;
};

#endif
