/*
 * Tests CKvToolException: its text form, the names of its error types, how it stores and cuts its
 * source, detail and message, and how it is copied and assigned. Most tests compare toString with
 * textForm, which builds the expected text from six parts instead of spelling it out. typeName
 * calls the static type-name lookup with a 64-byte buffer.
 */
#include "corekiterr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Err = CKvToolException;

// The text form that toString must give for the given parts.
std::string textForm(const std::string& source, long line, int errnum, const std::string& type,
                     const std::string& detail, const std::string& message) {
    // Example: textForm("a.cpp", 1, 0, "FILE_READ", "", "") gives "error=[a.cpp(1) : errno=0 :
    // type=FILE_READ : detail= : message=]".
    return "error=[" + source + "(" + std::to_string(line) + ") : errno=" + std::to_string(errnum) + " : type=" + type +
           " : detail=" + detail + " : message=" + message + "]";
}

std::string typeName(int type) {
    char name[64];
    // _getErrTypeStr returns the buffer it filled, which is copied into the returned string.
    return Err::_getErrTypeStr(name, sizeof(name), type);
}

TEST(ToolExceptionText, LockRefusalReadsExactly) {
    // The directory part of the source path is dropped, and a null detail prints as nothing.
    Err error("/build/src/lnscanexc.cpp", 238, 0, Err::PROC_EXCLUSIVE, nullptr, "already executed.");
    EXPECT_STREQ(error.toString(),
                 "error=[lnscanexc.cpp(238) : errno=0 : type=PROC_EXCLUSIVE : detail= : "
                 "message=already executed.]");
}

TEST(ToolExceptionText, FourArgumentFormLeavesDetailAndMessageEmpty) {
    Err error("corekitfile.cpp", 7, 2, Err::FILE_OPEN);
    EXPECT_STREQ(error.getDetail(), "");
    EXPECT_STREQ(error.getMessage(), "");
    EXPECT_EQ(error.toString(), textForm("corekitfile.cpp", 7, 2, "FILE_OPEN", "", ""));
}

TEST(ToolExceptionText, NegativeLineAndErrnoPrintSigned) {
    // Line and errno are printed with their minus sign, not as unsigned values.
    Err error("x.cpp", -1, -5, Err::DEFAULT, "d", "m");
    EXPECT_EQ(error.toString(), textForm("x.cpp", -1, -5, "DEFAULT", "d", "m"));
}

// The type name is what -d shows of an error's type: each type of the list
// shows a name of its own, and a code outside the list shows none.
TEST(ToolExceptionText, EachTypeShowsANameOfItsOwnAndOtherCodesNone) {
    std::set<int> listed;
// COREKIT_ERROR_TYPES expands KV_LISTED_CODE once for each listed type, so every code in the list
// lands in listed.
#define KV_LISTED_CODE(name, code) listed.insert(Err::name);
    COREKIT_ERROR_TYPES(KV_LISTED_CODE)
#undef KV_LISTED_CODE
    std::set<std::string> names;
    // The walk runs from -1 to one past the highest listed code, so the codes just outside both
    // ends and any gaps between listed codes are checked as well.
    for (int code = -1; code <= *listed.rbegin() + 1; ++code) {
        Err error("a.cpp", 1, 0, code);
        const std::string text = error.toString();
        // The name is cut out of the text between " : type=" (8 characters) and " : detail=".
        const std::string::size_type start = text.find(" : type=") + 8;
        const std::string name = text.substr(start, text.find(" : detail=") - start);
        EXPECT_EQ(error.getType(), code);
        if (listed.count(code) != 0) {
            EXPECT_NE(name, "") << code;
            // insert().second is false when the name was already seen, which would mean two types
            // share one name.
            EXPECT_TRUE(names.insert(name).second) << code << " shows the name of another type: " << name;
        } else {
            EXPECT_EQ(name, "") << code;
        }
    }
    EXPECT_EQ(names.size(), listed.size());
    EXPECT_EQ(typeName(1000), "");
}

TEST(ToolExceptionText, TypeNameIsCutToTheBuffer) {
    // The buffer is filled with 'x' and has no terminator, so "PROC" can only match if the lookup
    // writes one. Five bytes hold four characters and the terminator, cutting PROC_INIT's name to
    // "PROC".
    char name[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(Err::_getErrTypeStr(name, sizeof(name), Err::PROC_INIT), name);
    EXPECT_STREQ(name, "PROC");
}

TEST(ToolExceptionText, ToStringRebuildsIntoTheSameBuffer) {
    Err error("a.cpp", 1, 0, Err::FILE_READ);
    // toString rebuilds its text into the exception's own buffer, so after setDetail the same
    // pointer holds the new text, and an earlier pointer sees the change.
    const char* first = error.toString();
    error.setDetail("/var/data.csv");
    const char* second = error.toString();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second, textForm("a.cpp", 1, 0, "FILE_READ", "/var/data.csv", ""));
}

TEST(ToolExceptionFields, SourceKeepsTheBaseNameCutTo255) {
    const std::string long300(300, 's');
    // Everything up to the last '/' is dropped: a path ending in '/' leaves an empty name, a
    // 300-character base name is cut to 255, and a long directory part before a short name has no
    // effect.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dir/sub/name.cpp", "name.cpp"},
        {"name.cpp", "name.cpp"},
        {"/abs/name.cpp", "name.cpp"},
        {"dir/", ""},
        {"", ""},
        {long300, long300.substr(0, 255)},
        {"/a/b/" + long300, long300.substr(0, 255)},
        {"/" + long300 + "/n.cpp", "n.cpp"},
    };
    for (const auto& [given, stored] : cases) {
        Err error(given.c_str(), 3, 0, Err::DEFAULT);
        EXPECT_EQ(error.toString(), textForm(stored, 3, 0, "DEFAULT", "", "")) << given;
    }
    // A null source prints like an empty one.
    Err unnamed(nullptr, 3, 0, Err::DEFAULT);
    EXPECT_EQ(unnamed.toString(), textForm("", 3, 0, "DEFAULT", "", ""));
}

TEST(ToolExceptionFields, DetailAndMessageAreCutAt1023) {
    const std::string long2000(2000, 'm');
    // Lengths around the limit: 5 and 1023 are kept whole, while 1024 and 2000 are cut to 1023.
    for (std::size_t length : {5u, 1023u, 1024u, 2000u}) {
        const std::string given = long2000.substr(0, length);
        const std::string stored = long2000.substr(0, std::min<std::size_t>(length, 1023));
        Err error("a.cpp", 1, 0, Err::DEFAULT, given.c_str(), given.c_str());
        EXPECT_EQ(error.getDetail(), stored) << length;
        EXPECT_EQ(error.getMessage(), stored) << length;
    }
}

TEST(ToolExceptionFields, NullOrEmptyTextErasesTheField) {
    // null and "" each clear a field that held text before.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        Err error("a.cpp", 1, 0, Err::DEFAULT, "detail", "message");
        error.setMessage(empty);
        error.setDetail(empty);
        EXPECT_STREQ(error.getMessage(), "");
        EXPECT_STREQ(error.getDetail(), "");
    }
}

TEST(ToolExceptionFields, TypeOutsideTheTableIsStoredUnchanged) {
    Err error;
    error.setType(-1);
    EXPECT_EQ(error.getType(), -1);
    EXPECT_EQ(error.toString(), textForm("", 0, 0, "", "", ""));
}

TEST(ToolExceptionCopies, RelocatingFormNamesTheNewSiteAndKeepsTheCause) {
    Err cause("/src/corekitfile.cpp", 42, 2, Err::FILE_OPEN, "/work/hist.txt", "open error. [history]");
    // The relocating form takes the file and line from its arguments and the type, errno, detail
    // and message from cause; cause itself stays as it was.
    Err relocated("/src/kvlnscan.cpp", 120, cause);
    EXPECT_EQ(relocated.getType(), Err::FILE_OPEN);
    EXPECT_EQ(relocated.getErrno(), 2);
    EXPECT_STREQ(relocated.getDetail(), "/work/hist.txt");
    EXPECT_STREQ(relocated.getMessage(), "open error. [history]");
    EXPECT_EQ(relocated.toString(),
              textForm("kvlnscan.cpp", 120, 2, "FILE_OPEN", "/work/hist.txt", "open error. [history]"));
    EXPECT_EQ(cause.toString(),
              textForm("corekitfile.cpp", 42, 2, "FILE_OPEN", "/work/hist.txt", "open error. [history]"));
}

TEST(ToolExceptionCopies, CopyAndAssignmentReproduceAllSixFields) {
    Err original("dir/src.cpp", 99, 13, Err::FILE_WRITE, "/out/file", "write error. [history]");
    const std::string expected = original.toString();

    Err copied(original);
    EXPECT_EQ(copied.toString(), expected);

    Err assigned("other.cpp", 1, 1, Err::SYS_MEMORY, "x", "y");
    // Assignment returns a reference to its left side.
    Err& result = (assigned = original);
    EXPECT_EQ(&result, &assigned);
    EXPECT_EQ(assigned.toString(), expected);

    // The copies are independent of the original afterwards.
    original.setMessage("changed");
    EXPECT_EQ(copied.toString(), expected);
    EXPECT_EQ(assigned.toString(), expected);
}

TEST(ToolExceptionCopies, SelfAssignmentChangesNothing) {
    Err error("dir/src.cpp", 5, 4, Err::FILE_LF, "detail", "message");
    const std::string before = error.toString();
    Err& alias = error;
    error = alias;
    EXPECT_EQ(error.toString(), before);
}

}  // namespace
