/*
 * Helpers shared by the fault tests that run the command in the fixture's directory and judge how
 * each run ended. A run can go through env, a wrapper, or strace injecting one failing system
 * call. `inputs()` snapshots every file a run must not touch. `checkEnd` later compares that
 * snapshot through `changes()` and also reads the exit status, the messages that `messagesOf`
 * extracts, and any lock or work file `isRunFile` recognises. `clearResults` then deletes those
 * run files and outputs so the next case starts from the same directory.
 */
#include "fault_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

namespace fault {

namespace {

const char kPrefix[] = "kvlnscan: ";

// A file a run makes: the lock or a work file (trace copy or work CSV).
bool isRunFile(const std::string& name) {
    // Matches the lock's work files, for example "kvlnscan" plus fourteen digits then "_1.trc",
    // "2.trc" or ".csv".
    static const std::regex work(R"(kvlnscan\d{14}_*(1\.trc|2\.trc|\.csv))");
    return name == "kvlnscan.lock" || std::regex_match(name, work);
}

// `rfind` from position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // The separator goes only between lines, never before the first.
        text += (text.empty() ? "" : " | ") + line;
    }
    return text;
}

// Records of web01 in every event form, a few of another host, and records
// of another kind, which the conversion skips. The first record converted
// (the oldest of trace #2) is one of web01's, so a fault that loses the
// first line cannot hide behind a record that would not be shown anyway.
std::vector<kvtrace::Record> history(int trace, int count) {
    // Record i uses `kTexts[i % 6]` with i put in its %d, so index 0, a web01 text, is the first
    // record of each trace.
    static const char* const kTexts[] = {
        "ICMP: web01(192.0.2.10): echo request seq=%d sent by poller 3 after a quiet period of monitoring",
        "[C] UP : web01(192.0.2.10): answer %d came back within the limit the settings allow",
        "[C] DOWN : web01(192.0.2.10): no answer to request %d within the limit the settings allow",
        "[T] - linkDown: web01 192.0.2.10 ( ifIndex %d ) [AR=T:1] the link went down at the switch port",
        "[T] - linkUp: web01 192.0.2.10 ( ifIndex %d ) [AR=F] the link came up again at the switch port",
        "ICMP: db01(198.51.100.20): echo request seq=%d sent by poller 3 after a quiet period",
    };
    std::vector<kvtrace::Record> records;
    for (int i = 0; i < count; ++i) {
        char text[256];
        std::snprintf(text, sizeof(text), kTexts[i % 6], i);
        // One record a second from 08:00 (trace #2, the older) or 12:00.
        kvtrace::Record r = e2e::record(text, i / 60 % 60, i % 60, i * 7 % 1000);
        r.timestamp.hour = static_cast<std::uint16_t>((trace == 2 ? 8 : 12) + i / 3600);
        // Records 7, 20, 33 and so on get the skipped kind; record 0 never does.
        if (i % 13 == 7) {
            r.kind = 3;
        }
        records.push_back(r);
    }
    return records;
}

}  // namespace

// The first pass finds files gone or changed, the second files new; names come in map order, each
// followed by a space.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string names;
    for (const auto& file : before) {
        auto now = after.find(file.first);
        if (now == after.end()) {
            names += file.first + " (gone) ";
        } else if (now->second != file.second) {
            names += file.first + " (changed) ";
        }
    }
    for (const auto& file : after) {
        if (before.count(file.first) == 0) {
            names += file.first + " (new) ";
        }
    }
    return names;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Without PATH the search falls back to "/usr/bin:/bin"; empty entries are skipped and the
    // first executable found wins.
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = dir + "/" + name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

Lines messagesOf(const std::string& out) {
    Lines lines = kvtest::lines(out);
    if (lines.size() < 3 || !startsWith(lines[2], kPrefix)) {
        return {};
    }
    lines.erase(lines.begin(), lines.begin() + 2);
    lines[0] = lines[0].substr(sizeof(kPrefix) - 1);
    return lines;
}

bool isFailureMessage(const std::string& text) {
    static const std::regex failure(
        R"(insufficient memory\.|exclusive error\.|already executed\.|no such data\.|unexpected error\.|)"
        R"(invalid (history|linefeed code)\.|(open|read|write|access|reference|close) error\. \[.+\])");
    return std::regex_match(text, failure);
}

int sweepStride() {
    const char* stride = std::getenv("KVLNSCAN_FAULT_STRIDE");
    int n = stride != nullptr ? std::atoi(stride) : 1;
    // Unset, zero, negative or unparsable values all give 1, so every case runs.
    return n > 0 ? n : 1;
}

void FaultTest::writeTypicalHistory(int recordsPerTrace) {
    // Each trace gets its own hours through `history()`, 08:00 for #2 and 12:00 for #1.
    writeTrace(2, history(2, recordsPerTrace));
    writeTrace(1, history(1, recordsPerTrace));
}

std::string FaultTest::cleanOutput(const Lines& arguments, const std::string& output) {
    kvtest::RunResult result = run(arguments);
    // The bytes are read before `clearResults` deletes hist.txt.
    std::string bytes = kvtest::readFile(path(output));
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(messagesOf(result.out), Lines{"success."});
    clearResults();
    return bytes;
}

kvtest::RunResult FaultTest::runWith(const Lines& environment, const Lines& arguments, const Lines& prefix,
                                     const Lines* wrapper) {
    // The order is prefix, then /usr/bin/env with its assignments (only when there are any), then
    // the wrapper words, then the command. An empty wrapper means none, and null means the test
    // wrapper.
    Lines argv = prefix;
    if (!environment.empty()) {
        argv.push_back("/usr/bin/env");
        argv.insert(argv.end(), environment.begin(), environment.end());
    }
    const Lines words = wrapper != nullptr ? *wrapper : e2e::testWrapper();
    argv.insert(argv.end(), words.begin(), words.end());
    argv.push_back(path("kvlnscan"));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return kvtest::run(argv, dir_.path());
}

// -y names the file behind each descriptor in the log, which tells what the
// refused call was about. The wrapper is left out: strace would refuse the
// calls of valgrind instead of the command's.
kvtest::RunResult FaultTest::runStraced(const std::string& log, const std::string& syscall, const std::string& error,
                                        int when, const Lines& arguments) {
    // strace follows child processes (-f), traces only the one call, and makes its when-th
    // occurrence fail with the given error.
    Lines argv{findProgram("strace"),
               "-qq",
               "-f",
               "-y",
               "-o",
               log,
               "-e",
               "trace=" + syscall,
               "-e",
               "inject=" + syscall + ":error=" + error + ":when=" + std::to_string(when),
               path("kvlnscan")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return kvtest::run(argv, dir_.path());
}

std::map<std::string, std::string> FaultTest::inputs() const {
    std::map<std::string, std::string> files;
    // Only the top directory and trc/ are read. At the top the command binary, the trc directory
    // and run files are left out, while outputs such as hist.txt stay in.
    for (const std::string& dir : {std::string(), std::string("trc/")}) {
        for (const std::string& name : kvtest::listDir(path(dir))) {
            struct stat status;
            std::string file = path(dir + name);
            if (dir.empty() && (name == "kvlnscan" || name == "trc" || isRunFile(name))) {
                continue;
            }
            // `lstat` does not follow links, so a link or directory is recorded by a placeholder;
            // a change of type is still seen, but its contents are not read.
            if (lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
                files[dir + name] = kvtest::readFile(file);
            } else {
                files[dir + name] = "<not a regular file>";
            }
        }
    }
    return files;
}

std::string FaultTest::checkEnd(const kvtest::RunResult& result, const Expectation& expected,
                                const std::map<std::string, std::string>& before, const std::string& output) {
    std::ostringstream problems;
    Lines messages = messagesOf(result.out);
    const std::string last = messages.empty() ? std::string() : messages.back();
    std::map<std::string, std::string> after = inputs();
    // The output is taken out of both maps, so its appearance is judged by the status checks below
    // and not reported as a changed input.
    std::string outputBytes = after.count(output) != 0 ? after[output] : std::string();
    bool outputLeft = after.erase(output) != 0;
    std::map<std::string, std::string> untouched = before;
    untouched.erase(output);

    if (result.status == 0) {
        bool said = last == "success." || (expected.successMayReadFinished && last == "finished.");
        if (!said && !expected.consoleMayBeCut) {
            problems << "exit status 0 without success: " << joined(messages) << "; ";
        }
        // Output counts as complete when it matches `expected.output` or any of `expected.other`,
        // or when `anyOutput` waives the comparison.
        bool complete = expected.anyOutput || outputBytes == expected.output;
        for (const std::string& other : expected.other) {
            complete = complete || outputBytes == other;
        }
        if (!outputLeft || !complete) {
            problems << "success without the complete output; ";
        }
    } else if (result.status == 1) {
        // Status 1 must end with a failure message, unless memory loss lets it read "finished." or
        // nothing; `failureLabel` then must appear in it.
        if (!isFailureMessage(last) && !(expected.failureMessageMayBeLost && (last == "finished." || last.empty()))) {
            problems << "exit status 1 with \"" << joined(messages) << "\"; ";
        } else if (!expected.failureLabel.empty() && last.find(expected.failureLabel) == std::string::npos) {
            problems << "\"" << last << "\" does not name " << expected.failureLabel << "; ";
        }
        if (outputLeft) {
            problems << "a failed run left its output; ";
        }
    } else {
        // Any other status, such as death by a signal, is a problem whatever was printed.
        problems << "exit status " << result.status << " (" << result.err << "); ";
    }
    // Standard error must stay empty for runs that ended normally.
    if ((result.status == 0 || result.status == 1) && !result.err.empty()) {
        problems << "standard error: " << result.err << "; ";
    }
    std::string changed = changes(untouched, after);
    if (!changed.empty()) {
        problems << "inputs changed: " << changed << "; ";
    }
    // A lock or work file still in the directory means the run did not clean up.
    for (const std::string& name : kvtest::listDir(dir_.path())) {
        if (isRunFile(name)) {
            problems << name << " left; ";
        }
    }
    return problems.str();
}

void FaultTest::clearResults(const Lines& outputs) {
    std::set<std::string> made(outputs.begin(), outputs.end());
    for (const std::string& name : kvtest::listDir(dir_.path())) {
        if (isRunFile(name) || made.count(name) != 0) {
            // `removeTree` is used so that an entry of one of these names is removed even if it is
            // a directory.
            kvtest::removeTree(path(name));
        }
    }
}

}  // namespace fault
