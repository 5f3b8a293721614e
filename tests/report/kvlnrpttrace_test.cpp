// kvlnreport's reading of the monitor's traces: the hosts that the records
// name, the live rule, a rotation during the read, and damaged traces, each a
// table of small trace files made by the trace writer.
#include "kvlnrpttrace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kvlnrptinput.h"
#include "kvlnrptselect.h"
#include "kvlnrpttail.h"
#include "kvlnrpttext.h"
#include "kvlnrptzone.h"
#include "kvtestsupport.h"
#include "kvtracewriter.h"

namespace {

using kvreport::HostFigures;
using kvreport::InputError;
using kvreport::TraceInputs;
using kvtrace::Record;

// A record of text at 2026/12/01 08:MM:SS.
Record at(int minute, int second, const std::string& text) {
    Record record;
    record.timestamp.minute = static_cast<std::uint16_t>(minute);
    record.timestamp.second = static_cast<std::uint16_t>(second);
    record.text = text;
    return record;
}

std::string poll(const std::string& host) { return "ICMP: " + host + ": echo request seq=1 size=64 ttl=64"; }
std::string down(const std::string& host) { return "[C] DOWN : " + host + ": no answer for 3 polls"; }
std::string up(const std::string& host) { return "[C] UP : " + host + ": status changed by poll. down for 60 s"; }

std::string traceOf(const std::vector<Record>& records) { return kvtrace::renderFile({{}, records, ""}); }

// Where record index of records begins in a file of them.
std::uint64_t offsetOf(const std::vector<Record>& records, std::size_t index) {
    std::uint64_t offset = kvtrace::kFileHeaderSize;
    for (std::size_t i = 0; i < index; ++i) {
        offset += kvtrace::renderRecord(records[i]).size();
    }
    return offset;
}

// "piece: events, outages" for each host, then what was passed over.
std::string hostsText(const TraceInputs& inputs) {
    std::string text;
    for (const HostFigures& host : inputs.hosts) {
        text += host.piece + ": " + std::to_string(host.events) + " events, " + std::to_string(host.outages.size()) +
                " outages; ";
    }
    return text + std::to_string(inputs.source.records) + " texts, " + std::to_string(inputs.source.noHostEvent) +
           " of no host event, " + std::to_string(inputs.source.otherKinds) + " other";
}

// The hosts of the records, or the message that refused them.
std::string readOrMessage(const std::function<TraceInputs()>& read) {
    try {
        return hostsText(read());
    } catch (const InputError& error) {
        return error.what();
    }
}

class TraceReadingTest : public ::testing::Test {
protected:
    std::string put(const std::string& name, const std::string& bytes) const { return dir_.putFile(name, bytes); }
    std::string traceFile(const std::vector<Record>& records) const { return put("t.trc", traceOf(records)); }
    std::string read(const std::vector<std::string>& paths, const kvreport::Zone* zone = nullptr) const {
        return readOrMessage([&] { return kvreport::readTraceFiles(paths, zone); });
    }
    // The live pair: nullptr leaves a file out.
    std::string readLive(const std::string* older, const std::string* newer) const {
        kvtest::makeDir(dir_.file("trc"));
        if (older != nullptr) {
            put("trc/KvPinger#2.trc", *older);
        }
        if (newer != nullptr) {
            put("trc/KvPinger#1.trc", *newer);
        }
        return readOrMessage([&] { return kvreport::readLiveTraces(dir_.file("trc")); });
    }
    const kvtest::TempDir& dir() const { return dir_; }

private:
    kvtest::TempDir dir_;
};

// One address under two names is one host, shown by its latest piece; names
// that hold one another are two hosts; texts of no host event and records of
// other kinds name none.
TEST_F(TraceReadingTest, EachRecordGoesToTheHostItNames) {
    Record otherKind = at(0, 9, poll("web01(192.0.2.10)"));
    otherKind.kind = 7;
    const struct {
        const char* name;
        std::vector<Record> records;
        const char* hosts;
    } cases[] = {
        {"one address under two names",
         {at(0, 0, poll("www01(192.0.2.10)")), at(0, 10, down("web01(192.0.2.10)")),
          at(0, 20, up("web01(192.0.2.10)"))},
         "web01(192.0.2.10): 3 events, 1 outages; 3 texts, 0 of no host event, 0 other"},
        {"two hosts, in the order of their first records",
         {at(0, 0, poll("db01(198.51.100.20)")), at(0, 1, down("web01(192.0.2.10)")),
          at(0, 2, poll("db01(198.51.100.20)"))},
         "db01(198.51.100.20): 2 events, 0 outages; web01(192.0.2.10): 1 events, 1 outages; 3 texts, 0 of no host "
         "event, 0 other"},
        {"names that hold one another",
         {at(0, 0, down("web01(192.0.2.10)")), at(0, 1, down("web010(192.0.2.100)"))},
         "web01(192.0.2.10): 1 events, 1 outages; web010(192.0.2.100): 1 events, 1 outages; 2 texts, 0 of no host "
         "event, 0 other"},
        {"a link trap names the host of its address",
         {at(0, 0, poll("web01(192.0.2.10)")),
          at(0, 1, "[T] - linkDown: www01 192.0.2.10( ifIndex=3 ) [AR=F] trap from agent")},
         "www01(192.0.2.10): 2 events, 0 outages; 2 texts, 0 of no host event, 0 other"},
        {"texts of no host event and records of other kinds are counted and passed over",
         {at(0, 0, "DNS: web01 resolves to 192.0.2.10 again"), at(0, 5, poll("web01(192.0.2.10)")), otherKind,
          at(0, 10, "")},
         "web01(192.0.2.10): 1 events, 0 outages; 3 texts, 2 of no host event, 1 other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read({traceFile(c.records)}), c.hosts) << c.name;
    }
}

// Every host shares the window from the first record of text to the last,
// whichever host they name.
TEST_F(TraceReadingTest, EveryHostHasTheWindowOfTheRecords) {
    Record otherKind = at(9, 0, "");
    otherKind.kind = 7;
    const TraceInputs inputs = kvreport::readTraceFiles(
        {put("2.trc", traceOf({at(0, 3, poll("db01(198.51.100.20)")), at(1, 0, poll("web01(192.0.2.10)"))})),
         put("1.trc", traceOf({at(2, 0, down("web01(192.0.2.10)")), at(3, 30, "DNS: no host"), otherKind}))});
    ASSERT_EQ(inputs.hosts.size(), 2u);
    for (const HostFigures& host : inputs.hosts) {
        EXPECT_EQ(host.from.text(), "2026/12/01 08:00:03:000") << host.piece;
        EXPECT_EQ(host.to.text(), "2026/12/01 08:03:30:000") << host.piece;
        EXPECT_EQ(host.name, host.piece);
        EXPECT_EQ(host.file, "");
    }
    EXPECT_EQ(inputs.hosts[1].down, 90000);
}

// --host keeps the hosts whose address or name is the one given, whole.
TEST_F(TraceReadingTest, HostKeepsExactlyTheHostsAskedFor) {
    const std::string trace = traceFile({at(0, 0, poll("web01(192.0.2.10)")), at(0, 1, poll("web010(192.0.2.100)")),
                                         at(0, 2, poll("db01(198.51.100.20)"))});
    const struct {
        std::vector<std::string> wanted;
        const char* kept;
    } cases[] = {
        {{}, "web01(192.0.2.10) web010(192.0.2.100) db01(198.51.100.20) "},
        {{"web01"}, "web01(192.0.2.10) "},
        {{"192.0.2.10"}, "web01(192.0.2.10) "},
        {{"192.0.2.100"}, "web010(192.0.2.100) "},
        {{"db01", "web01"}, "web01(192.0.2.10) db01(198.51.100.20) "},
        {{"web0"}, "--host web0: no host has this address or name (the match is exact; 3 hosts were read)"},
        {{"web01", "192.0.2.1"},
         "--host 192.0.2.1: no host has this address or name (the match is exact; 3 hosts were read)"},
    };
    for (const auto& c : cases) {
        std::string kept;
        try {
            for (const HostFigures& host : kvreport::selectHosts(kvreport::readTraceFiles({trace}).hosts, c.wanted)) {
                kept += host.piece + " ";
            }
        } catch (const kvreport::SelectError& error) {
            kept = error.what();
        }
        EXPECT_EQ(kept, c.kept) << testing::PrintToString(c.wanted);
    }
}

// A live trace may be being written: a record cut by the end of the file ends
// its records, a file shorter than its header holds none, and a file that is
// not there holds none. Given with --trace, the same files are refused.
TEST_F(TraceReadingTest, LiveTracesEndWhereTheMonitorHasGotTo) {
    const std::vector<Record> older = {at(0, 0, poll("web01(192.0.2.10)")), at(0, 10, down("web01(192.0.2.10)"))};
    const std::vector<Record> newer = {at(0, 20, up("web01(192.0.2.10)")), at(0, 30, poll("web01(192.0.2.10)"))};
    const std::string whole = traceOf(newer);
    const std::string last = kvtrace::renderRecord(newer.back());
    const std::string cut = whole.substr(0, whole.size() - last.size() + kvtrace::kRecordHeaderSize + 5);
    const std::string shortHeader = whole.substr(0, 20);
    const std::string olderBytes = traceOf(older);
    const std::string cutAt = std::to_string(offsetOf(newer, 1));
    const struct {
        const char* name;
        const std::string* older;
        const std::string* newer;
        const char* live;
        std::string asTrace;  // the same files given with --trace; empty: not tried
    } cases[] = {
        {"both whole", &olderBytes, &whole,
         "web01(192.0.2.10): 4 events, 1 outages; 4 texts, 0 of no host event, 0 other",
         "web01(192.0.2.10): 4 events, 1 outages; 4 texts, 0 of no host event, 0 other"},
        {"the last record cut inside its text", &olderBytes, &cut,
         "web01(192.0.2.10): 3 events, 1 outages; 3 texts, 0 of no host event, 0 other",
         "/1.trc: record at byte " + cutAt +
             ": damaged: its text runs past the end of the file (is the file cut short?)"},
        {"the newer shorter than its header", &olderBytes, &shortHeader,
         "web01(192.0.2.10): 2 events, 1 outages; 2 texts, 0 of no host event, 0 other",
         "/1.trc: not a trace of the monitor: it does not begin with the 36-byte header of a KvPinger trace of UNIX"},
        {"the newer not there", &olderBytes, nullptr,
         "web01(192.0.2.10): 2 events, 1 outages; 2 texts, 0 of no host event, 0 other", ""},
        {"the older not there", nullptr, &whole,
         "web01(192.0.2.10): 2 events, 0 outages; 2 texts, 0 of no host event, 0 other", ""},
    };
    for (const auto& c : cases) {
        kvtest::TempDir scratch;  // a trace directory of its own
        const std::string trc = scratch.file("trc");
        kvtest::makeDir(trc);
        std::vector<std::string> paths;
        if (c.older != nullptr) {
            paths.push_back(scratch.putFile("trc/KvPinger#2.trc", *c.older));
        }
        if (c.newer != nullptr) {
            paths.push_back(scratch.putFile("trc/KvPinger#1.trc", *c.newer));
        }
        EXPECT_EQ(readOrMessage([&] { return kvreport::readLiveTraces(trc); }), c.live) << c.name;
        if (!c.asTrace.empty()) {
            const std::string message = read(paths);
            const std::string expected = c.asTrace[0] == '/' ? trc + "/KvPinger#" + c.asTrace.substr(1) : c.asTrace;
            EXPECT_EQ(message, expected) << c.name;
        }
    }
    EXPECT_EQ(readLive(nullptr, nullptr), dir().file("trc") +
                                              ": no live trace: neither KvPinger#2.trc nor "
                                              "KvPinger#1.trc is there");
}

// The monitor rotates its pair by renaming #1 to #2 and starting a new #1,
// or starts #1 over in place. Either during a read reads the pair again, so
// that no record is read twice and none is lost; a monitor that rotates
// during every read fails the run after three.
TEST_F(TraceReadingTest, ARotationDuringTheReadReadsThePairAgain) {
    const std::string a = traceOf({at(0, 0, poll("web01(192.0.2.10)")), at(0, 10, down("web01(192.0.2.10)"))});
    const std::string b = traceOf({at(0, 20, up("web01(192.0.2.10)")), at(0, 30, poll("web01(192.0.2.10)"))});
    const std::string c = traceOf({at(0, 40, down("web01(192.0.2.10)"))});
    const std::string trc = dir().file("trc");
    const std::string older = trc + "/KvPinger#2.trc", newer = trc + "/KvPinger#1.trc";
    const auto rename = [&](int) {
        ASSERT_EQ(std::rename(newer.c_str(), older.c_str()), 0);
        kvtest::writeFile(newer, c);
    };
    const auto startOver = [&](int) { kvtest::writeFile(newer, c); };  // same inode, smaller
    // Grows as the monitor writes on: no rotation, and the record the monitor
    // adds before the records are read is read with them.
    const auto append = [&](int) {
        kvtest::writeFile(newer, b + kvtrace::renderRecord(at(0, 50, up("web01(192.0.2.10)"))));
    };
    const std::string hosts3 = "web01(192.0.2.10): 3 events, 1 outages; 3 texts, 0 of no host event, 0 other";
    const std::string hosts4 = "web01(192.0.2.10): 4 events, 1 outages; 4 texts, 0 of no host event, 0 other";
    const std::string hosts5 = "web01(192.0.2.10): 5 events, 1 outages; 5 texts, 0 of no host event, 0 other";
    const struct {
        const char* name;
        const char* point;
        int changes;  // during the first reads
        std::function<void(int)> change;
        int reads;
        std::string result;
    } cases[] = {
        {"at rest", "read", 0, rename, 1, hosts4},
        {"renamed once", "read", 1, rename, 2, hosts3},
        {"started over in place once", "read", 1, startOver, 2, hosts3},
        {"renamed between the passes", "counted", 1, rename, 2, hosts3},
        {"grown before the records are read", "counted", 1, append, 1, hosts5},
        {"renamed during every read", "read", 3, rename, 3,
         trc + ": the monitor rotated its traces during each of 3 reads; try again"},
    };
    kvtest::makeDir(trc);
    for (const auto& r : cases) {
        kvtest::writeFile(older, a);
        kvtest::writeFile(newer, b);
        int reads = 0;
        EXPECT_EQ(readOrMessage([&] {
                      return kvreport::readLiveTraces(trc, nullptr, nullptr, [&](const char* point, int read) {
                          reads = read;
                          if (std::string(point) == r.point && read <= r.changes) {
                              r.change(read);
                          }
                      });
                  }),
                  r.result)
            << r.name;
        EXPECT_EQ(reads, r.reads) << r.name;
        std::remove(older.c_str());
        std::remove(newer.c_str());
    }
}

// The window ends at the last record of text that the read finds, also when
// a text holds bytes that look like a later record's end to a look at the
// file's end alone.
TEST_F(TraceReadingTest, ATextThatLooksLikeARecordDoesNotEndTheWindow) {
    const std::string fake = kvtrace::renderRecordHeader(at(59, 0, "ABCD")) + "ABCD";
    std::string text = poll("web01(192.0.2.10)") + " ";
    text.resize((text.size() + 3) / 4 * 4, ' ');  // no padding before the trailer
    const std::string path = traceFile({at(0, 0, down("web01(192.0.2.10)")), at(0, 30, text + fake)});
    const std::optional<kvreport::LastText> guess = kvreport::guessLastText({path});
    ASSERT_TRUE(guess.has_value());
    ASSERT_EQ(guess->time.minute, 59);  // what the end alone suggests
    const TraceInputs inputs = kvreport::readTraceFiles({path});
    EXPECT_EQ(hostsText(inputs), "web01(192.0.2.10): 2 events, 1 outages; 2 texts, 0 of no host event, 0 other");
    EXPECT_EQ(kvreport::formatDateTime(inputs.source.to), "2026/12/01 08:00:30:000");
}

// A damaged trace names the file, the record's byte offset and what is wrong.
TEST_F(TraceReadingTest, ADamagedTraceSaysWhereAndWhat) {
    const std::vector<Record> good = {at(0, 0, poll("web01(192.0.2.10)")), at(0, 10, down("web01(192.0.2.10)"))};
    const auto withSecond = [&](const std::function<void(Record&)>& change) {
        std::vector<Record> records = good;
        change(records[1]);
        return traceOf(records);
    };
    const std::string second = std::to_string(offsetOf(good, 1));
    kvtrace::FileHeader otherProgram;
    otherProgram.componentName = "KvTrapd";
    kvtrace::FileHeader otherMagic;
    otherMagic.magic = "RT";
    const std::string whole = traceOf(good);
    const struct {
        const char* name;
        std::string bytes;
        std::string message;  // after the file's path
    } cases[] = {
        {"bad trailer", withSecond([](Record& r) { r.trailer = "EN!"; }),
         ": record at byte " + second + ": damaged: no \"END\" after its text, so its text length is wrong"},
        {"a text length that lies", withSecond([](Record& r) { r.storedTextLength = 3; }),
         ": record at byte " + second + ": damaged: no \"END\" after its text, so its text length is wrong"},
        {"cut inside the last record", whole.substr(0, whole.size() - 3),
         ": record at byte " + second + ": damaged: its text runs past the end of the file (is the file cut short?)"},
        {"30 February", withSecond([](Record& r) { r.timestamp.month = 2, r.timestamp.day = 30; }),
         ": record at byte " + second + ": invalid time 2026/02/30 08:00:10:000, not a real date and time"},
        {"hour 24", withSecond([](Record& r) { r.timestamp.hour = 24; }),
         ": record at byte " + second + ": invalid time 2026/12/01 24:00:10:000, not a real date and time"},
        {"year 10000, which the monitor's form cannot write", withSecond([](Record& r) { r.timestamp.year = 10000; }),
         ": record at byte " + second + ": invalid time 10000/12/01 08:00:10:000, not a real date and time"},
        {"millisecond 1000", withSecond([](Record& r) { r.timestamp.millisecond = 1000; }),
         ": record at byte " + second + ": invalid time 2026/12/01 08:00:10:1000, not a real date and time"},
        {"another program's trace", kvtrace::renderFile({otherProgram, good, ""}),
         ": not a trace of the monitor: it does not begin with the 36-byte header of a KvPinger trace of UNIX"},
        {"no trace at all", kvtrace::renderFile({otherMagic, good, ""}),
         ": not a trace of the monitor: it does not begin with the 36-byte header of a KvPinger trace of UNIX"},
        {"no record", traceOf({}), ": no record of the monitor's texts, so there is nothing to report"},
        {"no host event", traceOf({at(0, 0, "DNS: web01"), at(0, 1, "SNMP: ok")}),
         ": none of the 2 records of text is a poll, a status change or a link trap of a host"},
    };
    for (const auto& c : cases) {
        const std::string path = put("bad.trc", c.bytes);
        EXPECT_EQ(read({path}), path + c.message) << c.name;
    }
    // Refused before it is opened: opening a pipe would wait for a writer.
    const std::string pipe = dir().file("pipe.trc");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/null")}) {
        EXPECT_EQ(read({path}), path + ": cannot read: not a regular file (a pipe or a device is no trace file)");
    }
}

// With a zone, a record at a time that its clocks skip is refused where it is.
TEST_F(TraceReadingTest, ATimeTheZoneSkipsIsRefusedWhereItIs) {
    std::vector<Record> records = {at(0, 0, poll("web01(192.0.2.10)")), at(0, 1, down("web01(192.0.2.10)"))};
    for (Record& record : records) {
        record.timestamp.month = 3;
        record.timestamp.day = 29;
    }
    records[1].timestamp.hour = 2;
    records[1].timestamp.minute = 30;
    const std::string path = traceFile(records);
    const kvreport::Zone berlin("Europe/Berlin");
    EXPECT_EQ(read({path}, &berlin), path + ": record at byte " + std::to_string(offsetOf(records, 1)) +
                                         ": time 2026/03/29 02:30:01:000 does not exist in Europe/Berlin: its clocks "
                                         "skip from 02:00:00 to 03:00:00");
}

// A file given twice, by another name as well, is read once.
TEST_F(TraceReadingTest, AFileGivenTwiceIsReadOnce) {
    const std::string path = traceFile({at(0, 0, down("web01(192.0.2.10)"))});
    const TraceInputs inputs = kvreport::readTraceFiles({path, dir().path() + "/./t.trc"});
    EXPECT_EQ(hostsText(inputs), "web01(192.0.2.10): 1 events, 1 outages; 1 texts, 0 of no host event, 0 other");
    EXPECT_EQ(inputs.notes,
              std::vector<std::string>{dir().path() + "/./t.trc: the same file as " + path + ", read once"});
}

}  // namespace
