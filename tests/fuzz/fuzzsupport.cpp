/*
 * Cuts raw fuzz inputs into the control byte and the pieces each target needs, and builds the same
 * layouts back for the seed generator. A seed made with join is taken apart again by split and
 * cutInput, and one made with traceReportInput by cutTraceReportInput. The file also holds the
 * per-process scratch directory, a line splitter for checking outputs, the reporter that aborts on
 * a broken expectation, and libFuzzer's start-up hook that silences standard output.
 */
#include "fuzzsupport.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kvfuzz {

std::vector<std::string> split(const std::string& bytes, char separator, std::size_t maxPieces) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The loop stops one short of maxPieces so that the push after it takes the whole rest. With
    // separator ',' and maxPieces 2, "a,b,c" gives "a" and "b,c". A maxPieces of 0 or 1 returns
    // the input as one piece.
    while (pieces.size() + 1 < maxPieces) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) {
            break;
        }
        pieces.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(bytes.substr(start));
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, char separator) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += pieces[i];
    }
    return joined;
}

bool cutInput(const std::uint8_t* data, std::size_t size, std::size_t count, unsigned char& control,
              std::vector<std::string>& pieces) {
    if (size < 1) {
        return false;
    }
    control = data[0];
    pieces = split(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), kPieceSeparator, count);
    // Fewer than count - 1 separators give fewer pieces, and the input is skipped. Extra
    // separators stay inside the last piece.
    return pieces.size() == count;
}

std::string traceReportInput(unsigned char control, const std::string& older, const std::string& newer) {
    if ((control & TRACE_TWO_FILES) == 0) {
        return std::string(1, static_cast<char>(control)) + older;
    }
    // The length is capped at 0xFFFF so it fits the two length bytes. A longer older file is cut
    // to that length and its tail is lost.
    const std::size_t length = older.size() < 0xFFFF ? older.size() : 0xFFFF;
    return std::string{static_cast<char>(control), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
           older.substr(0, length) + newer;
}

bool cutTraceReportInput(const std::uint8_t* data, std::size_t size, unsigned char& control,
                         std::vector<std::string>& files) {
    const bool two = size > 0 && (data[0] & TRACE_TWO_FILES) != 0;
    if (size < (two ? 3u : 1u)) {
        return false;
    }
    control = data[0];
    const char* bytes = reinterpret_cast<const char*>(data);
    if (!two) {
        files = {std::string(bytes + 1, size - 1)};
        return true;
    }
    // The stored length is clamped to the bytes actually present. A claim of 0x0100 on a 100-byte
    // input makes the older file all 97 bytes after the header and leaves the newer one empty.
    const std::size_t length = std::min<std::size_t>((std::size_t(data[1]) << 8) | data[2], size - 3);
    files = {std::string(bytes + 3, length), std::string(bytes + 3 + length, size - 3 - length)};
    return true;
}

const std::string& workDir() {
    // This is a function-local static, made on the first call. Every later caller gets the same
    // path.
    static const kvtest::TempDir dir;
    return dir.path();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // An empty text gives no lines. "a\nb" gives "a\n" and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        result.push_back(text.substr(start, next - start));
        start = next;
    }
    return result;
}

void fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target, what.c_str());
    std::abort();
}

}  // namespace kvfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Standard output is flushed first so that nothing buffered before the redirect is lost. If
    // /dev/null cannot be opened, standard output is left as it is.
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    return 0;
}
