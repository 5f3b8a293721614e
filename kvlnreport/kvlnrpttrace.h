// Reads the host monitor's trace files straight into the models of their
// hosts (--trace, --live), with the one trace reader of common/ and the
// shared rules of events and host identity: each record of text gives its
// event and the host it names; texts of no host event are counted and passed
// over, and so are records of other kinds, as kvlnscan passes them over.
//
// The files are only read: nothing is copied, changed, locked or left behind.
// All hosts share one window, from the first record of text to the last, and
// the models need its end from their start. It is found from the ends of the
// files (kvlnrpttail), and the files are read once, the older first, into the
// models; when the read finds another record of text last, or there was no
// such guess, a first pass reads the files from the newest back to the first
// that holds a record of text, for the window's end and how many records each
// file it read holds, and a second gives those records to the models. Memory
// grows with the hosts and their outages, not with the records.
#ifndef KVLNRPTTRACE_H
#define KVLNRPTTRACE_H

#include <functional>
#include <string>
#include <vector>

#include <optional>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"
#include "kvlnrptperiod.h"

namespace kvreport {

class Zone;

// The monitor's live traces, in the order they are read: the older records
// are in #2.
extern const char* const kLiveTraceNames[2];

struct TraceInputs {
    // In the order of their first records; each named by its latest piece.
    std::vector<HostFigures> hosts;
    TraceSource source;
    // For the console: files given again.
    std::vector<std::string> notes;
    // The period asked for, its end set where the traces end when it awaited
    // it (--last); nothing when none was asked for.
    std::optional<ReportPeriod> period;
};

// Trace files as given (--trace), the older first, each read as it stands: a
// record cut short by the end of a file is damage. With a zone every time is
// turned into an instant by its rules, and a time that its clocks skip is
// refused. With a period the figures are those of its part of the traces,
// which it must meet (PeriodError). InputError for any fault, naming the file
// and the record's byte offset where one is at fault.
TraceInputs readTraceFiles(const std::vector<std::string>& paths, const Zone* zone = nullptr,
                           const ReportPeriod* period = nullptr);

// Called at two points of each read of the live pair, with the number of
// the read (1 to 3): "counted" once the window's end is known, before the
// records are read into the models, and "read" after that, before the check
// whether the monitor rotated the pair meanwhile. Tests change the files
// there.
using LiveReadPoint = std::function<void(const char* point, int read)>;

// The monitor's two live traces in directory (--live), read as files it may
// be writing: a record cut by the end of a file ends its records, a file
// shorter than its header holds none, and a file that is not there holds
// none (but not both). When the monitor rotated the pair during a read, the
// pair is read again, at most three times in all.
TraceInputs readLiveTraces(const std::string& directory, const Zone* zone = nullptr,
                           const ReportPeriod* period = nullptr, const LiveReadPoint& point = {});

}  // namespace kvreport

#endif
