// A command started in the background, for tests that act while it runs:
// wait until it stops itself at a point of a test build, look at what it has
// printed so far, send it signals, let it go on, and collect how it ended.
#ifndef KVPROCESS_H
#define KVPROCESS_H

#include <sys/types.h>

#include <csignal>

#include <string>
#include <vector>

#include "kvtestsupport.h"

namespace kvtest {

// Where a process's standard output goes: a pipe the test reads, or a pipe
// whose reader is gone before the process starts ("| head -1" after its
// first line), so that every write there fails with EPIPE.
enum class Output { Read, ReaderGone };

class Process {
public:
    // Runs argv[0] (a path) in cwd with the extra environment variables
    // ("NAME=value") added to the test's own. Standard input is /dev/null;
    // the process dumps no core.
    Process(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& environment = {}, Output output = Output::Read);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits until the process stops (true) or ends (false).
    bool waitStopped();
    void signal(int number);
    void resume() { signal(SIGCONT); }
    // Standard output as printed so far; reading it does not wait.
    const std::string& outputSoFar();
    // Closes the test's end of standard output: the console is gone.
    void closeOutput();
    // Waits for the end; the whole output and how the process ended.
    RunResult finish();
    pid_t pid() const { return _pid; }

private:
    void _drain(bool wait);

    pid_t _pid;
    int _out;
    int _err;
    bool _ended;
    int _status;
    RunResult _result;
};

}  // namespace kvtest

#endif
