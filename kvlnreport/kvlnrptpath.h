// Which file a path stands for, and whether a report may be put under it.
//
// Two names are the same file when they lead to one existing file (device
// and inode), or, for a file still to be made, to one name in one directory
// (the directory's device and inode, and the last part of the name). A
// report replaces the entry of its name by a rename, so an output that is a
// symbolic link stands for the link and for the file behind it: either may be
// what the user means.
#ifndef KVLNRPTPATH_H
#define KVLNRPTPATH_H

#include <string>

namespace kvreport {

// Whether two output names would put their files in one place.
bool sameOutput(const std::string& a, const std::string& b);

// Whether writing output would replace or change the file read as input.
bool outputReplacesInput(const std::string& output, const std::string& input);

// The directory part of a path ("." for a bare name) and its last part.
std::string directoryOf(const std::string& path);
std::string lastNameOf(const std::string& path);

// 0 when a file may be renamed onto path, else the errno the rename would
// meet: EISDIR for a directory there, ENOENT or ENOTDIR for a directory that
// is not there, EACCES for one the user may not write to, EPERM for another
// user's file in a directory with the sticky bit (/tmp).
int finalNameProblem(const std::string& path);

}  // namespace kvreport

#endif
