// An input given more than once, under the same name or another, or through
// a hard or a symbolic link, is read once: a file is known by its device and
// inode, whatever the name it was given by.
#ifndef KVLNRPTONCE_H
#define KVLNRPTONCE_H

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvreport {

class ReadOnce {
public:
    // True the first time the file is met; else false, and notes says which
    // name it was given by first. The paths must outlive the check.
    bool first(const std::string& path, dev_t device, ino_t inode, std::vector<std::string>& notes);

private:
    std::map<std::pair<dev_t, ino_t>, const std::string*> read_;
};

}  // namespace kvreport

#endif
