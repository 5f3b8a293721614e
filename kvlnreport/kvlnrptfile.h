// Output files that are whole or not there: the bytes go to a temporary file
// beside the final name, which is renamed onto it only once all the files of
// a run are written and synced, and every final name was found fit to take
// its file, so a file of that name is never left half-written, and a run that
// fails leaves every output as it was.
#ifndef KVLNRPTFILE_H
#define KVLNRPTFILE_H

#include <stdexcept>
#include <string>
#include <vector>

#include "kvlnrptsink.h"

namespace kvreport {

// what() reads "FILE: cannot write: <system error>".
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OutputFile {
    std::string path;
    std::string bytes;
    // When given, makes the bytes piece by piece in place of bytes, for a
    // file too large to hold whole.
    std::function<void(const ByteSink&)> produce = nullptr;
};

// A file that replaces another keeps its permission bits (and, where the
// user may give it, its owner and group); a new file gets the mode a plain
// creation would give (0666 less the umask). The signals that stop a run
// wait until the files are in place, so that no temporary file is left
// behind either.
void replaceFiles(const std::vector<OutputFile>& files);

}  // namespace kvreport

#endif
