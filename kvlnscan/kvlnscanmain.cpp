// Entry point: the three phases of a run, the progress around them and the
// exit status (0 on success and for the version query, 1 on any failure).
// A run stopped by a signal ends by that signal instead.
#include <csignal>

#include "kvlnscan.h"

int main(int argc, char** argv) {
    // A console that went away (a closed pipe or terminal) must not end the
    // run half-way: what cannot be printed is lost, the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    message.initProgress();
    if (!_PreProc(argc, argv)) {
        _EndIfInterrupted(false);
        message.endProgress();
        message.printMessage();
        return 1;
    }
    message.printProgress(CKvLnscanMessage::PROGRESS_5);
    _StopPoint("started");
    if (_IsVersionOnly()) {
        message.printProgress(CKvLnscanMessage::PROGRESS_100);
        message.endProgress();
        message.printVersion();
        return 0;
    }
    bool result = _PostProc(_MainProc());
    _EndIfInterrupted(result);
    if (result) {
        message.printProgress(CKvLnscanMessage::PROGRESS_95);
        message.printProgress(CKvLnscanMessage::PROGRESS_100);
        message.addMessage(KVLNSCANMSG_0000IM.toMessage());
    }
    message.endProgress();
    message.printMessage();
    return result ? 0 : 1;
}
