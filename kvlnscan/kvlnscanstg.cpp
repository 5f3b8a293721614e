// Trace staging: the two live trace files are copied aside under names that
// no other file has, and the copies (or the trace file named with -i) are
// converted into the work CSV, trace #2 first since it holds the older records.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitrot.h"
#include "corekitutil.h"
#include "kvlnscan.h"
#include "kvlnscantrc.h"

using Err = CKvToolException;

namespace {

// How often the pair of trace files is copied before a run gives up on a
// monitor that keeps rotating them.
const int kMaxStagings = 3;

// Anything at all at the path makes the name taken: a file of any kind or
// permission, a directory, a symbolic link, even one that points nowhere.
bool isTaken(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0;
}

bool buildTempPath(char* path, int size, const char* dir, const char* suffix, unsigned int underscores) {
    char stamp[16];
    char name[KVLNSCAN_PATH_SIZE];
    CKvDateTimeUtil::getSysDateTimeString(stamp, sizeof(stamp));
    CKvStringUtil::copy(name, sizeof(name), KVLNSCAN_NAME_PREFIX);
    CKvStringUtil::append(name, sizeof(name), stamp);
    for (unsigned int i = 0; i < underscores; ++i) {
        CKvStringUtil::appendChar(name, sizeof(name), '_');
    }
    CKvStringUtil::append(name, sizeof(name), suffix);
    return CKvStringUtil::appendFileName(path, size, dir, name);
}

// What the user is told when a trace file cannot be copied aside. The trace
// itself is the "history"; the copy is named by the label.
void setCopyMessage(CKvToolException& e, const char* source, const char* label) {
    const char* const history = KVLNSCANMSG_LABEL_HISTORY;
    // The first row that fits counts; any other failure is "unexpected error.".
    _SetFailureMessage(e, {
                              // error type     detail   message             name
                              {Err::FILE_OPEN, source, KVLNSCANMSG_1004EF, history},    // access error. [history]
                              {Err::FILE_OPEN, nullptr, KVLNSCANMSG_1001EF, label},     // open error. [label]
                              {Err::FILE_CLOSE, nullptr, KVLNSCANMSG_1006EF, label},    // close error. [label]
                              {Err::FILE_READ, nullptr, KVLNSCANMSG_1005EF, history},   // reference error. [history]
                              {Err::FILE_WRITE, nullptr, KVLNSCANMSG_1003EF, label},    // write error. [label]
                              {Err::SYS_MEMORY, nullptr, KVLNSCANMSG_0005EM, nullptr},  // insufficient memory.
                          });
}

// False when there is no trace to copy: a missing trace is the
// conversion's business.
bool copyIfPresent(const char* source, const char* target, const char* label) {
    CKvFileAccess trace;
    try {
        trace.initialize(source);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1004EF.format(KVLNSCANMSG_LABEL_HISTORY));
    }
    if (!trace._exists || trace._type != TYPE_FILE) {
        return false;
    }
    try {
        trace.copy(target);
    } catch (CKvToolException& e) {
        setCopyMessage(e, source, label);
        throw;
    }
    return true;
}

// Only a copy this run made is removed: the name of one it did not make may
// have been taken by another file since.
void removeCopy(bool copied, const char* path) {
    if (copied) {
        std::remove(path);
    }
}

void convertInputFile(CKvTraceConverter& converter) {
    const char* input = options[OPTION_I].value;
    if (converter.convertCSV(CKvTraceConverter::KIND_INPUT, input, workCsvFile, false) < 0) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_OPEN, input, KVLNSCANMSG_1001EF.format(input));
    }
}

// A copy that does not exist converts to -1: its name is forgotten so that
// the clean-up neither removes nor lists it. A copy that is there but could
// not be examined is a failure, not a missing trace: its records would go
// missing without a word, and the copy would be left behind unnamed.
int convertCopy(CKvTraceConverter& converter, int kind, char* copyPath, bool append) {
    int written = converter.convertCSV(kind, copyPath, workCsvFile, append);
    if (written < 0 && isTaken(copyPath)) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_OPEN, copyPath,
                  KVLNSCANMSG_1001EF.format(KVLNSCANMSG_LABEL_TEMPORARY));
    }
    if (written < 0) {
        std::memset(copyPath, 0, KVLNSCAN_PATH_SIZE);
    }
    return written;
}

// Without records the run ends with "no such data.". The work CSV keeps its
// name when a conversion created it, so that the clean-up removes it (or,
// with -d, lists it) instead of leaving it behind unnamed.
void convertCopies(CKvTraceConverter& converter) {
    int second = convertCopy(converter, CKvTraceConverter::KIND_TRACE2, copyTrcFile2, false);
    message.printProgress(CKvLnscanMessage::PROGRESS_55);
    int total = second > 0 ? second : 0;
    int first = convertCopy(converter, CKvTraceConverter::KIND_TRACE1, copyTrcFile1, total > 0);
    message.printProgress(CKvLnscanMessage::PROGRESS_65);
    total += first > 0 ? first : 0;
    if (total == 0) {
        if (first < 0 && second < 0) {
            std::memset(workCsvFile, 0, KVLNSCAN_PATH_SIZE);
        }
        throw Err(__FILE__, __LINE__, 0, Err::DEFAULT, nullptr, KVLNSCANMSG_0007EM.toMessage());
    }
}

}  // namespace

void _GetTraceDir(char* buffer, int size) { CKvStringUtil::copy(buffer, size, KVLNSCAN_TRACE_DIRECTORY); }

// Each retry takes the time afresh and adds one more "_", until a free name is
// found or the name no longer fits.
bool _MakeTempPath(char* path, int size, const char* dir, const char* suffix, unsigned int underscores) {
    for (unsigned int n = underscores;; ++n) {
        if (!buildTempPath(path, size, dir, suffix, n)) {
            return false;
        }
        if (!isTaken(path)) {
            return true;
        }
    }
}

void _MainProcCopyTrc(const char* source, const char* target, const char* label) {
    copyIfPresent(source, target, label);
}

// The two copies must show the monitor's files at one moment: copied while
// the monitor rotated them, both could hold the same records and the older
// ones none. When either file changed from the start of the copies to their
// end, the copies are made again.
void _MainProcCopyTrcPair(const char* source1, const char* source2) {
    for (int staging = 1;; ++staging) {
        const CKvRotationCheck rotation(source1, source2);
        _StopPoint("copying");
        const bool copied1 = copyIfPresent(source1, copyTrcFile1, KVLNSCANMSG_LABEL_TEMPORARY);
        message.printProgress(CKvLnscanMessage::PROGRESS_25);
        _StopPoint("copied-1");
        const bool copied2 = copyIfPresent(source2, copyTrcFile2, KVLNSCANMSG_LABEL_TEMPORARY);
        message.printProgress(CKvLnscanMessage::PROGRESS_35);
        if (!rotation.hasRotated()) {
            return;
        }
        removeCopy(copied1, copyTrcFile1);
        removeCopy(copied2, copyTrcFile2);
        if (staging == kMaxStagings) {
            throw Err(__FILE__, __LINE__, 0, Err::FILE_READ, source1,
                      KVLNSCANMSG_1005EF.format(KVLNSCANMSG_LABEL_HISTORY));
        }
    }
}

void _MainProcMakeCSV() {
    CKvTraceConverter converter;
    if (_IsSpecified(OPTION_I)) {
        convertInputFile(converter);
    } else if (!_IsSpecified(OPTION_T)) {
        convertCopies(converter);
    }
}
