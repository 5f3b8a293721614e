// Shared by the fuzz targets and the seed generator: how one fuzz input is cut
// into the pieces a target needs, and the private directory below which the
// targets write their files.
#ifndef KVFUZZSUPPORT_H
#define KVFUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvscratch.h"

namespace kvfuzz {

// Separates the pieces of an input that carries several (a section, a key and
// a settings file; the settings file, option values and a CSV). It is a byte
// that the texts of this program never need, so a seed stays readable.
const char kPieceSeparator = '\x01';
// Separates the arguments of a command line, as they lie in memory.
const char kArgumentSeparator = '\0';

// The converter target's first byte: the file kind and how it is converted.
enum ConvertControl : unsigned char {
    CONVERT_KIND_MASK = 0x03,  // CKvTraceConverter::FileKind, 0 to 3
    CONVERT_APPEND = 0x04,     // the first conversion appends
    CONVERT_TWICE = 0x08       // the same converter converts the file again, appending
};

// The host filter target's first byte: which options are given and whether
// the directory holds a settings file. -a, -h and -o are always given.
enum FilterControl : unsigned char {
    FILTER_SETTINGS = 0x01,
    FILTER_OPTION_D = 0x02,
    FILTER_OPTION_M = 0x04,
    FILTER_OPTION_I = 0x08,
    FILTER_OPTION_T = 0x10,
    FILTER_OPTION_V = 0x20
};

// The pieces of the host filter target's input after its first byte.
enum FilterPiece : std::size_t {
    FILTER_PIECE_SETTINGS,
    FILTER_PIECE_ADDRESS,
    FILTER_PIECE_HOST,
    FILTER_PIECE_MODE,
    FILTER_PIECE_CSV,
    FILTER_PIECES
};

// The pieces of the settings reader target's input after its first byte,
// which is the size of the buffer of the buffer form.
enum ProfilePiece : std::size_t { PROFILE_PIECE_SECTION, PROFILE_PIECE_KEY, PROFILE_PIECE_FILE, PROFILE_PIECES };

// The report target's first byte: how many input files, which outputs,
// whether --tz is given (Europe/Berlin, or with REPORT_TZ_NEW_YORK
// America/New_York), and whether the period's and the target's options are.
enum ReportControl : unsigned char {
    REPORT_TWO_FILES = 0x01,
    REPORT_HTML = 0x02,
    REPORT_JSON = 0x04,
    REPORT_TZ = 0x08,
    REPORT_TZ_NEW_YORK = 0x10,
    REPORT_CSV = 0x20,
    REPORT_PERIOD = 0x40
};

// The pieces of the report target's input after its first byte: the first
// file, the values of --from, --to, --last and --target apart by
// kArgumentSeparator (used with REPORT_PERIOD; an empty value leaves its
// option out), then the second file (used with REPORT_TWO_FILES).
enum ReportPiece : std::size_t { REPORT_PIECE_FIRST, REPORT_PIECE_PERIOD, REPORT_PIECE_SECOND, REPORT_PIECES };

// The options of REPORT_PIECE_PERIOD, in their order there.
const char* const kReportPeriodOptions[] = {"--from", "--to", "--last", "--target"};

// The trace report target's first byte: one or two trace files, given with
// --trace or as the live pair of --live, which outputs, --assume up,
// --host web01 and --tz Europe/Berlin.
enum TraceReportControl : unsigned char {
    TRACE_TWO_FILES = 0x01,
    TRACE_LIVE = 0x02,
    TRACE_JSON = 0x04,
    TRACE_CSV = 0x08,
    TRACE_HTML = 0x10,
    TRACE_ASSUME_UP = 0x20,
    TRACE_HOST = 0x40,
    TRACE_TZ = 0x80
};

// After the trace report target's first byte, with TRACE_TWO_FILES: the
// length of the older trace file in two bytes, most significant first, the
// older file and then the newer; else the one file. Trace files hold every
// byte, so no separator can cut them.
std::string traceReportInput(unsigned char control, const std::string& older, const std::string& newer);
// The trace files of such an input, one or two; false when it is too short.
bool cutTraceReportInput(const std::uint8_t* data, std::size_t size, unsigned char& control,
                         std::vector<std::string>& files);

// Cuts bytes at separator into at most maxPieces pieces; the last piece keeps
// the rest, separators included, so that a file piece may hold any byte.
std::vector<std::string> split(const std::string& bytes, char separator, std::size_t maxPieces);
std::string join(const std::vector<std::string>& pieces, char separator);

// Takes the first byte of an input as the target's control byte and cuts the
// rest into exactly count pieces at kPieceSeparator; false when the input is
// too short for that, and the target skips it.
bool cutInput(const std::uint8_t* data, std::size_t size, std::size_t count, unsigned char& control,
              std::vector<std::string>& pieces);

// A directory of this process, made on first use and removed at exit, so
// that two fuzzers running side by side never meet in a file. A target gives
// each input a kvtest::TempDir of its own below it (see kvscratch.h).
const std::string& workDir();

// The lines of a text, each with its line feed; a last line without one is
// returned as it is, so a caller can see that it lacks it.
std::vector<std::string> lines(const std::string& text);

// LLVMFuzzerInitialize of every target is in fuzzsupport.cpp: the product
// prints progress and messages on standard output, which it sends to
// /dev/null; libFuzzer reports on standard error, which stays as it is.

// Reports a broken expectation and aborts, which libFuzzer records as a crash
// together with the input that caused it.
[[noreturn]] void fail(const char* target, const std::string& what);

}  // namespace kvfuzz

#endif
