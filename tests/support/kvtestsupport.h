// Helpers shared by the unit and end-to-end tests: scratch directories,
// whole-file reads and writes, and running a command with its output captured.
#ifndef KVTESTSUPPORT_H
#define KVTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

// Runs action and returns the exception of type E that it raises; when it
// raises none, the test fails.
template <class E, class Action>
E raised(Action action) {
    try {
        action();
    } catch (E& e) {
        return e;
    }
    ADD_FAILURE() << "no exception raised";
    return E();
}

// A fresh directory under TMPDIR (or /tmp), removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    // The path of name inside the directory.
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& dir);
void makeDir(const std::string& path);
void removeTree(const std::string& path);

struct RunResult {
    int status;       // exit status, or 128 + signal number
    std::string out;  // everything written to standard output
    std::string err;  // everything written to standard error
    int signal;       // the signal that ended the process, or 0
};

// Runs argv[0] (a path) with the given arguments in the working directory cwd.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd);

// Splits text into lines at "\n"; a final line feed does not make an empty line.
std::vector<std::string> lines(const std::string& text);

}  // namespace kvtest

#endif
