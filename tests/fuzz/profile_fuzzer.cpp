// Any bytes as a settings file, read for a section and a key that come from
// the input too. First byte: the size of the buffer of the buffer form. Then
// section, key and file, cut at kPieceSeparator.
//
// Both forms read the same file, so they must agree on the result, and the
// buffer form must hold a cut copy of the first value. The list must match
// the result: values only when they were found (or read before a failure
// that keeps them), none of them holding a line feed or surrounding blanks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "lnscanlist.h"
#include "lnscanprof.h"

namespace {

const char kTarget[] = "profile_fuzzer";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool mayKeepValues(CKvProfileString::ResultCode rc) {
    return rc == CKvProfileString::FOUND || rc == CKvProfileString::READ_AFTER_KEY ||
           rc == CKvProfileString::BAD_LINEFEED;
}

void checkValues(CKvProfileString::ResultCode rc, const CKvStringList& values) {
    if (rc < CKvProfileString::FOUND || rc > CKvProfileString::BAD_LINEFEED) {
        kvfuzz::fail(kTarget, "unknown result code " + std::to_string(rc));
    }
    if (rc == CKvProfileString::FOUND && values.count() == 0) {
        kvfuzz::fail(kTarget, "the key was found but no value was returned");
    }
    if (!mayKeepValues(rc) && values.count() != 0) {
        kvfuzz::fail(kTarget, "values returned with result " + std::to_string(rc));
    }
    for (int i = 0; i < values.count(); ++i) {
        const char* value = values.get(i);
        std::size_t length = std::strlen(value);
        if (std::strchr(value, '\n') != nullptr || (length > 0 && (isBlank(value[0]) || isBlank(value[length - 1])))) {
            kvfuzz::fail(kTarget, std::string("a value is not cleaned: [") + value + "]");
        }
    }
}

// The buffer is exactly size bytes on the heap, so that a write past it is seen.
void checkBufferForm(const std::string& file, const std::string& section, const std::string& key, int size,
                     CKvProfileString::ResultCode listResult, const CKvStringList& values) {
    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
    CKvProfileString::ResultCode rc =
        CKvProfileString::get(file.c_str(), section.c_str(), key.c_str(), buffer.get(), size);
    if (rc != listResult) {
        kvfuzz::fail(kTarget, "the two forms disagree on the same file");
    }
    if (size == 0) {
        return;
    }
    std::string expected = rc == CKvProfileString::FOUND ? values.get(0) : "";
    expected = expected.substr(0, static_cast<std::size_t>(size - 1));
    if (std::memchr(buffer.get(), '\0', static_cast<std::size_t>(size)) == nullptr || expected != buffer.get()) {
        kvfuzz::fail(kTarget, "the buffer form does not hold the cut first value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char bufferSize = 0;
    std::vector<std::string> pieces;
    if (!kvfuzz::cutInput(data, size, kvfuzz::PROFILE_PIECES, bufferSize, pieces)) {
        return 0;
    }
    const std::string& section = pieces[kvfuzz::PROFILE_PIECE_SECTION];
    const std::string& key = pieces[kvfuzz::PROFILE_PIECE_KEY];
    kvtest::TempDir dir(kvfuzz::workDir());
    const std::string file = dir.newFile(pieces[kvfuzz::PROFILE_PIECE_FILE]);

    CKvStringList values;
    CKvProfileString::ResultCode rc = CKvProfileString::get(file.c_str(), section.c_str(), key.c_str(), &values);
    checkValues(rc, values);
    checkBufferForm(file, section, key, bufferSize, rc, values);
    return 0;
}
