// Entry point: the three phases of a run, the progress around them and the
// exit status (0 on success and for the version query, 1 on any failure).
#include "kvlnscan.h"

int main(int argc, char** argv) {
    message.initProgress();
    if (!_PreProc(argc, argv)) {
        message.endProgress();
        message.printMessage();
        return 1;
    }
    message.printProgress(CKvLnscanMessage::PROGRESS_5);
    if (_IsVersionOnly()) {
        message.printProgress(CKvLnscanMessage::PROGRESS_100);
        message.endProgress();
        message.printVersion();
        return 0;
    }
    bool result = _PostProc(_MainProc());
    if (result) {
        message.printProgress(CKvLnscanMessage::PROGRESS_95);
        message.printProgress(CKvLnscanMessage::PROGRESS_100);
        message.addMessage(KVLNSCANMSG_0000IM.toMessage());
    }
    message.endProgress();
    message.printMessage();
    return result ? 0 : 1;
}
