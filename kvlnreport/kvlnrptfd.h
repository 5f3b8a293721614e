// An open file descriptor, closed with its owner.
#ifndef KVLNRPTFD_H
#define KVLNRPTFD_H

#include <unistd.h>

namespace kvreport {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace kvreport

#endif
