// Whether the monitor rotated its pair of trace files while a reader took
// them in. The monitor rotates by renaming #1 to #2 and starting a new #1:
// either path then names another file, or one that started over and is
// smaller than before. A reader notes the pair before it reads and asks
// afterwards; when the pair rotated, what it read may hold the same records
// twice and the older ones not at all, so it reads the pair again.
#ifndef COREKITROT_H
#define COREKITROT_H

#include <sys/types.h>

class CKvRotationCheck {
public:
    // Notes what each path names now (its device, inode and size, or that
    // nothing is there), first then second. The paths must outlive the check.
    CKvRotationCheck(const char* first, const char* second);
    // Whether either path names another file now than when noted, a file
    // where there was none, none where there was one, or the same file
    // smaller than it was. Growing is what a live file does. The first path
    // is looked at first, and the second only when the first is the same.
    bool hasRotated() const;

private:
    struct Identity {
        bool exists;
        dev_t device;
        ino_t inode;
        off_t size;
    };

    static Identity _identify(const char* path);
    static bool _isSame(const Identity& before, const Identity& now);

    const char* _first;
    const char* _second;
    Identity _firstBefore;
    Identity _secondBefore;
};

#endif
