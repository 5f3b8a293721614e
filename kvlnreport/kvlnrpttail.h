// The last record of text of a pair of traces, found from their ends without
// reading them through: records are followed back from the end of the newest
// file, each by the text length in its header and the "END" after its text,
// and where the newest file holds no record of text, back through the one
// before it, as long as it is short enough to be taken whole.
//
// It is a guess, to be confirmed by the read: the text of a record can hold
// bytes that look like the end of another, and a file being written may end
// inside a record. When the records cannot be followed back (a record cut
// short, bytes after the last one, a text longer than the bytes looked at),
// there is no guess. Nothing of the files is judged here: their damage is
// found and reported by the read.
#ifndef KVLNRPTTAIL_H
#define KVLNRPTTAIL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corekittrcfmt.h"

namespace kvreport {

struct LastText {
    std::size_t file = 0;      // its index among the files
    std::uint64_t offset = 0;  // where its record begins
    TraceTimestamp time{};
};

// The bytes of a file's end that are looked at.
constexpr std::size_t kTailBytes = std::size_t{256} * 1024;

// The last record of text among the records that end exactly at the end of
// tail, the last bytes of a file that begin at byte base of it; nothing when
// they cannot be followed back to one. whole: tail runs back to the end of
// the file's header, so that a chain that reaches its start holds every
// record of the file.
struct TailScan {
    std::optional<std::uint64_t> offset;  // of the last record of text, when found
    TraceTimestamp time{};
    bool noText = false;  // whole, and the file holds no record of text
};
TailScan scanTail(std::string_view tail, std::uint64_t base, bool whole);

// The files in the order they are read, the older first. Nothing when a file
// cannot be looked at or its records not followed back.
std::optional<LastText> guessLastText(const std::vector<std::string>& paths);

}  // namespace kvreport

#endif
