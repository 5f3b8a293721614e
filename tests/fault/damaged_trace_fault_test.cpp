// A valid trace file cut short at every length, and with each byte of its
// file header and first record header changed: the command must never crash,
// and must end either with "success." and the records it could read whole,
// or with one of its messages, leaving nothing behind either way.
#include <cstdio>
#include <string>
#include <vector>

#include "fault_support.h"

namespace fault {
namespace {

class DamagedTraceTest : public FaultTest {
protected:
    DamagedTraceTest() {
        // Text lengths 41, 42, 43 and 44: every amount of padding occurs.
        records_ = {e2e::record("ICMP: web01(192.0.2.10): echo request seq=1", 0, 1),
                    e2e::record("[C] DOWN : web01(192.0.2.10): no answer seq=22", 0, 2),
                    e2e::record("[C] UP : web01(192.0.2.10): answered in 300 ms", 0, 3),
                    e2e::record("ICMP: web01(192.0.2.10): echo request seq=4444", 0, 4)};
        valid_ = e2e::traceBytes(records_);
        // The outputs of the intact traces holding the first k records: all
        // that a run of a cut trace may produce.
        for (size_t k = 1; k <= records_.size(); ++k) {
            writeTrace(1, std::vector<kvtrace::Record>(records_.begin(), records_.begin() + k));
            prefixes_.push_back(cleanOutput(kTypical));
        }
    }

    std::string runOn(const std::string& trace, const Expectation& expected) {
        kvtest::writeFile(path("trc/KvPinger#1.trc"), trace);
        const auto before = inputs();
        kvtest::RunResult result = run(kTypical);
        std::string problem = checkEnd(result, expected, before);
        clearResults();
        return problem;
    }

    std::vector<kvtrace::Record> records_;
    std::string valid_;
    std::vector<std::string> prefixes_;
};

TEST_F(DamagedTraceTest, CutAtEveryLength) {
    Expectation expected;
    expected.output = prefixes_.back();
    expected.other.assign(prefixes_.begin(), prefixes_.end() - 1);
    int runs = 0;
    for (size_t length = 0; length < valid_.size(); length += static_cast<size_t>(sweepStride())) {
        EXPECT_EQ(runOn(valid_.substr(0, length), expected), "") << "cut at " << length;
        ++runs;
    }
    std::printf("cut at %d lengths out of %zu\n", runs, valid_.size());
}

// Each byte of the 36-byte file header and the 64-byte header of the first
// record, inverted, with its low bit flipped, cleared and with its high bit set.
TEST_F(DamagedTraceTest, EveryHeaderByteChanged) {
    Expectation expected;
    expected.output = prefixes_.back();
    expected.anyOutput = true;  // a changed time or label changes the history shown
    const size_t headers = kvtrace::kFileHeaderSize + kvtrace::kRecordHeaderSize;
    int runs = 0;
    int step = 0;
    for (size_t offset = 0; offset < headers; ++offset) {
        const unsigned char original = static_cast<unsigned char>(valid_[offset]);
        for (unsigned char changed :
             {static_cast<unsigned char>(original ^ 0xFF), static_cast<unsigned char>(original ^ 0x01),
              static_cast<unsigned char>(0x00), static_cast<unsigned char>(original | 0x80)}) {
            if (changed == original || step++ % sweepStride() != 0) {
                continue;
            }
            std::string trace = valid_;
            trace[offset] = static_cast<char>(changed);
            EXPECT_EQ(runOn(trace, expected), "") << "byte " << offset << " set to " << int(changed);
            ++runs;
        }
    }
    std::printf("%d runs with one header byte changed\n", runs);
}

}  // namespace
}  // namespace fault
