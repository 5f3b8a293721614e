// Helpers shared by the unit and end-to-end tests: those of kvscratch.h,
// running a command with its output captured, and running a check as the
// unprivileged user "nobody".
#ifndef KVTESTSUPPORT_H
#define KVTESTSUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvscratch.h"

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

struct RunResult {
    int status;       // exit status, or 128 + signal number
    std::string out;  // everything written to standard output
    std::string err;  // everything written to standard error
    int signal;       // the signal that ended the process, or 0
};

// Runs argv[0] (a path) with the given arguments in the working directory cwd.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd);

// Runs check as the user "nobody" when the test runs as root, and as the
// test's own user otherwise: root may read every file, so what the code does
// with a file it may not read shows only so. As root, dir (where the check's
// files lie) is handed to nobody first, so the check may also make files
// there, and check runs in a child process, whose failures count for the
// test. Skips the test with the reason when nobody cannot be had or cannot
// enter dir.
void runUnprivileged(const TempDir& dir, const std::function<void()>& check);

// Splits text into lines at "\n"; a final line feed does not make an empty line.
std::vector<std::string> lines(const std::string& text);

}  // namespace kvtest

#endif
