#include "lnscanexc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitutil.h"

using Err = CKvToolException;

CKvExclusiveControl::CKvExclusiveControl() : _locked(false) { std::memset(_path, 0, sizeof(_path)); }

// Never removes the lock file: only unlock does, and only on the driver's say.
CKvExclusiveControl::~CKvExclusiveControl() = default;

void CKvExclusiveControl::initialize(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        throw Err(__FILE__, __LINE__, errno, Err::PROC_ARGUMENT);
    }
    CKvStringUtil::copy(_path, sizeof(_path), path);
}

bool CKvExclusiveControl::isLocked() {
    _requirePath();
    CKvFileAccess probe;
    probe.initialize(_path);
    return probe._exists && probe._type == TYPE_FILE;
}

// The file is created exclusively, so a lock file that another run made
// between the test and the creation is never taken over or truncated. Only
// such a lock counts as held; anything else in the way (a directory, a file
// this user cannot read) is the open failure it is.
void CKvExclusiveControl::lock() {
    _requirePath();
    if (isLocked()) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_EXCLUSIVE);
    }
    CKvFileAccess file;
    bool created = false;
    try {
        file.initialize(_path);
        file.open("wx");
        created = true;
        file.close(true);
    } catch (CKvToolException& e) {
        if (created) {
            // This run made the file but does not hold the lock: left behind,
            // it would turn every later run away.
            std::remove(_path);
        }
        if (e.getType() == Err::FILE_OPEN && e.getErrno() == EEXIST && isLocked()) {
            throw Err(__FILE__, __LINE__, 0, Err::PROC_EXCLUSIVE);
        }
        throw Err(__FILE__, __LINE__, e);
    }
    _locked = true;
}

bool CKvExclusiveControl::unlock() {
    _requirePath();
    bool removed = std::remove(_path) == 0;
    _locked = false;
    return removed;
}

bool CKvExclusiveControl::isHeld() const { return _locked; }

void CKvExclusiveControl::_requirePath() const {
    if (_path[0] == '\0') {
        throw Err(__FILE__, __LINE__, errno, Err::PROC_INIT);
    }
}
