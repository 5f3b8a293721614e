#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "kvlnreport.h"

// A test build reads the live traces of a directory of its own.
#ifndef KVLNREPORT_TRACE_DIR
#define KVLNREPORT_TRACE_DIR kvreport::kLiveTraceDirectory
#endif

int main(int argc, char** argv) {
    // A pipe whose reader has gone ("| head -1") must not end the command:
    // what cannot be printed is lost, and the exit status is the run's own.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    return kvreport::runReport(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                               KVLNREPORT_TRACE_DIR);
}
