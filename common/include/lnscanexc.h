// Keeps a second run out of a directory while one is working there. The lock
// is an empty regular file: while one that can be read exists at the lock
// path, some run holds the lock. Nothing treats a lock file as stale; one left
// by a killed run blocks later runs until it is removed by hand.
#ifndef LNSCANEXC_H
#define LNSCANEXC_H

class CKvExclusiveControl {
public:
    static const int PATH_SIZE = 1024;

    CKvExclusiveControl();
    virtual ~CKvExclusiveControl();

    void initialize(const char* path);
    void lock();
    bool unlock();
    bool isLocked();
    // True from a successful lock until unlock: this process made the lock file.
    bool isHeld() const;

private:
    void _requirePath() const;

    char _path[PATH_SIZE];
    bool _locked;
};

#endif
