// End-to-end runs of the built kvlnreport in a scratch directory of their own.
#ifndef REPORT_FIXTURE_H
#define REPORT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvtestsupport.h"

class ReportCommandTest : public ::testing::Test {
protected:
    // Writes a file into the scratch directory and returns its name there.
    std::string put(const std::string& name, const std::string& bytes) const;
    // Runs kvlnreport with these arguments in the scratch directory.
    kvtest::RunResult report(const std::vector<std::string>& arguments) const;
    std::string read(const std::string& name) const { return kvtest::readFile(dir_.file(name)); }
    bool has(const std::string& name) const { return kvtest::exists(dir_.file(name)); }
    std::vector<std::string> names() const { return kvtest::listDir(dir_.path()); }
    const kvtest::TempDir& dir() const { return dir_; }
    // Trace files from kvtracegen with these arguments, which name the
    // files below "trc"; generateHistory adds --history.
    void generateTraces(const std::vector<std::string>& arguments) const;
    void generateHistory(const std::vector<std::string>& arguments) const;
    // The history of web01 (192.0.2.10) in those files, from the test build
    // of kvlnscan (it reads "trc"), into output; extra: more of its options.
    void scanHistory(const std::string& output, const std::vector<std::string>& extra = {}) const;
    // The history of the host of this address and name, into output.
    void scanHost(const std::string& address, const std::string& name, const std::string& output,
                  const std::vector<std::string>& extra = {}) const;

private:
    kvtest::TempDir dir_;
};

// A kvlnscan header of the window from..to, machine vm.
std::string reportHeader(const std::string& from, const std::string& to);

// What follows prefix in every line of text that begins with it.
std::vector<std::string> linesAfter(const std::string& text, const std::string& prefix);

#endif
