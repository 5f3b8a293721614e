// The output step: the host filter writes the history of one host from the
// work CSV (or the file named with -t) into the output file. Settings
// problems are collected as warnings and the run goes on.
#include "corekiterr.h"
#include "corekitfile.h"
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

// What the user is told when the filter fails: the output file is named by
// its full path, the input by its label.
void setOutputMessage(CKvToolException& e, const char* inputLabel) {
    // The first row that fits counts; any other failure is "unexpected error.".
    _SetFailureMessage(e, {
                              // error type     detail      message             name
                              {Err::FILE_OPEN, outputFile, KVLNSCANMSG_1001EF, outputFile},  // open error. [output]
                              {Err::FILE_OPEN, nullptr, KVLNSCANMSG_1001EF, inputLabel},     // open error. [input]
                              {Err::FILE_CLOSE, nullptr, KVLNSCANMSG_1006EF, outputFile},    // close error. [output]
                              {Err::FILE_READ, nullptr, KVLNSCANMSG_1002EF, inputLabel},     // read error. [input]
                              {Err::FILE_WRITE, nullptr, KVLNSCANMSG_1003EF, outputFile},    // write error. [output]
                              {Err::FILE_SEEK, nullptr, KVLNSCANMSG_1004EF, inputLabel},     // access error. [input]
                              {Err::FILE_LF, nullptr, KVLNSCANMSG_0008EF, "linefeed code"},  // invalid linefeed code.
                          });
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
