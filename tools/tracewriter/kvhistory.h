// A believable monitoring history, for trying kvlnreport and for testing it
// against the truth: per host, polls at a steady interval, outages of seeded
// random length framed by a status change down and one up (with the monitor
// repeating DOWN now and then), link traps around some outages, and automatic
// recoveries. The outages put in are kept, so that a test can compare what a
// report finds with what happened. The same options always give the same bytes.
#ifndef KVHISTORY_H
#define KVHISTORY_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kvtracewriter.h"

namespace kvtrace {

struct HistoryOptions {
    std::uint64_t records = 200;
    std::vector<Host> hosts = defaultHosts();
    std::uint64_t seed = 1;
    Timestamp start;
    std::uint64_t pollIntervalMs = 60000;
};

struct TrueOutage {
    std::string host;
    Timestamp start;
    Timestamp end;
    bool ongoing = true;  // still open when the history ends
};

// "YYYY/MM/DD hh:mm:ss:mmm", as kvlnscan writes times.
std::string formatTime(const Timestamp& time);

class HistoryGenerator {
public:
    explicit HistoryGenerator(HistoryOptions options);
    Record next();
    // Every outage whose DOWN was written so far, in the order they began.
    std::vector<TrueOutage> outages() const;

private:
    struct Planned {
        std::uint64_t at;  // milliseconds after the start
        std::string text;
        std::size_t outage;  // the outage this record opens or closes, or kNoOutage
        bool closes;
    };
    struct HostPlan {
        std::uint64_t nextPoll;
        std::deque<Planned> queue;
    };

    void planCycle(std::size_t host);
    void planOutage(std::size_t host, std::uint64_t at);
    void planAutoRecovery(std::size_t host, std::uint64_t at);
    std::string pollText(const Host& host, bool answered);
    std::size_t earliestHost();

    HistoryOptions options_;
    SplitMix64 random_;
    std::vector<HostPlan> plans_;
    std::vector<TrueOutage> outages_;  // planned, begun or not
    std::vector<bool> begun_;
    std::uint64_t sequence_ = 0;
};

// The true outages as lines "host,start,end" (end "ongoing" when open).
std::string renderTruth(const std::vector<TrueOutage>& outages);

void writeHistory(const HistoryOptions& options, const SampleOutput& output, const std::string& truthPath);

}  // namespace kvtrace

#endif
