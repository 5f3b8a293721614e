// The run sequence: _PreProc checks the command line and takes the lock,
// _MainProc creates the output file, stages and converts the traces and runs
// the host filter, and _PostProc removes (or, with -d, lists) the work files
// and releases the lock. Every failure below arrives as a CKvToolException;
// each block gives it the message that fits the step and hands it to message.
#include "kvlnscan.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitsig.h"
#include "corekittrcfmt.h"
#include "corekitutil.h"

using Err = CKvToolException;

char outputFile[KVLNSCAN_PATH_SIZE];
char copyTrcFile1[KVLNSCAN_PATH_SIZE];
char copyTrcFile2[KVLNSCAN_PATH_SIZE];
char workCsvFile[KVLNSCAN_PATH_SIZE];

const char* const KVLNSCAN_TRACE_FILE_1 = TraceFormat::NEWER_TRACE_NAME;
const char* const KVLNSCAN_TRACE_FILE_2 = TraceFormat::OLDER_TRACE_NAME;
const char KVLNSCAN_NAME_PREFIX[] = "kvlnscan";

// Built before main in this order, destroyed after it in reverse order.
// Neither destructor touches a file: only _PostProc releases the lock.
CKvExclusiveControl excctrl;
CKvLnscanMessage message;

namespace {

const char kLockFileName[] = "kvlnscan.lock";
const char kUsageLine[] = "usage: kvlnscan -a IPAddress -h HostName -o OutputFile";
const mode_t kCreationMask = 066;

void clearPath(char* path) { std::memset(path, 0, KVLNSCAN_PATH_SIZE); }

void takeLock() {
    char lockPath[KVLNSCAN_PATH_SIZE];
    if (!CKvStringUtil::appendFileName(lockPath, sizeof(lockPath), cmdDir, kLockFileName)) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH);
    }
    excctrl.initialize(lockPath);
    if (excctrl.isLocked()) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_EXCLUSIVE, nullptr, KVLNSCANMSG_0003EM.toMessage());
    }
    excctrl.lock();
}

// Creating the output file: it exists, empty, before any trace file is
// touched. Whatever fails here, the user is told "open error." with the name
// given to -o.
const char* outputFileMessage() { return KVLNSCANMSG_1001EF.format(options[OPTION_O].value); }

void createOutputFile() {
    const char* name = options[OPTION_O].value;
    clearPath(outputFile);
    if (!CKvStringUtil::appendFileName(outputFile, KVLNSCAN_PATH_SIZE, cmdDir, name)) {
        clearPath(outputFile);
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, name, outputFileMessage());
    }
    CKvFileAccess output;
    try {
        output.initialize(outputFile);
        output.open("w");
    } catch (CKvToolException& e) {
        clearPath(outputFile);  // not ours: the clean-up leaves that path alone
        Err::raiseWith(__FILE__, __LINE__, e, outputFileMessage());
    }
    try {
        output.close(true);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, outputFileMessage());
    }
}

void buildTracePath(char* path, const char* fileName, const char* traceDir) {
    if (!CKvStringUtil::appendFileName(path, KVLNSCAN_PATH_SIZE, traceDir, fileName)) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, fileName,
                  KVLNSCANMSG_1004EF.format(KVLNSCANMSG_LABEL_HISTORY));
    }
}

void nameTempFile(char* path, const char* suffix) {
    clearPath(path);
    if (!_MakeTempPath(path, KVLNSCAN_PATH_SIZE, cmdDir, suffix, 0)) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, path, KVLNSCANMSG_1001EF.format(KVLNSCANMSG_LABEL_TEMPORARY));
    }
}

bool usesLiveTraces() { return !_IsSpecified(OPTION_I) && !_IsSpecified(OPTION_T); }

// Staging the live traces: name the two trace files and their copies, then
// copy them.
void stageTraces() {
    char traceDir[KVLNSCAN_PATH_SIZE];
    char source1[KVLNSCAN_PATH_SIZE];
    char source2[KVLNSCAN_PATH_SIZE];
    _GetTraceDir(traceDir, sizeof(traceDir));
    buildTracePath(source1, KVLNSCAN_TRACE_FILE_1, traceDir);
    nameTempFile(copyTrcFile1, "1.trc");
    message.printProgress(CKvLnscanMessage::PROGRESS_10);
    buildTracePath(source2, KVLNSCAN_TRACE_FILE_2, traceDir);
    nameTempFile(copyTrcFile2, "2.trc");
    message.printProgress(CKvLnscanMessage::PROGRESS_15);

    _MainProcCopyTrcPair(source1, source2);
}

// A block that meets a signal stops at once. What failed because of the
// signal (a call it woke up, the check of a long loop) is no error of its
// own: the run ends by telling that it was interrupted.
bool runBlock(void (*block)()) {
    try {
        CKvInterruption::check();
        block();
        return true;
    } catch (CKvToolException& e) {
        if (!CKvInterruption::isRequested()) {
            message.addError(e);
        }
        return false;
    }
}

void blockStaging() {
    if (usesLiveTraces()) {
        stageTraces();
    }
    message.printProgress(CKvLnscanMessage::PROGRESS_40);
    if (!_IsSpecified(OPTION_T)) {
        nameTempFile(workCsvFile, ".csv");
    }
    message.printProgress(CKvLnscanMessage::PROGRESS_45);
}

void blockConversion() {
    _StopPoint("converting");
    _MainProcMakeCSV();
    message.printProgress(CKvLnscanMessage::PROGRESS_70);
}

void blockOutput() {
    _MainProcOutput();
    message.printProgress(CKvLnscanMessage::PROGRESS_90);
}

void removeWorkFiles(bool result) {
    if (!result && outputFile[0] != '\0') {
        std::remove(outputFile);
    }
    for (const char* path : {copyTrcFile1, copyTrcFile2, workCsvFile}) {
        if (path[0] != '\0') {
            std::remove(path);
        }
    }
}

// With -d the work files stay; one line names each of them.
void listWorkFiles() {
    const size_t entrySize = std::strlen(KVLNSCANMSG_LABEL_TEMPORARY) + 2 + KVLNSCAN_PATH_SIZE;
    const int size = static_cast<int>(3 * entrySize);
    char* listing = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    if (listing == nullptr) {
        return;
    }
    for (const char* path : {copyTrcFile1, copyTrcFile2, workCsvFile}) {
        if (path[0] == '\0') {
            continue;
        }
        if (listing[0] != '\0') {
            CKvStringUtil::appendChar(listing, size, ',');
        }
        CKvStringUtil::append(listing, size, KVLNSCANMSG_LABEL_TEMPORARY);
        CKvStringUtil::appendChar(listing, size, '=');
        CKvStringUtil::append(listing, size, path);
    }
    message.addMessage(listing);
    std::free(listing);
}

}  // namespace

bool _IsPermitted() {
    // The command is not set-user-ID and runs with the caller's own rights,
    // so the file system already decides what the caller may read and write.
    return true;
}

bool _PreProc(int argc, char** argv) {
    for (char* path : {cmdDir, outputFile, copyTrcFile1, copyTrcFile2, workCsvFile}) {
        clearPath(path);
    }
    if (!_IsPermitted()) {
        message.addMessage(KVLNSCANMSG_0001EM.toMessage());
        return false;
    }
    if (!_ChkArgument(argc, argv)) {
        message.addMessage(KVLNSCANMSG_0004EM.toMessage());
        message.addMessage(kUsageLine);
        return false;
    }
    if (_IsVersionOnly()) {
        return true;
    }
    message.setDetail(_IsSpecified(OPTION_D));
    umask(kCreationMask);
    // From the lock on, a signal ends the run through its clean-up.
    CKvInterruption::catchSignals();
    try {
        takeLock();
        return true;
    } catch (CKvToolException& e) {
        if (e.getMessage()[0] == '\0') {
            e.setMessage(KVLNSCANMSG_0002EM.toMessage());
        }
        message.addError(e);
        return false;
    }
}

// The run's blocks, in order: create the output file; stage the live traces
// and name the work CSV; convert the traces into it; filter it into the
// output file. The first block that fails ends the run.
bool _MainProc() {
    return runBlock(createOutputFile) && runBlock(blockStaging) && runBlock(blockConversion) && runBlock(blockOutput);
}

bool _PostProc(bool result) {
    if (_IsSpecified(OPTION_D)) {
        listWorkFiles();
    } else {
        removeWorkFiles(result);
    }
    if (!excctrl.isHeld()) {
        return result;
    }
    try {
        excctrl.unlock();
    } catch (CKvToolException& e) {
        e.setMessage(KVLNSCANMSG_0002EM.toMessage());
        message.addError(e);
        return false;
    }
    return result;
}

void _EndIfInterrupted(bool result) {
    if (!CKvInterruption::isRequested()) {
        return;
    }
    // A run that got as far as its output before the signal came still
    // ends without it: a caller that sees the signal takes the run for
    // unfinished, whatever the file holds.
    if (result && !_IsSpecified(OPTION_D) && outputFile[0] != '\0') {
        std::remove(outputFile);
    }
    message.addMessage(KVLNSCANMSG_0009EF.format(CKvInterruption::getSignalName()));
    message.endProgress();
    message.printMessage();
    std::fflush(stdout);
    CKvInterruption::endBySignal();
}
