// The driver of one kvlnscan run: the option table, the run's path buffers,
// the lock and the console collector, and the steps that main runs in order.
#ifndef KVLNSCAN_H
#define KVLNSCAN_H

#include "kvlnscanmsg.h"
#include "lnscanexc.h"

// One row of the option table. value points into argv, it is not a copy.
struct _OPTIONS {
    const char* name;
    bool hasValue;
    bool specified;
    char* value;
};

// Row positions of the option table; the host filter reads rows by position.
enum OptionRow : int {
    OPTION_A = 0,  // -a IP address of the host
    OPTION_H = 1,  // -h host name
    OPTION_O = 2,  // -o bare name of the output file
    OPTION_I = 3,  // -i trace file to convert instead of the live ones
    OPTION_T = 4,  // -t work-CSV-form file to filter directly
    OPTION_M = 5,  // -m settings section
    OPTION_D = 6,  // -d keep and list work files, show errors in full
    OPTION_V = 7,  // -v version
    OPTION_COUNT = 8
};

const int KVLNSCAN_PATH_SIZE = 1024;

extern _OPTIONS options[OPTION_COUNT];
extern char cmdDir[KVLNSCAN_PATH_SIZE];
extern char outputFile[KVLNSCAN_PATH_SIZE];
extern char copyTrcFile1[KVLNSCAN_PATH_SIZE];
extern char copyTrcFile2[KVLNSCAN_PATH_SIZE];
extern char workCsvFile[KVLNSCAN_PATH_SIZE];
extern CKvExclusiveControl excctrl;
extern CKvLnscanMessage message;

// Where the host monitor keeps its trace files; fixed at build time.
extern const char KVLNSCAN_TRACE_DIRECTORY[];
// The monitor's two trace files in that directory.
extern const char* const KVLNSCAN_TRACE_FILE_1;
extern const char* const KVLNSCAN_TRACE_FILE_2;
// The lock, the settings file and the work files all have names that begin
// so, and no output file may.
extern const char KVLNSCAN_NAME_PREFIX[];

// Command line.
int _GetOptionIndex(const char* text);
bool _ChkArgument(int argc, char** argv);
bool _ChkArgumentContents();
bool _IsSpecified(OptionRow row);
bool _IsVersionOnly();

// Run sequence.
bool _PreProc(int argc, char** argv);
bool _MainProc();
bool _PostProc(bool result);
bool _IsPermitted();
// Ends a run that was asked to stop by a signal: its output goes too (unless
// -d), it says so, and the process ends by that signal. Returns only when no
// signal was noted.
void _EndIfInterrupted(bool result);
// A point of the run where a test build may stop (kvlnscanstop.cpp).
void _StopPoint(const char* point);

// Trace staging and work files.
void _GetTraceDir(char* buffer, int size);
bool _MakeTempPath(char* path, int size, const char* dir, const char* suffix, unsigned int underscores);
void _MainProcCopyTrc(const char* source, const char* target, const char* label);
// Copies both trace files, and again when the monitor rotated them meanwhile.
void _MainProcCopyTrcPair(const char* source1, const char* source2);
void _MainProcMakeCSV();

// Output step.
void _MainProcOutput();

#endif
