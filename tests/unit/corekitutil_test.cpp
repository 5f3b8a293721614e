/*
 * Tests the bounded string helpers of CKvStringUtil and the time stamp of CKvDateTimeUtil. Helpers
 * that write get a Buffer whose unused bytes start as '?' and are followed by guard bytes. This
 * lets each test see both whether anything was written past the capacity and whether the rest of
 * the buffer was zeroed. Table rows give the input, the capacity and the expected text, plus the
 * returned pointer or a flag telling whether the whole result fit.
 */
#include "corekitutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Util = CKvStringUtil;

// A buffer of the given capacity holding text, its other bytes set to a
// filler, followed by guard bytes that must survive every bounded write.
class Buffer {
public:
    // Capacity bytes of '?' followed by kGuard bytes of '#'. The text and its terminator are
    // copied over the start, so bytes after the terminator stay '?' until a write zeroes them.
    Buffer(int capacity, const std::string& text)
        : _capacity(capacity), _bytes(static_cast<size_t>(capacity) + kGuard, '#') {
        EXPECT_LT(text.size(), static_cast<size_t>(capacity)) << "the initial text must fit";
        std::fill_n(_bytes.begin(), capacity, '?');
        std::memcpy(_bytes.data(), text.c_str(), std::min(text.size() + 1, static_cast<size_t>(capacity)));
    }

    char* data() { return _bytes.data(); }
    int capacity() const { return _capacity; }
    // Reads up to the first NUL, giving the C-string view the helpers leave behind.
    std::string text() const { return _bytes.data(); }
    // True when nothing was written past the capacity.
    bool guardIntact() const { return std::string(_bytes.end() - kGuard, _bytes.end()) == std::string(kGuard, '#'); }
    // True when every byte after the text, up to the capacity, is zero.
    bool zeroFilledAfterText() const {
        // Starts at the terminator itself, which is zero, and stops at the capacity, leaving the
        // guard to guardIntact.
        for (size_t i = text().size(); i < static_cast<size_t>(_capacity); ++i) {
            if (_bytes[i] != '\0') {
                return false;
            }
        }
        return true;
    }

private:
    static const int kGuard = 8;
    int _capacity;
    std::vector<char> _bytes;
};

// ---- Bounded writing ------------------------------------------------------

TEST(StringUtilWrite, CopyAndAppendCutToCapacity) {
    using Write = char* (*)(char*, int, const char*);
    const Write copy = Util::copy;
    const Write append = Util::append;
    struct Case {
        Write write;
        std::string before;
        int capacity;
        std::string source;
        std::string after;
    };
    // A capacity n keeps at most n - 1 characters plus the terminator. Copying "abcdef" at 4 gives
    // "abc", appending "def" to "abc" at 5 gives "abcd", and at capacity 1 only the terminator
    // fits.
    const std::vector<Case> cases = {
        {copy, "xxx", 4, "abcdef", "abc"}, {copy, "xxx", 4, "abc", "abc"},    {copy, "xxxxxxx", 8, "ab", "ab"},
        {copy, "xxxxxxx", 8, "", ""},      {copy, "", 1, "abc", ""},          {append, "abc", 5, "def", "abcd"},
        {append, "abcd", 5, "x", "abcd"},  {append, "", 5, "abcdef", "abcd"}, {append, "ab", 8, "", "ab"},
        {append, "ab", 8, "cd", "abcd"},   {append, "abc", 4, "x", "abc"},
    };
    for (const Case& c : cases) {
        Buffer buffer(c.capacity, c.before);
        EXPECT_EQ(c.write(buffer.data(), c.capacity, c.source.c_str()), buffer.data());
        EXPECT_EQ(buffer.text(), c.after) << c.before << " + " << c.source << " at " << c.capacity;
        EXPECT_TRUE(buffer.guardIntact()) << c.before << " + " << c.source << " at " << c.capacity;
        // Only copy is held to zeroing the rest of the buffer; append is not checked for it.
        if (c.write == copy) {
            EXPECT_TRUE(buffer.zeroFilledAfterText()) << c.source << " at " << c.capacity;
        }
    }
}

TEST(StringUtilWrite, CopyAndAppendRefuseBadArguments) {
    Buffer buffer(6, "xxxxx");
    // A null source makes copy return null but still empty and zero the buffer. The calls below
    // return null and leave the buffer untouched, including append with a null source.
    EXPECT_EQ(Util::copy(buffer.data(), 6, nullptr), nullptr);
    EXPECT_EQ(buffer.text(), "");
    EXPECT_TRUE(buffer.zeroFilledAfterText());

    Buffer untouched(6, "xxxxx");
    EXPECT_EQ(Util::copy(untouched.data(), 0, "a"), nullptr);
    EXPECT_EQ(Util::copy(nullptr, 6, "a"), nullptr);
    EXPECT_EQ(Util::append(untouched.data(), 6, nullptr), nullptr);
    EXPECT_EQ(Util::append(untouched.data(), 0, "x"), nullptr);
    EXPECT_EQ(Util::append(nullptr, 6, "x"), nullptr);
    EXPECT_EQ(untouched.text(), "xxxxx");
}

TEST(StringUtilWrite, AppendCharNeedsRoomForCharacterAndTerminator) {
    struct Case {
        std::string before;
        int capacity;
        std::string after;
    };
    // appendChar writes only when length + 1 + 1 fits the capacity. "ab" at 4 needs 4 and takes
    // 'z', while "abc" at 4 would need 5 and stays as it was.
    const std::vector<Case> cases = {
        {"abc", 4, "abc"},
        {"ab", 4, "abz"},
        {"", 1, ""},
        {"", 2, "z"},
    };
    for (const Case& c : cases) {
        Buffer buffer(c.capacity, c.before);
        EXPECT_EQ(Util::appendChar(buffer.data(), c.capacity, 'z'), buffer.data());
        EXPECT_EQ(buffer.text(), c.after) << c.before << " at " << c.capacity;
        EXPECT_TRUE(buffer.guardIntact());
    }
    EXPECT_EQ(Util::appendChar(nullptr, 4, 'z'), nullptr);
}

// ---- In-place editing ---------------------------------------------------------

TEST(StringUtilEdit, SubstringKeepsTheRangeOrLeavesTheTextAlone) {
    struct Case {
        int begin;
        int end;  // -2: the two-argument form
        bool ok;
        std::string after;
    };
    // Two-argument ranges are half-open [begin, end) and must be non-empty and inside the text.
    // 2..4 keeps "cd", but 3..3 is empty and 6..7 runs past the six characters, so both are
    // refused and the text stays. The one-argument form keeps everything from begin and refuses
    // begin at the length.
    const std::vector<Case> cases = {
        {2, 4, true, "cd"},      {0, 6, true, "abcdef"},   {5, 6, true, "f"},       {3, 3, false, "abcdef"},
        {6, 7, false, "abcdef"}, {0, 7, false, "abcdef"},  {4, 2, false, "abcdef"}, {-1, 2, false, "abcdef"},
        {2, -2, true, "cdef"},   {6, -2, false, "abcdef"}, {0, -2, true, "abcdef"},
    };
    for (const Case& c : cases) {
        char text[] = "abcdef";
        const bool ok = c.end == -2 ? Util::substring(text, c.begin) : Util::substring(text, c.begin, c.end);
        EXPECT_EQ(ok, c.ok) << c.begin << ".." << c.end;
        EXPECT_EQ(std::string(text), c.after) << c.begin << ".." << c.end;
    }
    char empty[] = "";
    EXPECT_FALSE(Util::substring(empty, 0, 0));
    EXPECT_FALSE(Util::substring(nullptr, 0, 1));
    EXPECT_FALSE(Util::substring(nullptr, 0));
}

TEST(StringUtilEdit, TrimRemovesOnlyBlanksAndTabsAtBothEnds) {
    // Only ' ' and '\t' are removed. In the first case the trailing '\n' stops trimming at that
    // end, and '\r' is kept at both ends of its case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" \ta b \n", "a b \n"}, {"  ", ""},       {"\t x \t", "x"},     {"", ""}, {"a", "a"},
        {"\ra\r", "\ra\r"},      {"a  b", "a  b"}, {" web01 ", "web01"},
    };
    for (const auto& [before, after] : cases) {
        std::vector<char> text(before.begin(), before.end());
        text.push_back('\0');
        // The returned pointer is the buffer itself, so leading blanks are removed by shifting the
        // text to the start, not by returning a later pointer.
        EXPECT_EQ(Util::trim(text.data()), text.data());
        EXPECT_EQ(std::string(text.data()), after) << "[" << before << "]";
    }
    EXPECT_EQ(Util::trim(nullptr), nullptr);
}

// ---- Tests and searches -------------------------------------------------------

TEST(StringUtilTest, ChkLinefeedRefusesOnlyCarriageReturnLineFeed) {
    // Refused only when the text ends in "\r\n". A CR LF at the start ("\r\nx") or in reverse
    // order ("x\n\r") passes, and a null text passes too.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"x\r\n", false}, {"\r\n", false}, {"x\n", true},   {"x", true},     {"", true},
        {"\n", true},     {"x\r", true},   {"\r\nx", true}, {"x\n\r", true}, {nullptr, true},
    };
    for (const auto& [text, ok] : cases) {
        EXPECT_EQ(Util::chkLinefeed(text), ok) << (text == nullptr ? "(null)" : text);
    }
}

TEST(StringUtilTest, IsNumberAcceptsDigitsOnly) {
    // An empty text counts as a number and a null one does not. Signs, spaces and points all fail.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"", true},    {"0123", true}, {"9", true},   {"12a", false},   {"-1", false},
        {" 1", false}, {"1.0", false}, {"+1", false}, {nullptr, false},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(Util::isNumber(text), number) << (text == nullptr ? "(null)" : text);
    }
}

TEST(StringUtilTest, IsEqualWithCountComparesThePrefix) {
    struct Case {
        const char* a;
        const char* b;
        int count;
        bool equal;
    };
    // Exactly count characters are compared, and a string ending before count differs ("ab" vs
    // "abc" at 3). Count 0 is equal and a negative count is not. A null side is never equal, and
    // case matters.
    const std::vector<Case> cases = {
        {"abcX", "abcY", 3, true},
        {"ab", "abc", 3, false},
        {"abc", "ab", 3, false},
        {"abc", "abc", 3, true},
        {"abcX", "abcY", 4, false},
        {"x", "y", 0, true},
        {"", "", 0, true},
        {"abc", "abc", -1, false},
        {nullptr, "a", 0, false},
        {"a", nullptr, 0, false},
        {"kvlnscan.ini", "kvlnscan", 8, true},
        {"Kvlnscan", "kvlnscan", 8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::isEqual(c.a, c.b, c.count), c.equal)
            << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " / " << c.count;
    }
}

TEST(StringUtilTest, IndexOfGivesTheFirstOffset) {
    struct Case {
        const char* text;
        const char* search;
        int index;
    };
    // Offset of the first occurrence, or -1 for none or a null argument. An empty search string is
    // found at 0.
    const std::vector<Case> cases = {
        {"abcd", "cd", 2}, {"abcd", "x", -1}, {"abab", "ab", 0},  {"abcd", "", 0},
        {"ab", "abc", -1}, {"", "a", -1},     {nullptr, "a", -1}, {"a", nullptr, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::indexOf(c.text, c.search), c.index)
            << (c.text ? c.text : "(null)") << " / " << (c.search ? c.search : "(null)");
    }
}

// ---- Path operations ---------------------------------------------------------

using PathSplit = bool (*)(char*, int, const char*);

// Runs a path split on a fresh buffer; a bad argument leaves it empty.
void expectSplit(PathSplit split, const std::string& path, int capacity, const std::string& result, bool whole) {
    // Prefilled with "j", so a split whose result is empty still has to clear the buffer.
    Buffer buffer(capacity, "j");
    EXPECT_EQ(split(buffer.data(), capacity, path.c_str()), whole) << path << " at " << capacity;
    EXPECT_EQ(buffer.text(), result) << path << " at " << capacity;
    EXPECT_TRUE(buffer.zeroFilledAfterText()) << path << " at " << capacity;
    EXPECT_TRUE(buffer.guardIntact()) << path << " at " << capacity;
}

TEST(StringUtilPath, DirPathAndFileNameSplitAtTheLastSeparator) {
    // 1022 d's plus '/' make 1023 characters, the most a capacity of 1024 holds with its
    // terminator. One more d makes 1024, which is cut to 1023 with the flag false.
    const std::string dir1023 = std::string(1022, 'd') + "/";
    const std::string dir1024 = std::string(1023, 'd') + "/";
    struct Case {
        std::string path;
        int capacity;
        std::string dirPath;
        bool dirWhole;
        std::string fileName;
        bool nameWhole;
    };
    // dirPath keeps everything up to and including the last '/', and fileName keeps everything
    // after it; with no '/', the whole path is the name. A result longer than capacity - 1 is cut
    // and the flag turns false: "a/b/c" at 4 gives "a/b", while at 5 the whole "a/b/" fits.
    const std::vector<Case> cases = {
        {"/opt/tool/kvlnscan", 1024, "/opt/tool/", true, "kvlnscan", true},
        {"/kvlnscan", 1024, "/", true, "kvlnscan", true},
        {"kvlnscan", 1024, "", true, "kvlnscan", true},
        {"", 1024, "", true, "", true},
        {"dir/", 1024, "dir/", true, "", true},
        {"a/b/c", 4, "a/b", false, "c", true},
        {"a/b/c", 5, "a/b/", true, "c", true},
        {"file", 4, "", true, "fil", false},
        {"a/file", 5, "a/", true, "file", true},
        {dir1023 + "kvlnscan", 1024, dir1023, true, "kvlnscan", true},
        {dir1024 + "kvlnscan", 1024, dir1024.substr(0, 1023), false, "kvlnscan", true},
    };
    for (const Case& c : cases) {
        expectSplit(Util::toDirPath, c.path, c.capacity, c.dirPath, c.dirWhole);
        expectSplit(Util::toFileName, c.path, c.capacity, c.fileName, c.nameWhole);
    }
    // A null path fails and empties the buffer. A null buffer or a negative capacity also fails.
    for (PathSplit split : {Util::toDirPath, Util::toFileName}) {
        Buffer buffer(8, "junk");
        EXPECT_FALSE(split(buffer.data(), 8, nullptr));
        EXPECT_EQ(buffer.text(), "");
        EXPECT_FALSE(split(nullptr, 8, "a/b"));
        EXPECT_FALSE(split(buffer.data(), -1, "a/b"));
    }
}

TEST(StringUtilPath, AppendFileNameJoinsWithOneSeparator) {
    struct Case {
        std::string directory;
        std::string name;
        int capacity;
        std::string result;
        bool whole;
    };
    // At capacity 1024, 1020 + 1 + 2 = 1023 characters take "ab" but not "abc", and 1022 + 1
    // leaves room for none of the name.
    const std::string dir1020(1020, 'd');
    const std::string dir1022(1022, 'd');
    const std::string dir1023(1023, 'd');
    // A '/' is added only when the directory is non-empty and does not already end in one. A name
    // starting with '/' is not merged, giving "dir//x".
    const std::vector<Case> cases = {
        {"/opt/tool/", "kvlnscan.lock", 1024, "/opt/tool/kvlnscan.lock", true},
        {"/opt/tool", "kvlnscan.ini", 1024, "/opt/tool/kvlnscan.ini", true},
        {"", "kvlnscan.lock", 1024, "kvlnscan.lock", true},
        {"/", "x", 1024, "/x", true},
        {"dir/", "/x", 1024, "dir//x", true},
        {"dir", "", 1024, "dir/", true},
        // The separator still fits; of the name only two characters do.
        {dir1020, "abc", 1024, dir1020 + "/ab", false},
        {dir1020, "ab", 1024, dir1020 + "/ab", true},
        {dir1022, "abc", 1024, dir1022 + "/", false},
        // No room for a separator and the terminator: the directory alone.
        {dir1023, "abc", 1024, dir1023, false},
        {dir1023 + "d", "abc", 1024, dir1023, false},
    };
    for (const Case& c : cases) {
        Buffer buffer(c.capacity, "j");
        EXPECT_EQ(Util::appendFileName(buffer.data(), c.capacity, c.directory.c_str(), c.name.c_str()), c.whole)
            << c.directory.size() << " + " << c.name;
        EXPECT_EQ(buffer.text(), c.result) << c.directory.size() << " + " << c.name;
        EXPECT_TRUE(buffer.guardIntact());
    }
    Buffer buffer(16, "junk");
    // A null directory or name fails and leaves the buffer empty, not holding its earlier "junk".
    EXPECT_FALSE(Util::appendFileName(buffer.data(), 16, nullptr, "x"));
    EXPECT_FALSE(Util::appendFileName(buffer.data(), 16, "d", nullptr));
    EXPECT_EQ(buffer.text(), "");
}

// ---- Date and time -----------------------------------------------------------

std::string localStamp(std::time_t when) {
    // Sixteen bytes hold the fourteen digits of %Y%m%d%H%M%S and the terminator.
    char text[16] = {};
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", std::localtime(&when));
    return text;
}

TEST(DateTimeUtil, StampIsTheLocalTimeCutToCapacity) {
    // Stamps taken before and after the call bound its result. The date may match either stamp if
    // midnight passes in between.
    const std::string before = localStamp(std::time(nullptr));
    char full[16];
    char date[9];
    CKvDateTimeUtil::getSysDateTimeString(full, sizeof(full));
    // A capacity of 9 leaves room for eight characters, the date digits alone.
    CKvDateTimeUtil::getSysDateTimeString(date, sizeof(date));
    const std::string after = localStamp(std::time(nullptr));

    // Fixed-width digit strings order like the times they stand for.
    EXPECT_EQ(std::strlen(full), 14u);
    EXPECT_GE(std::string(full), before);
    EXPECT_LE(std::string(full), after);
    EXPECT_EQ(std::strlen(date), 8u);
    EXPECT_TRUE(std::string(date) == before.substr(0, 8) || std::string(date) == after.substr(0, 8)) << date;
    EXPECT_TRUE(Util::isNumber(full));
}

TEST(DateTimeUtil, BadArgumentsLeaveTheBufferAlone) {
    char buffer[4] = {'x', 'y', 'z', '\0'};
    // A zero capacity returns the buffer itself, unchanged, whereas copy and append return null
    // for it. A null buffer gives null.
    EXPECT_EQ(CKvDateTimeUtil::getSysDateTimeString(buffer, 0), buffer);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(CKvDateTimeUtil::getSysDateTimeString(nullptr, 16), nullptr);
}

}  // namespace
