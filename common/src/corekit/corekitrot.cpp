/*
 * Records the device, inode and size of two paths when constructed, and later tells whether either
 * path now names another file, has appeared or vanished, or has shrunk.
 */
#include "corekitrot.h"

#include <sys/stat.h>

CKvRotationCheck::CKvRotationCheck(const char* first, const char* second)
    : _first(first), _second(second), _firstBefore(_identify(first)), _secondBefore(_identify(second)) {}

bool CKvRotationCheck::hasRotated() const {
    return !_isSame(_firstBefore, _identify(_first)) || !_isSame(_secondBefore, _identify(_second));
}

// A path that cannot be examined counts as one where nothing is.
CKvRotationCheck::Identity CKvRotationCheck::_identify(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0) {
        return Identity{false, 0, 0, 0};
    }
    return Identity{true, status.st_dev, status.st_ino, status.st_size};
}

bool CKvRotationCheck::_isSame(const Identity& before, const Identity& now) {
    if (before.exists != now.exists) {
        return false;
    }
    // Two missing paths are the same. A file cut shorter in place counts as changed: 500 bytes,
    // then 200, means rotated, while growth to 800 does not.
    return !before.exists || (before.device == now.device && before.inode == now.inode && now.size >= before.size);
}
