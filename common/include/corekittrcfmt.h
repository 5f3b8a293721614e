// The layout of the host monitor's trace files: where each field lies, how
// long it is, and its byte order. The reader (corekittrc) and the trace writer
// of the tools both take it from here; docs/trace-format.md describes the
// format and what a reader does with it.
#ifndef COREKITTRCFMT_H
#define COREKITTRCFMT_H

#include <cstddef>
#include <cstdint>

// Where the monitor keeps its two traces and what their headers name it. A
// macro, so that it can be the default of a build-time setting (a test build
// of kvlnscan reads traces from a directory of its own).
#define KV_MONITOR_TRACE_DIRECTORY "/var/opt/KVhostmn/trc"

namespace TraceFormat {

// The monitor writes its newer records to the first trace, its older ones to
// the second.
constexpr char NEWER_TRACE_NAME[] = "KvPinger#1.trc";
constexpr char OLDER_TRACE_NAME[] = "KvPinger#2.trc";
// The names a trace's header must begin with to be one of the monitor's.
constexpr char MONITOR_COMPONENT[] = "KvPinger";
constexpr char MONITOR_OS_NAME[] = "UNIX";

// A field of a header: its offset from the start of the header and its size
// in bytes.
struct Field {
    std::size_t offset;
    std::size_t size;
};

// ---- File header --------------------------------------------------------

constexpr std::size_t FILE_HEADER_SIZE = 36;

constexpr Field MAGIC{0, 2};
constexpr Field FILE_RESERVED{2, 10};  // not read
constexpr Field COMPONENT_NAME{12, 16};
constexpr Field OS_NAME{28, 8};

constexpr char MAGIC_TEXT[] = "TR";

// ---- Record header --------------------------------------------------------

constexpr std::size_t RECORD_HEADER_SIZE = 64;

constexpr Field MARKER{0, 4};  // 0 ends the records
constexpr Field RESERVED04{4, 4};
constexpr Field WORD08{8, 4};
constexpr Field TIMESTAMP{12, 16};  // the eight 16-bit parts below
constexpr Field WORD28{28, 4};
constexpr Field WORD32{32, 4};
constexpr Field LABEL{36, 12};
constexpr Field WORD48{48, 4};
constexpr Field KIND{52, 4};
constexpr Field TEXT_LENGTH{56, 4};
constexpr Field WORD60{60, 4};

constexpr Field YEAR{12, 2};
constexpr Field MONTH{14, 2};
constexpr Field TIMESTAMP_UNUSED{16, 2};
constexpr Field DAY{18, 2};
constexpr Field HOUR{20, 2};
constexpr Field MINUTE{22, 2};
constexpr Field SECOND{24, 2};
constexpr Field MILLISECOND{26, 2};

// The one kind of record that carries a text event of the monitor.
constexpr std::uint32_t KIND_TEXT = 2;

// ---- Text area and trailer ------------------------------------------------

// The text area is the text padded with NULs to a multiple of this.
constexpr std::size_t TEXT_ALIGNMENT = 4;
// After the text area: "END" and one byte that is not looked at.
constexpr std::size_t TRAILER_SIZE = 4;
constexpr char TRAILER_MARK[] = "END";
constexpr std::size_t TRAILER_MARK_SIZE = sizeof(TRAILER_MARK) - 1;

constexpr std::uint64_t paddedTextSize(std::uint64_t textLength) {
    return (textLength + TEXT_ALIGNMENT - 1) / TEXT_ALIGNMENT * TEXT_ALIGNMENT;
}

// ---- Byte order -----------------------------------------------------------

// Every integer is big-endian, and is decoded and encoded byte by byte, so
// that hosts of either byte order read and write the same files.
inline std::uint16_t get16(const unsigned char* header, Field field) {
    const unsigned char* p = header + field.offset;
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t get32(const unsigned char* header, Field field) {
    const unsigned char* p = header + field.offset;
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void put16(unsigned char* header, Field field, std::uint16_t value) {
    unsigned char* p = header + field.offset;
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value & 0xFFu);
}

inline void put32(unsigned char* header, Field field, std::uint32_t value) {
    unsigned char* p = header + field.offset;
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i) {
        p[i] = static_cast<unsigned char>((value >> shift) & 0xFFu);
    }
}

// ---- Checks of the layout itself --------------------------------------------

constexpr std::size_t end(Field field) { return field.offset + field.size; }
constexpr bool follows(Field before, Field after) { return end(before) == after.offset; }

static_assert(MAGIC.offset == 0 && follows(MAGIC, FILE_RESERVED) && follows(FILE_RESERVED, COMPONENT_NAME) &&
                  follows(COMPONENT_NAME, OS_NAME) && end(OS_NAME) == FILE_HEADER_SIZE,
              "the file header fields must tile its 36 bytes");
static_assert(sizeof(MAGIC_TEXT) - 1 == MAGIC.size, "the magic fills its field");
static_assert(MARKER.offset == 0 && follows(MARKER, RESERVED04) && follows(RESERVED04, WORD08) &&
                  follows(WORD08, TIMESTAMP) && follows(TIMESTAMP, WORD28) && follows(WORD28, WORD32) &&
                  follows(WORD32, LABEL) && follows(LABEL, WORD48) && follows(WORD48, KIND) &&
                  follows(KIND, TEXT_LENGTH) && follows(TEXT_LENGTH, WORD60) && end(WORD60) == RECORD_HEADER_SIZE,
              "the record header fields must tile its 64 bytes");
static_assert(YEAR.offset == TIMESTAMP.offset && follows(YEAR, MONTH) && follows(MONTH, TIMESTAMP_UNUSED) &&
                  follows(TIMESTAMP_UNUSED, DAY) && follows(DAY, HOUR) && follows(HOUR, MINUTE) &&
                  follows(MINUTE, SECOND) && follows(SECOND, MILLISECOND) && end(MILLISECOND) == end(TIMESTAMP),
              "the timestamp parts must tile the timestamp");
static_assert(TRAILER_MARK_SIZE < TRAILER_SIZE, "the trailer holds its mark");

}  // namespace TraceFormat

// The file header as stored; nothing in it is an integer.
struct TraceFileHeader {
    char magic[TraceFormat::MAGIC.size];                   // "TR"
    char reserved[TraceFormat::FILE_RESERVED.size];        // not read
    char componentName[TraceFormat::COMPONENT_NAME.size];  // compared on its leading bytes
    char osName[TraceFormat::OS_NAME.size];                // compared on its leading bytes
};

struct TraceTimestamp {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t unused;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t millisecond;
};

// The timestamp of a record header as stored.
inline TraceTimestamp decodeTraceTimestamp(const unsigned char* header) {
    namespace fmt = TraceFormat;
    return {
        fmt::get16(header, fmt::YEAR),   fmt::get16(header, fmt::MONTH),      fmt::get16(header, fmt::TIMESTAMP_UNUSED),
        fmt::get16(header, fmt::DAY),    fmt::get16(header, fmt::HOUR),       fmt::get16(header, fmt::MINUTE),
        fmt::get16(header, fmt::SECOND), fmt::get16(header, fmt::MILLISECOND)};
}

// A record header with its integers decoded to host values.
struct TraceRecordHeader {
    std::uint32_t marker;  // 0 ends the records
    std::uint32_t reserved04;
    std::uint32_t word08;
    TraceTimestamp timestamp;
    std::uint32_t word28;
    std::uint32_t word32;
    char label[TraceFormat::LABEL.size];  // NUL-terminated only when shorter than the field
    std::uint32_t word48;
    std::uint32_t kind;
    std::uint32_t textLength;
    std::uint32_t word60;
};

#endif
