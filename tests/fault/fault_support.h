// What the fault tests share: a scratch directory with a typical history in
// it, runs of the command behind other programs (env, strace, setpriv,
// valgrind), and the one check every run must pass whatever went wrong in it.
#ifndef FAULT_SUPPORT_H
#define FAULT_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace fault {

using Lines = std::vector<std::string>;
using e2e::kTypical;

// The absolute path of a program found in PATH, or "" when there is none.
std::string findProgram(const std::string& name);

// The messages the command printed after its progress bar, the "kvlnscan: "
// prefix taken off the first one. Empty when the console output is cut short.
Lines messagesOf(const std::string& out);

// True for a text the command gives when a run fails.
bool isFailureMessage(const std::string& text);

// The names of the files that are new, gone or changed; "" when none is.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after);

// How many of the cases of a sweep to run: every one, or under a slow wrapper
// (KVLNSCAN_FAULT_STRIDE, e.g. set by scripts/valgrind-tests) every Nth.
int sweepStride();

// What a run may end with besides the complete history.
struct Expectation {
    std::string output;              // the output file of an untouched run
    std::vector<std::string> other;  // other output files a successful run may leave (by design)
    bool anyOutput = false;          // a successful run's output is not compared
    bool consoleMayBeCut = false;    // a console write was refused: the messages may be missing
    // "finished." may stand for "success.": the memory for that text was refused.
    bool successMayReadFinished = false;
    // Memory ran out for good: the catalogue texts and the collected messages
    // live on the heap, so a failure may end with "finished." or no text at all.
    bool failureMessageMayBeLost = false;
    std::string failureLabel;  // when not empty, a failure message must name it, e.g. "[history]"
};

class FaultTest : public e2e::CommandTest {
protected:
    explicit FaultTest(kvtest::Reach reach = kvtest::Reach::Owner) : e2e::CommandTest(reach) {}

    // The typical history: two trace files, one record a second, mostly
    // about web01 in every event form, a few about another host and a few
    // of a kind the conversion skips.
    void writeTypicalHistory(int recordsPerTrace = 40);
    // The output of a run of the given arguments with nothing failing; the
    // directory is left as it was.
    std::string cleanOutput(const Lines& arguments, const std::string& output = "hist.txt");

    // Runs the command with extra environment variables, behind prefix
    // (setpriv), then env, then wrapper (valgrind; the test wrapper when null).
    kvtest::RunResult runWith(const Lines& environment, const Lines& arguments, const Lines& prefix = {},
                              const Lines* wrapper = nullptr);
    // Runs the command under strace with one call failing.
    kvtest::RunResult runStraced(const std::string& log, const std::string& syscall, const std::string& error, int when,
                                 const Lines& arguments);

    // Every file below the command's directory but the command itself and
    // the results of a run, with its bytes: the inputs a run must not touch.
    std::map<std::string, std::string> inputs() const;

    // The check every run must pass: no signal, exit status 1 with one of the
    // command's failure messages or 0 with "success." and the complete
    // output, no lock and no work file left, inputs untouched. Describes
    // what is wrong, or returns "" when all is well.
    std::string checkEnd(const kvtest::RunResult& result, const Expectation& expected,
                         const std::map<std::string, std::string>& before, const std::string& output = "hist.txt");
    // Logs of strace, valgrind and the preload library, kept out of the
    // command's directory.
    kvtest::TempDir logs_;

    // Removes the lock, work files and outputs a run left, so that the next
    // case starts alike.
    void clearResults(const Lines& outputs = {"hist.txt"});
};

}  // namespace fault

#endif
