// Compiled once per executable, so that a test build can point the command at
// trace files of its own while the shipped build keeps the fixed directory.
#include "kvlnscan.h"

#include "corekittrcfmt.h"

#ifndef KVLNSCAN_TRACE_DIR
#define KVLNSCAN_TRACE_DIR KV_MONITOR_TRACE_DIRECTORY
#endif

const char KVLNSCAN_TRACE_DIRECTORY[] = KVLNSCAN_TRACE_DIR;
