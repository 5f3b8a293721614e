/*
 * Tests CKvFileAccess against a scratch directory that every user may enter, so that
 * runUnprivileged can run checks as nobody. The tests cover how initialize probes existence and
 * type, line and block reads and writes, and which exception type, errno and detail each failure
 * carries. They also cover whether the stream outlives each failure, copy across chunk sizes, and
 * deletePath against an expected type. The tests read the fields _exists and _type directly.
 * Throughout, a seek that raises FILE_INIT is the sign that the stream is gone.
 */
#include "corekitfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "kvtestsupport.h"

namespace {

using Err = CKvToolException;
using kvtest::exists;
using kvtest::readFile;
using kvtest::writeFile;

// Bytes that differ from their neighbours and from zero, so a chunk that is
// lost, repeated or left cleared shows in the copy.
std::string pattern(size_t size) {
    // Example: pattern(3) is the bytes 1, 2 and 3; byte 251 wraps back to 1, and no byte is ever
    // 0.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(1 + i % 251);
    }
    return bytes;
}

class FileAccessTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }

    // A file access named on a fresh file with the given content.
    void initializeOn(CKvFileAccess& file, const std::string& name, const std::string& content) {
        writeFile(path(name), content);
        file.initialize(path(name).c_str());
    }

    // Reach::Everyone lets nobody enter the directory's parents when a check is run unprivileged
    // as root.
    kvtest::TempDir dir_{kvtest::Reach::Everyone};
};

// ---- Naming and probing -------------------------------------------------------

TEST_F(FileAccessTest, InitializeProbesExistenceAndType) {
    writeFile(path("file"), "x");
    writeFile(path("empty"), "");
    kvtest::makeDir(path("dir"));
    // The link to an existing file is expected to probe as a file, and the dangling link as
    // missing.
    ASSERT_EQ(symlink(path("file").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(symlink(path("gone").c_str(), path("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        bool exists;
        FileType type;
    };
    // A path under a parent that does not exist reads as missing, not as an error.
    const std::vector<Case> cases = {
        {"missing", false, TYPE_NONE},     {"file", true, TYPE_FILE}, {"empty", true, TYPE_FILE},
        {"dir", true, TYPE_DIRECTORY},     {"link", true, TYPE_FILE}, {"dangling", false, TYPE_NONE},
        {"no/such/dir", false, TYPE_NONE},
    };
    for (const Case& c : cases) {
        CKvFileAccess file;
        file.initialize(path(c.name).c_str());
        EXPECT_EQ(file._exists, c.exists) << c.name;
        EXPECT_EQ(file._type, c.type) << c.name;
        EXPECT_EQ(file.getPath(), path(c.name));
    }
    // A FIFO without a writer must not hold the probe up; should it block,
    // the alarm ends the program so that the run fails instead of hanging.
    alarm(10);
    CKvFileAccess fifo;
    fifo.initialize(path("fifo").c_str());
    alarm(0);
    EXPECT_EQ(fifo._type, TYPE_OTHER);
}

TEST_F(FileAccessTest, UnreadableFileExistsAsTypeButNotForReading) {
    writeFile(path("secret"), "x");
    // Mode 0200 lets only the owner write. Run as nobody or as the test's own user, the file then
    // cannot be read. The probe is expected to report it as not existing while still typing it as
    // a file.
    ASSERT_EQ(chmod(path("secret").c_str(), 0200), 0);
    kvtest::runUnprivileged(dir_, [&] {
        CKvFileAccess file;
        file.initialize(path("secret").c_str());
        EXPECT_FALSE(file._exists);
        EXPECT_EQ(file._type, TYPE_FILE);
    });
}

TEST_F(FileAccessTest, InitializeRefusesPathsItCannotHold) {
    CKvFileAccess file;
    // A null path and an empty path are both refused as PROC_ARGUMENT with errno 0.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        Err e = kvtest::raised<Err>([&] { file.initialize(empty); });
        EXPECT_EQ(e.getType(), Err::PROC_ARGUMENT);
        EXPECT_EQ(e.getErrno(), 0);
    }
    // The directory, a '/' and 1024 characters make a path longer than the 1023 characters that
    // the shorter case below shows still fit.
    const std::string tooLong = dir_.path() + "/" + std::string(1024, 'p');
    Err e = kvtest::raised<Err>([&] { file.initialize(tooLong.c_str()); });
    EXPECT_EQ(e.getType(), Err::FILE_PATH);

    // 1023 characters still fit; the path simply does not exist.
    const std::string longest = "/" + std::string(1022, 'p');
    file.initialize(longest.c_str());
    EXPECT_EQ(file.getPath(), longest);
    EXPECT_FALSE(file._exists);
}

// ---- Lines --------------------------------------------------------------------

TEST_F(FileAccessTest, ReadlnHandsOutLongLinesInPieces) {
    CKvFileAccess file;
    initializeOn(file, "long.txt", std::string(1500, 'a') + "\ntail");
    file.open("r");
    // With 1023 bytes, readln gives at most 1022 characters and a terminator. The 1500-character
    // line comes as 1022 characters, then the other 478 with the line feed, then "tail" without
    // one, and at the end readln returns false.
    char buffer[1023];
    ASSERT_TRUE(file.readln(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), std::string(1022, 'a'));
    ASSERT_TRUE(file.readln(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), std::string(478, 'a') + "\n");
    ASSERT_TRUE(file.readln(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), "tail");
    EXPECT_FALSE(file.readln(buffer, sizeof(buffer)));
}

TEST_F(FileAccessTest, WritelnAddsNoLineFeed) {
    CKvFileAccess file;
    initializeOn(file, "out.txt", "old content");
    // "w" cuts away the old content, and "a" below appends to what is there.
    file.open("w");
    file.writeln("abc");
    file.close(true);
    EXPECT_EQ(readFile(path("out.txt")), "abc");
    file.open("a");
    file.writeln("def\n");
    file.close(true);
    EXPECT_EQ(readFile(path("out.txt")), "abcdef\n");
}

TEST_F(FileAccessTest, ReadCountsWholeItemsAndEndOfFileIsNoFailure) {
    CKvFileAccess file;
    initializeOn(file, "ten", "0123456789");
    file.open("r");
    char buffer[16] = {};
    // Three 4-byte items are asked for, but 10 bytes hold only two whole ones, so the count is 2.
    // The next read returns 0 at end of file and raises nothing.
    EXPECT_EQ(file.read(buffer, 4, 3), 2u);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    EXPECT_EQ(file.read(buffer, 1, 4), 0u);
    // Origin 2 counts from the end: three bytes back from the end the read gives "789".
    file.seek(-3, 2);
    EXPECT_EQ(file.read(buffer, 1, 4), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
}

// ---- Failures -------------------------------------------------------------------

using FileAction = std::function<void(CKvFileAccess&)>;

struct ActionCase {
    const char* name;
    FileAction action;
};

std::vector<ActionCase> streamActions() {
    // The buffer is static so that the lambdas, which capture nothing, can use it after
    // streamActions returns.
    static char buffer[64];
    return {
        {"readln", [](CKvFileAccess& f) { f.readln(buffer, sizeof(buffer)); }},
        {"writeln", [](CKvFileAccess& f) { f.writeln("x"); }},
        {"read", [](CKvFileAccess& f) { f.read(buffer, 1, 1); }},
        {"write", [](CKvFileAccess& f) { f.write(buffer, 1, 1); }},
        {"seek", [](CKvFileAccess& f) { f.seek(0, 0); }},
    };
}

TEST_F(FileAccessTest, StreamOperationsWithoutAnOpenStreamRaiseFileInit) {
    CKvFileAccess file;
    initializeOn(file, "data", "content\n");
    // Each operation on a file that was named but never opened raises FILE_INIT with errno 0 and
    // the path as detail.
    for (const ActionCase& c : streamActions()) {
        Err e = kvtest::raised<Err>([&] { c.action(file); });
        EXPECT_EQ(e.getType(), Err::FILE_INIT) << c.name;
        EXPECT_EQ(e.getErrno(), 0) << c.name;
        EXPECT_EQ(e.getDetail(), path("data")) << c.name;
    }
    // Closing drops the stream just as never opening does.
    file.open("r");
    file.close(true);
    EXPECT_EQ(kvtest::raised<Err>([&] { file.seek(0, 0); }).getType(), Err::FILE_INIT);
}

TEST_F(FileAccessTest, BadArgumentsRaiseProcArgumentBeforeTouchingTheStream) {
    // Static for the same reason as in streamActions; the copy lambda captures this to reach
    // path().
    static char buffer[8];
    const std::vector<ActionCase> cases = {
        {"readln null", [](CKvFileAccess& f) { f.readln(nullptr, 8); }},
        {"writeln null", [](CKvFileAccess& f) { f.writeln(nullptr); }},
        {"read null", [](CKvFileAccess& f) { f.read(nullptr, 1, 1); }},
        {"read size", [](CKvFileAccess& f) { f.read(buffer, -1, 1); }},
        {"read count", [](CKvFileAccess& f) { f.read(buffer, 1, -1); }},
        {"write null", [](CKvFileAccess& f) { f.write(nullptr, 1, 1); }},
        {"write count", [](CKvFileAccess& f) { f.write(buffer, 1, -1); }},
        {"seek origin 3", [](CKvFileAccess& f) { f.seek(0, 3); }},
        {"seek origin -1", [](CKvFileAccess& f) { f.seek(0, -1); }},
        {"open null", [](CKvFileAccess& f) { f.open(nullptr); }},
        {"copy chunk 0", [this](CKvFileAccess& f) { f.copy(path("copy").c_str(), 0); }},
    };
    CKvFileAccess file;
    initializeOn(file, "data", "content\n");
    // With "r+" the stream could both read and write, so only the argument checks can stop these
    // calls. The copy destination is still missing afterwards, which shows copy refused before
    // creating anything.
    file.open("r+");
    for (const ActionCase& c : cases) {
        EXPECT_EQ(kvtest::raised<Err>([&] { c.action(file); }).getType(), Err::PROC_ARGUMENT) << c.name;
    }
    EXPECT_FALSE(exists(path("copy")));
}

TEST_F(FileAccessTest, SystemFailuresCarryErrnoAndPathAndKeepTheStream) {
    kvtest::makeDir(path("dir"));
    writeFile(path("data"), "content\n");
    char buffer[8];
    struct Case {
        const char* name;
        std::string target;
        const char* mode;
        FileAction action;
        int type;
        int errnum;
    };
    // The operations are each handed to the stdio layer. A directory opened for reading fails at
    // the read with EISDIR, a write on an "r" stream fails with EBADF, and a seek before the start
    // fails with EINVAL.
    const std::vector<Case> cases = {
        {"readln on a directory", path("dir"), "r", [&](CKvFileAccess& f) { f.readln(buffer, sizeof(buffer)); },
         Err::FILE_READ, EISDIR},
        {"read on a directory", path("dir"), "r", [&](CKvFileAccess& f) { f.read(buffer, 1, 8); }, Err::FILE_READ,
         EISDIR},
        {"write to a read stream", path("data"), "r", [&](CKvFileAccess& f) { f.write(buffer, 1, 8); }, Err::FILE_WRITE,
         EBADF},
        {"writeln to a read stream", path("data"), "r", [](CKvFileAccess& f) { f.writeln("x"); }, Err::FILE_WRITE,
         EBADF},
        {"seek before the start", path("data"), "r", [](CKvFileAccess& f) { f.seek(-1, 0); }, Err::FILE_SEEK, EINVAL},
    };
    for (const Case& c : cases) {
        CKvFileAccess file;
        file.initialize(c.target.c_str());
        file.open(c.mode);
        Err e = kvtest::raised<Err>([&] { c.action(file); });
        EXPECT_EQ(e.getType(), c.type) << c.name;
        EXPECT_EQ(e.getErrno(), c.errnum) << c.name;
        EXPECT_EQ(e.getDetail(), c.target) << c.name;
        EXPECT_STREQ(e.getMessage(), "") << c.name;
        // A seek that succeeds shows that the stream stayed open after the failure.
        EXPECT_NO_THROW(file.seek(0, 0)) << c.name << ": the stream must stay open";
    }
}

TEST_F(FileAccessTest, FailedOpenDropsTheStream) {
    CKvFileAccess file;
    initializeOn(file, "data", "content\n");
    file.open("r");
    // Once the file is unlinked, the second open fails with ENOENT, and afterwards the old stream
    // is gone too.
    ASSERT_EQ(unlink(path("data").c_str()), 0);
    Err e = kvtest::raised<Err>([&] { file.open("r"); });
    EXPECT_EQ(e.getType(), Err::FILE_OPEN);
    EXPECT_EQ(e.getErrno(), ENOENT);
    EXPECT_EQ(e.getDetail(), path("data"));
    EXPECT_EQ(kvtest::raised<Err>([&] { file.seek(0, 0); }).getType(), Err::FILE_INIT);

    CKvFileAccess unnamed;
    // A file access that was never named fails with FILE_PATH, not FILE_INIT.
    Err noPath = kvtest::raised<Err>([&] { unnamed.open("r"); });
    EXPECT_EQ(noPath.getType(), Err::FILE_PATH);
    EXPECT_EQ(noPath.getErrno(), 0);
}

TEST_F(FileAccessTest, FailedCloseRaisesOnlyWhenAskedAndDropsTheStream) {
    if (!exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // /dev/full takes the line into the stream's buffer, and the write fails only at the close,
    // with ENOSPC. close(false) swallows that error. Either way, a second close finds nothing to
    // close and the stream is gone.
    for (bool raise : {true, false}) {
        CKvFileAccess file;
        file.initialize("/dev/full");
        file.open("w");
        file.writeln("buffered until the close");
        if (raise) {
            Err e = kvtest::raised<Err>([&] { file.close(true); });
            EXPECT_EQ(e.getType(), Err::FILE_CLOSE);
            EXPECT_EQ(e.getErrno(), ENOSPC);
            EXPECT_STREQ(e.getDetail(), "/dev/full");
        } else {
            EXPECT_NO_THROW(file.close(false));
        }
        EXPECT_NO_THROW(file.close(true)) << "nothing left to close";
        EXPECT_EQ(kvtest::raised<Err>([&] { file.seek(0, 0); }).getType(), Err::FILE_INIT);
    }
}

// ---- Copy ------------------------------------------------------------------

TEST_F(FileAccessTest, CopyReproducesTheBytesAcrossChunkBoundaries) {
    // 0 marks the cases that use the one-argument form; an explicit chunk of 0 is refused, as an
    // earlier test shows.
    const long kDefault = 0;  // the one-argument form
    const long mib = CKvFileAccess::COPY_CHUNK_SIZE;
    // 10485760 is 10 × 1024 × 1024, so the cases below sit at the default chunk's edges.
    ASSERT_EQ(mib, 10485760);
    struct Case {
        size_t size;
        long chunk;
    };
    // The cases are: an empty file, exactly one default chunk, one byte past it, that size in
    // 4096-byte chunks, 10 bytes by 4 leaving a 2-byte tail, 8 by 4 with two whole chunks, 3 bytes
    // smaller than the chunk, and 1 by 1.
    const std::vector<Case> cases = {
        {0, kDefault},
        {static_cast<size_t>(mib), kDefault},
        {static_cast<size_t>(mib) + 1, kDefault},
        {static_cast<size_t>(mib) + 1, 4096},
        {10, 4},
        {8, 4},
        {3, 4},
        {1, 1},
    };
    for (const Case& c : cases) {
        const std::string content = pattern(c.size);
        // A longer destination must be cut back to the copy.
        writeFile(path("dest"), pattern(c.size + 100));
        CKvFileAccess source;
        initializeOn(source, "source", content);
        if (c.chunk == kDefault) {
            source.copy(path("dest").c_str());
        } else {
            source.copy(path("dest").c_str(), c.chunk);
        }
        const std::string copied = readFile(path("dest"));
        EXPECT_EQ(copied.size(), c.size) << c.size << " by " << c.chunk;
        EXPECT_TRUE(copied == content) << c.size << " by " << c.chunk;
        // copy closes the source when it is done.
        EXPECT_EQ(kvtest::raised<Err>([&] { source.seek(0, 0); }).getType(), Err::FILE_INIT)
            << "the source is closed after the copy";
    }
}

TEST_F(FileAccessTest, CopyFailuresNameTheFileConcerned) {
    kvtest::makeDir(path("dir"));
    writeFile(path("source"), "data");
    struct Case {
        const char* name;
        std::string source;
        std::string destination;
        int type;
        int errnum;
        std::string detail;
    };
    // The exception names the file at fault. A missing source is FILE_OPEN on the source, a
    // missing directory is FILE_OPEN on the destination, and a directory as source opens and then
    // fails at the read with EISDIR.
    const std::vector<Case> cases = {
        {"missing source", path("missing"), path("dest"), Err::FILE_OPEN, ENOENT, path("missing")},
        {"destination in a missing directory", path("source"), path("no/dest"), Err::FILE_OPEN, ENOENT,
         path("no/dest")},
        {"source is a directory", path("dir"), path("dest"), Err::FILE_READ, EISDIR, path("dir")},
    };
    for (const Case& c : cases) {
        CKvFileAccess file;
        file.initialize(c.source.c_str());
        Err e = kvtest::raised<Err>([&] { file.copy(c.destination.c_str()); });
        EXPECT_EQ(e.getType(), c.type) << c.name;
        EXPECT_EQ(e.getErrno(), c.errnum) << c.name;
        EXPECT_EQ(e.getDetail(), c.detail) << c.name;
        EXPECT_EQ(kvtest::raised<Err>([&] { file.seek(0, 0); }).getType(), Err::FILE_INIT) << c.name;
    }
    CKvFileAccess file;
    file.initialize(path("source").c_str());
    // A null destination is refused with FILE_PATH.
    EXPECT_EQ(kvtest::raised<Err>([&] { file.copy(nullptr); }).getType(), Err::FILE_PATH);
}

// Whether the full device refuses the data at a write or only at the final
// close depends on the stream's buffering; either way the copy fails with the
// device's error and closes both files.
TEST_F(FileAccessTest, CopyOntoAFullDeviceFails) {
    if (!exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    CKvFileAccess file;
    // The source is 1 MiB.
    initializeOn(file, "source", pattern(std::size_t{1024} * 1024));
    Err e = kvtest::raised<Err>([&] { file.copy("/dev/full"); });
    EXPECT_TRUE(e.getType() == Err::FILE_WRITE || e.getType() == Err::FILE_CLOSE) << e.toString();
    EXPECT_EQ(e.getErrno(), ENOSPC);
    EXPECT_STREQ(e.getDetail(), "/dev/full");
    EXPECT_EQ(kvtest::raised<Err>([&] { file.seek(0, 0); }).getType(), Err::FILE_INIT);
}

// ---- Delete ----------------------------------------------------------------

TEST_F(FileAccessTest, DeletePathRemovesOnlyWhatMatchesTheExpectedType) {
    enum Kind { FILE_KIND, EMPTY_DIR, FULL_DIR, MISSING };
    struct Case {
        const char* name;
        Kind kind;
        FileType expected;
        int type;  // DEFAULT: no exception
        bool remains;
    };
    // The expected type must match what is there, or FILE_REMOVE is raised and nothing is removed.
    // TYPE_OTHER removes nothing and raises nothing. TYPE_NONE removes whatever the probe found,
    // and a missing path raises nothing.
    const std::vector<Case> cases = {
        {"file as file", FILE_KIND, TYPE_FILE, Err::DEFAULT, false},
        {"empty directory as directory", EMPTY_DIR, TYPE_DIRECTORY, Err::DEFAULT, false},
        {"directory as file", EMPTY_DIR, TYPE_FILE, Err::FILE_REMOVE, true},
        {"file as directory", FILE_KIND, TYPE_DIRECTORY, Err::FILE_REMOVE, true},
        {"full directory", FULL_DIR, TYPE_DIRECTORY, Err::FILE_REMOVE, true},
        {"file as other", FILE_KIND, TYPE_OTHER, Err::DEFAULT, true},
        {"directory as other", EMPTY_DIR, TYPE_OTHER, Err::DEFAULT, true},
        {"file as probed", FILE_KIND, TYPE_NONE, Err::DEFAULT, false},
        {"directory as probed", EMPTY_DIR, TYPE_NONE, Err::DEFAULT, false},
        {"missing as probed", MISSING, TYPE_NONE, Err::DEFAULT, false},
    };
    for (const Case& c : cases) {
        const std::string target = path("target");
        // Whatever an earlier case left at target is cleared first.
        kvtest::removeTree(target);
        if (c.kind == FILE_KIND) {
            writeFile(target, "x");
        } else if (c.kind != MISSING) {
            kvtest::makeDir(target);
            if (c.kind == FULL_DIR) {
                writeFile(target + "/inner", "x");
            }
        }
        CKvFileAccess file;
        file.initialize(target.c_str());
        if (c.type == Err::DEFAULT) {
            EXPECT_NO_THROW(file.deletePath(c.expected)) << c.name;
        } else {
            Err e = kvtest::raised<Err>([&] { file.deletePath(c.expected); });
            EXPECT_EQ(e.getType(), c.type) << c.name;
            EXPECT_EQ(e.getDetail(), target) << c.name;
            if (c.kind == FULL_DIR) {
                // Removing a directory that is not empty may fail with either ENOTEMPTY or EEXIST,
                // so both are accepted.
                EXPECT_TRUE(e.getErrno() == ENOTEMPTY || e.getErrno() == EEXIST) << e.getErrno();
            }
        }
        EXPECT_EQ(exists(target), c.remains) << c.name;
    }
}

TEST_F(FileAccessTest, DeletePathReportsAFileThatIsAlreadyGone) {
    CKvFileAccess file;
    initializeOn(file, "gone", "x");
    // The probe saw a file, but the removal then finds nothing and fails with ENOENT.
    ASSERT_EQ(unlink(path("gone").c_str()), 0);
    Err e = kvtest::raised<Err>([&] { file.deletePath(TYPE_FILE); });
    EXPECT_EQ(e.getType(), Err::FILE_REMOVE);
    EXPECT_EQ(e.getErrno(), ENOENT);
    EXPECT_EQ(e.getDetail(), path("gone"));

    CKvFileAccess unnamed;
    EXPECT_EQ(kvtest::raised<Err>([&] { unnamed.deletePath(TYPE_FILE); }).getType(), Err::FILE_PATH);
}

TEST_F(FileAccessTest, DeletingAnOpenFileClosesItFirst) {
    CKvFileAccess file;
    initializeOn(file, "open", "x");
    file.open("r");
    // deletePath closes the open stream before it removes the file.
    file.deletePath(TYPE_FILE);
    EXPECT_FALSE(exists(path("open")));
    EXPECT_EQ(kvtest::raised<Err>([&] { file.seek(0, 0); }).getType(), Err::FILE_INIT);
}

}  // namespace
