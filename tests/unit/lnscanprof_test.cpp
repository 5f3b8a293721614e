/*
 * Tests CKvProfileString::get, which reads the values of one key in one section of a settings file
 * and returns a ResultCode. One form collects every occurrence into a CKvStringList; the other
 * copies the first value into a char buffer of a given size. The ProfileTest fixture writes each
 * case's content to kvlnscan.ini in a temporary directory and returns its path. The list always
 * starts with a "stale" entry, and since no expected result holds it, each case also shows that
 * get empties the list first, on success and on failure alike.
 */
#include "lnscanprof.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvtestsupport.h"
#include "lnscanlist.h"

namespace {

using kvtest::TempDir;
using kvtest::writeFile;

using Code = CKvProfileString::ResultCode;

// Copies the list into a vector so the expected values compare in one assertion.
std::vector<std::string> contents(const CKvStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) {
        out.emplace_back(list.get(i));
    }
    return out;
}

// Each test gets its own dir, so the files of one test never meet another's.
class ProfileTest : public ::testing::Test {
protected:
    // Writes content as the settings file and returns its path.
    std::string settings(const std::string& content) {
        // Every call writes the same name, so each case overwrites the file the case before it
        // wrote.
        std::string path = dir.file("kvlnscan.ini");
        writeFile(path, content);
        return path;
    }

    TempDir dir;
};

// One reading case: name labels failures, content is the whole file, and values is what the list
// must hold afterwards (empty where nothing was found).
struct ReadCase {
    const char* name;
    std::string content;
    const char* section;
    Code code;
    std::vector<std::string> values;
};

TEST_F(ProfileTest, ReadsTheKeyOfTheSectionByTheFileSyntax) {
    // The key is always "columns". Two traced examples: in "bracketed value ends the section" the
    // line "columns = [1]" counts as a new section, so only "1" is gathered; in "piece of a long
    // line" the first 1022 'x' form one line and "columns = 7" the next, which yields "7".
    const ReadCase cases[] = {
        {"plain", "[standard]\ncolumns = 1,10\n", "standard", Code::FOUND, {"1,10"}},
        {"no blanks", "[standard]\ncolumns=1,10\n", "standard", Code::FOUND, {"1,10"}},
        {"blanks and tabs around", "[standard]\n \tcolumns\t = \t1,10 \t\n", "standard", Code::FOUND, {"1,10"}},
        {"no final line feed", "[standard]\ncolumns = 1", "standard", Code::FOUND, {"1"}},
        {"key is case-sensitive", "[standard]\nColumns = 1\n", "standard", Code::NO_KEY, {}},
        {"section is case-sensitive", "[Standard]\ncolumns = 1\n", "standard", Code::NO_SECTION, {}},
        {"blanks inside brackets", "[ standard ]\ncolumns = 1\n", "standard", Code::FOUND, {"1"}},
        {"text around brackets", "x[standard]y\ncolumns = 1\n", "standard", Code::FOUND, {"1"}},
        {"empty brackets are no section", "[standard]\n[]\ncolumns = 1\n", "standard", Code::FOUND, {"1"}},
        {"comment is no section", "# comment [standard]\ncolumns = 1\n", "standard", Code::NO_SECTION, {}},
        {"blank before # makes no comment", " # comment [standard]\ncolumns = 1\n", "standard", Code::FOUND, {"1"}},
        {"comment in the section", "[standard]\n#columns = 9\ncolumns = 1\n", "standard", Code::FOUND, {"1"}},
        {"blank and other lines ignored",
         "[standard]\n\nnothing here\nother = 2\ncolumns = 1\n",
         "standard",
         Code::FOUND,
         {"1"}},
        {"further = belong to the value", "[standard]\ncolumns = a=b\n", "standard", Code::FOUND, {"a=b"}},
        {"empty value", "[standard]\ncolumns =\n", "standard", Code::FOUND, {""}},
        {"every occurrence in order",
         "[standard]\ncolumns = 3\nother = x\ncolumns = 1\ncolumns = 2\n",
         "standard",
         Code::FOUND,
         {"3", "1", "2"}},
        {"only the first section of the name",
         "[standard]\ncolumns = 1\n[standard]\ncolumns = 2\n",
         "standard",
         Code::FOUND,
         {"1"}},
        {"keys outside the section ignored",
         "columns = 0\n[full]\ncolumns = 9\n[standard]\ncolumns = 1\n[next]\ncolumns = 5\n",
         "standard",
         Code::FOUND,
         {"1"}},
        {"bracketed value ends the section",
         "[standard]\ncolumns = 1\ncolumns = [1]\ncolumns = 2\n",
         "standard",
         Code::FOUND,
         {"1"}},
        {"bracketed value first", "[standard]\ncolumns = [1]\ncolumns = 2\n", "standard", Code::NO_KEY, {}},
        {"missing section", "[full]\ncolumns = 1\n", "standard", Code::NO_SECTION, {}},
        {"section without the key", "[standard]\nother = 1\n[full]\ncolumns = 2\n", "standard", Code::NO_KEY, {}},
        {"empty file", "", "standard", Code::NO_SECTION, {}},
        {"CR LF before the section", "[other]\r\n[standard]\ncolumns = 1\n", "standard", Code::BAD_LINEFEED, {}},
        {"CR LF on a comment", "# note\r\n[standard]\ncolumns = 1\n", "standard", Code::BAD_LINEFEED, {}},
        {"CR LF inside the section keeps what was read",
         "[standard]\ncolumns = 1\ncolumns = 2\r\ncolumns = 3\n",
         "standard",
         Code::BAD_LINEFEED,
         {"1"}},
        {"CR LF on the line ending the section",
         "[standard]\ncolumns = 1\n[next]\r\n",
         "standard",
         Code::BAD_LINEFEED,
         {"1"}},
        {"CR LF after the section was read", "[standard]\ncolumns = 1\n[next]\nx\r\n", "standard", Code::FOUND, {"1"}},
        // A line longer than 1022 characters comes in pieces, each a line.
        {"piece of a long line",
         "[standard]\n" + std::string(1022, 'x') + "columns = 7\n",
         "standard",
         Code::FOUND,
         {"7"}},
    };
    for (const ReadCase& c : cases) {
        // "stale" must be gone afterwards in every case, including NO_SECTION and BAD_LINEFEED.
        CKvStringList values;
        values.add("stale");
        Code code = CKvProfileString::get(settings(c.content).c_str(), c.section, "columns", &values);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(contents(values), c.values) << c.name;
    }
}

// An absent file and a directory both give NO_FILE, and the list is still emptied.
TEST_F(ProfileTest, MissingFileOrDirectoryIsNoFile) {
    const std::string paths[] = {dir.file("absent.ini"), dir.path()};
    for (const std::string& path : paths) {
        CKvStringList values;
        values.add("stale");
        EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", "columns", &values), Code::NO_FILE) << path;
        EXPECT_EQ(values.count(), 0) << path;
    }
}

// /proc/self/mem is a regular file whose reading from offset 0 fails, which
// stands for a reading failure before the section. Failures later in the
// file (results 4 and 5) cannot be provoked with real files.
TEST_F(ProfileTest, ReadingFailureBeforeTheSection) {
    // Systems without /proc skip the test instead of failing.
    if (!kvtest::exists("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    CKvStringList values;
    EXPECT_EQ(CKvProfileString::get("/proc/self/mem", "standard", "columns", &values), Code::READ_BEFORE_SECTION);
}

// Every null pointer and a negative buffer size give BAD_ARGUMENT, in both the list form and the
// buffer form.
TEST_F(ProfileTest, NullArgumentsAreBadArguments) {
    std::string path = settings("[standard]\ncolumns = 1\n");
    CKvStringList values;
    char buffer[8];
    EXPECT_EQ(CKvProfileString::get(nullptr, "standard", "columns", &values), Code::BAD_ARGUMENT);
    EXPECT_EQ(CKvProfileString::get(path.c_str(), nullptr, "columns", &values), Code::BAD_ARGUMENT);
    EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", nullptr, &values), Code::BAD_ARGUMENT);
    EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", "columns", static_cast<CKvStringList*>(nullptr)),
              Code::BAD_ARGUMENT);
    EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", "columns", static_cast<char*>(nullptr), 8),
              Code::BAD_ARGUMENT);
    EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", "columns", buffer, -1), Code::BAD_ARGUMENT);
    EXPECT_EQ(CKvProfileString::get(nullptr, "standard", "columns", buffer, sizeof(buffer)), Code::BAD_ARGUMENT);
}

// Size 4 leaves room for three characters, "1,1", plus the terminating NUL at index 3; only the
// first occurrence is copied, so "2" never shows up.
TEST_F(ProfileTest, BufferFormGivesTheFirstValueCutToTheBuffer) {
    std::string path = settings("[standard]\ncolumns = 1,10\ncolumns = 2\n");
    char buffer[8];
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", "columns", buffer, 4), Code::FOUND);
    EXPECT_STREQ(buffer, "1,1");
    EXPECT_EQ(buffer[4], 'z');  // nothing written past the given size

    // The buffer is refilled with 'z' so the check can see that NO_KEY zeroes all 8 bytes it was
    // given.
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(CKvProfileString::get(path.c_str(), "standard", "rows", buffer, sizeof(buffer)), Code::NO_KEY);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), '\0'));
}

}  // namespace
