// Reads kvlnscan output files, each the history of a host (or of the few
// whose names hold the one asked for), into the models of their hosts.
//
// The file is two header lines (the window "from [...] to [...]" and a row of
// "-") and then record lines, read as a stream in pieces of a fixed size so
// that the file may be of any length. An end of the window that the header
// leaves empty ("[]": the trace that was to give it held no record) is the
// time of the first record line or of the last, found by a pass over the
// lines before they are read. The form of the file is told by its
// first record line: an event line of the MSG form ("date-time,LABEL[piece],")
// makes it MSG, anything else CSV, where the date-time is the first column
// and the record text the last before the closing ",". Every line is checked;
// the first fault ends the reading with a message naming the file and line.
// A file given twice, by another name or link as well, is read once.
#ifndef KVLNRPTINPUT_H
#define KVLNRPTINPUT_H

#include <stdexcept>
#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

// what() reads "FILE:LINE: message", or "FILE: message" for the file as a whole.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest line kvlnscan writes, without its line feed.
constexpr std::size_t kMaxLineLength = 1022;

class Zone;

struct Inputs {
    // By file in the order given, and within a file by host in the order of
    // their first lines (kvlnrpthosts).
    std::vector<HostFigures> hosts;
    // For the console: files given again, files that hold several hosts.
    std::vector<std::string> notes;
};

// With a zone every time is turned into an instant by its rules, and a
// time that its clocks skip is refused. With a period the figures are those
// of its part of each history; a history it does not meet is refused.
Inputs readInputFiles(const std::vector<std::string>& paths, const Zone* zone = nullptr,
                      const ReportPeriod* period = nullptr);

// Where the histories of the files end: the latest end of their windows (the
// latest instant, with a zone), read from their headers alone.
PeriodEdge historiesEnd(const std::vector<std::string>& paths, const Zone* zone = nullptr);

}  // namespace kvreport

#endif
