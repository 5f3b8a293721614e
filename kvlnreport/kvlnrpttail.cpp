#include "kvlnrpttail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kvlnrptfd.h"

namespace kvreport {

namespace fmt = TraceFormat;

namespace {

// A text longer than this is not followed back: the read will find it.
constexpr std::size_t kLongestText = std::size_t{64} * 1024;

const unsigned char* bytesAt(std::string_view tail, std::size_t at) {
    return reinterpret_cast<const unsigned char*>(tail.data() + at);
}

// Where the record begins that ends at end of tail; nothing when none does.
// A record with text ends in its trailer, after its text area; one without
// is its header alone.
std::optional<std::size_t> recordEndingAt(std::string_view tail, std::size_t end) {
    const std::size_t withText = fmt::RECORD_HEADER_SIZE + fmt::TRAILER_SIZE;
    if (end >= withText && tail.compare(end - fmt::TRAILER_SIZE, fmt::TRAILER_MARK_SIZE, fmt::TRAILER_MARK) == 0) {
        for (std::size_t area = 0; area + withText <= end && area <= kLongestText; area += fmt::TEXT_ALIGNMENT) {
            const std::size_t start = end - withText - area;
            const std::uint32_t length = fmt::get32(bytesAt(tail, start), fmt::TEXT_LENGTH);
            if (length != 0 && fmt::paddedTextSize(length) == area &&
                fmt::get32(bytesAt(tail, start), fmt::MARKER) != 0) {
                return start;
            }
        }
    }
    if (end >= fmt::RECORD_HEADER_SIZE) {
        const std::size_t start = end - fmt::RECORD_HEADER_SIZE;
        const unsigned char* header = bytesAt(tail, start);
        if (fmt::get32(header, fmt::TEXT_LENGTH) == 0 && fmt::get32(header, fmt::MARKER) != 0) {
            return start;
        }
    }
    return std::nullopt;
}

// A file's last bytes, at most kTailBytes and none of its header, and where
// they begin; false when it is no regular file or cannot be read.
bool readTail(const std::string& path, std::string& tail, std::uint64_t& base) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) < fmt::FILE_HEADER_SIZE) {
        return false;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    base = size - fmt::FILE_HEADER_SIZE > kTailBytes ? size - kTailBytes : fmt::FILE_HEADER_SIZE;
    tail.resize(static_cast<std::size_t>(size - base));
    std::size_t have = 0;
    while (have < tail.size()) {
        const ssize_t got = ::pread(file.get(), &tail[have], tail.size() - have, static_cast<off_t>(base + have));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        have += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

TailScan scanTail(std::string_view tail, std::uint64_t base, bool whole) {
    TailScan scan;
    std::size_t end = tail.size();
    while (end > 0) {
        const std::optional<std::size_t> start = recordEndingAt(tail, end);
        if (!start) {
            return scan;
        }
        const unsigned char* header = bytesAt(tail, *start);
        if (fmt::get32(header, fmt::KIND) == fmt::KIND_TEXT) {
            scan.offset = base + *start;
            scan.time = decodeTraceTimestamp(header);
            return scan;
        }
        end = *start;
    }
    scan.noText = whole;
    return scan;
}

std::optional<LastText> guessLastText(const std::vector<std::string>& paths) {
    for (std::size_t file = paths.size(); file-- > 0;) {
        std::string tail;
        std::uint64_t base = 0;
        if (!readTail(paths[file], tail, base)) {
            return std::nullopt;
        }
        const TailScan scan = scanTail(tail, base, base == fmt::FILE_HEADER_SIZE);
        if (scan.offset) {
            return LastText{file, *scan.offset, scan.time};
        }
        if (!scan.noText) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace kvreport
