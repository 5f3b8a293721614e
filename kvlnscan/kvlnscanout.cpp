// The output step: the host filter writes the history of one host from the
// work CSV (or the file named with -t) into the output file. Settings
// problems are collected as warnings and the run goes on.
#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitutil.h"
#include "kvlnscan.h"
#include "kvlnscanfltr.h"

using Err = CKvToolException;

namespace {

void initializeFilter(CKvHostTraceFilter& filter) {
    try {
        filter.initialize(cmdDir, options);
    } catch (CKvToolException& e) {
        if (e.getType() == Err::PROC_ARGUMENT) {
            throw;
        }
        message.addError(e);
    }
}

// The filter creates the output file afresh; the empty one made at the
// start of the run is removed first, and a failure to do so does not matter.
void removeEmptyOutput() {
    try {
        CKvFileAccess output;
        output.initialize(outputFile);
        output.deletePath(TYPE_FILE);
    } catch (CKvToolException&) {
    }
}

void setOutputMessage(CKvToolException& e, const char* inputLabel) {
    switch (e.getType()) {
    case Err::FILE_OPEN:
        e.setMessage(KVLNSCANMSG_1001EF.format(CKvStringUtil::isEqual(e.getDetail(), outputFile) ? outputFile
                                                                                                 : inputLabel));
        break;
    case Err::FILE_CLOSE:
        e.setMessage(KVLNSCANMSG_1006EF.format(outputFile));
        break;
    case Err::FILE_READ:
        e.setMessage(KVLNSCANMSG_1002EF.format(inputLabel));
        break;
    case Err::FILE_WRITE:
        e.setMessage(KVLNSCANMSG_1003EF.format(outputFile));
        break;
    case Err::FILE_SEEK:
        e.setMessage(KVLNSCANMSG_1004EF.format(inputLabel));
        break;
    case Err::FILE_LF:
        e.setMessage(KVLNSCANMSG_0008EF.format("linefeed code"));
        break;
    default:
        e.setMessage(KVLNSCANMSG_9999EM.toMessage());
        break;
    }
}

}  // namespace

void _MainProcOutput() {
    CKvHostTraceFilter filter;
    initializeFilter(filter);
    message.printProgress(CKvLnscanMessage::PROGRESS_80);
    _StopPoint("filtering");
    removeEmptyOutput();
    bool direct = _IsSpecified(OPTION_T);
    const char* input = direct ? options[OPTION_T].value : workCsvFile;
    const char* inputLabel = direct ? options[OPTION_T].value : KVLNSCANMSG_LABEL_TEMPORARY;
    int written = 0;
    try {
        written = filter.execute(input, outputFile);
    } catch (CKvToolException& e) {
        setOutputMessage(e, inputLabel);
        throw;
    }
    if (written == 0) {
        throw Err(__FILE__, __LINE__, 0, Err::DEFAULT, nullptr, KVLNSCANMSG_0007EM.toMessage());
    }
}
