/*
 * Keys each file by device and inode, and stores a pointer to the first path given for it.
 */
#include "kvlnrptonce.h"

namespace kvreport {

bool ReadOnce::first(const std::string& path, dev_t device, ino_t inode, std::vector<std::string>& notes) {
    const auto found = read_.emplace(std::make_pair(device, inode), &path);
    if (found.second) {
        return true;
    }
    // The stored pointer is to the first caller's string, so that string must still be alive here.
    const std::string& before = *found.first->second;
    notes.push_back(path == before ? path + ": given twice, read once"
                                   : path + ": the same file as " + before + ", read once");
    return false;
}

}  // namespace kvreport
