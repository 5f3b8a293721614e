// Output files that are whole or not there: the bytes go to a temporary file
// beside the final name, which is renamed onto it only once they are all
// written and synced, so a file of that name is never left half-written.
#ifndef KVLNRPTFILE_H
#define KVLNRPTFILE_H

#include <stdexcept>
#include <string>

namespace kvreport {

// what() reads "FILE: cannot write: <system error>".
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The new file gets the mode a plain creation would give (0666 less the umask).
void replaceFile(const std::string& path, const std::string& bytes);

// Whether two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kvreport

#endif
