// kvlnreport's run: reads every input file into its host's figures, writes
// the page and the JSON when asked, then prints the summary. Any failure
// ends the run before the first output file is replaced, or, for a failure
// while writing, leaves every file that was not yet replaced as it was.
#ifndef KVLNREPORT_H
#define KVLNREPORT_H

#include <iosfwd>
#include <string>
#include <vector>

namespace kvreport {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Every output was written, and a host missed --target.
constexpr int kExitTargetMissed = 3;

// Where the monitor keeps its live traces (--live).
extern const char kLiveTraceDirectory[];

// arguments without the command's name; messages go to err. liveDirectory:
// where --live finds the live traces (test builds read their own).
int runReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              const std::string& liveDirectory = kLiveTraceDirectory);

}  // namespace kvreport

#endif
