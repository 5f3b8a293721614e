/*
 * Tests the read and write blocks against real files opened through CKvFileAccess in a scratch
 * directory. The read tests fill a CKvReadBlock from a file and take bytes off its front with
 * takeTo. They check that a refill keeps the untaken bytes, that the whole file comes back and
 * that failures carry the file layer's exception types. The write tests copy lines into room() and
 * commit and flush them. They check the order of the lines, that a block that failed is not
 * written again, and that initialize keeps the buffer when the size is unchanged.
 */
#include "corekitblk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "corekitfile.h"
#include "kvtestsupport.h"

namespace {

using Err = CKvToolException;

// Letter for byte i is 'a' + (i*7 + i/251) % 26; for example bytes 0, 1 and 2 are 'a', 'h' and
// 'o'. The i/251 term moves the sequence on by one letter after every 251 bytes, so equal 26-byte
// stretches do not recur at a fixed stride.
std::string pattern(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return text;
}

class BlockTest : public ::testing::Test {
protected:
    // The content is written before initialize, so the file exists when the file access is named
    // on it.
    void openOn(CKvFileAccess& file, const std::string& name, const std::string& content, const char* mode) {
        kvtest::writeFile(dir.file(name), content);
        file.initialize(dir.file(name).c_str());
        file.open(mode);
    }

    kvtest::TempDir dir;
};

// Reading a file through the block while taking every step bytes gives the
// file back, whatever the block's size and the step, and the end of the
// file reads as a fill of 0.
TEST_F(BlockTest, ReadingGivesTheFileBackWhateverIsTakenAtATime) {
    // The sizes sit around the stream buffer's size. The last case has a block smaller than that
    // buffer and a step larger than any block, so take is always clamped to block.size().
    const std::size_t stream = CKvFileAccess::STREAM_BUFFER_SIZE;
    struct Case {
        std::size_t fileSize;
        std::size_t capacity;
        std::size_t step;
    } cases[] = {
        {0, 64, 1},
        {10, 64, 3},
        {1000, 64, 7},
        {1000, 64, 64},
        {3 * stream + 5, 2 * stream + 100, 999},
        {3 * stream + 5, stream - 1, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileSize) + " bytes, block " + std::to_string(c.capacity) + ", step " +
                     std::to_string(c.step));
        const std::string content = pattern(c.fileSize);
        CKvFileAccess file;
        openOn(file, "in", content, "r");
        CKvReadBlock block;
        block.initialize(c.capacity);
        std::string read;
        // The block is refilled only once it is empty, and the loop ends when fill reads nothing.
        // With the empty file of the first case the body never runs, and read stays "".
        while (block.size() > 0 || block.fill(file) > 0) {
            ASSERT_LE(block.size(), c.capacity);
            const std::size_t take = std::min(c.step, block.size());
            read.append(block.begin(), take);
            block.takeTo(block.begin() + take);
        }
        // The strings are compared with == so that a failure prints only the size instead of both
        // strings.
        EXPECT_TRUE(read == content) << read.size();
        // Past the end, fill keeps returning 0.
        EXPECT_EQ(block.fill(file), 0u);
    }
}

// The bytes not taken stay at the front, and a full block reads nothing.
TEST_F(BlockTest, FillKeepsWhatWasNotTaken) {
    CKvFileAccess file;
    openOn(file, "in", "abcdefghij", "r");
    CKvReadBlock block;
    block.initialize(4);
    // Trace with capacity 4: fill reads "abcd", taking 3 leaves "d" at the front, the next fill
    // adds 3 to give "defg", and a full block reads 0. After clear, the last 3 bytes "hij" arrive.
    EXPECT_EQ(block.fill(file), 4u);
    block.takeTo(block.begin() + 3);
    EXPECT_EQ(block.fill(file), 3u);
    EXPECT_EQ(std::string(block.begin(), block.end()), "defg");
    EXPECT_EQ(block.fill(file), 0u) << "the block is full";
    block.clear();
    EXPECT_EQ(block.fill(file), 3u);
    EXPECT_EQ(std::string(block.begin(), block.end()), "hij");
}

TEST_F(BlockTest, ReadFailuresAreTheFileLayers) {
    CKvReadBlock block;
    block.initialize(64);
    CKvFileAccess unopened;
    // A file access that was never opened fails as FILE_INIT. The directory opens with "r" and
    // only fails at the read, as FILE_READ with errno EISDIR.
    EXPECT_EQ(kvtest::raised<Err>([&] { block.fill(unopened); }).getType(), Err::FILE_INIT);
    CKvFileAccess directory;
    directory.initialize(dir.path().c_str());
    directory.open("r");
    Err e = kvtest::raised<Err>([&] { block.fill(directory); });
    EXPECT_EQ(e.getType(), Err::FILE_READ);
    EXPECT_EQ(e.getErrno(), EISDIR);
}

// Lines of every length written through blocks of two sizes arrive whole and
// in order, those past a full block kept for the next one.
TEST_F(BlockTest, WritingGivesEveryLineInOrder) {
    const std::size_t stream = CKvFileAccess::STREAM_BUFFER_SIZE;
    for (std::size_t blockSize : {stream, 2 * stream}) {
        SCOPED_TRACE(blockSize);
        CKvFileAccess file;
        openOn(file, "out", "", "w");
        CKvWriteBlock block;
        // The lines are at most 1023 bytes long (i % 1024), within the 1024 given as the second
        // argument.
        block.initialize(blockSize, 1024);
        std::string expected;
        // Lines are committed until more than three blocks and 77 bytes have been written, so full
        // blocks are written mid-stream and a partial one is left for flush.
        for (std::size_t i = 0; expected.size() < 3 * blockSize + 77; ++i) {
            const std::string line = pattern(i % 1024);
            line.copy(block.room(), line.size());
            block.commit(line.size(), file);
            expected += line;
        }
        block.flush(file);
        block.flush(file);  // nothing left: writes nothing more
        // close(true) raises if the close fails, so unflushed data that cannot be written shows up
        // as a failure.
        file.close(true);
        EXPECT_TRUE(kvtest::readFile(dir.file("out")) == expected);
    }
}

// A block that could not be written is not written again by a later flush.
TEST_F(BlockTest, WriteFailuresAreTheFileLayersAndNotRepeated) {
    // /dev/full refuses every write with ENOSPC.
    if (!kvtest::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::size_t blockSize = CKvFileAccess::STREAM_BUFFER_SIZE;
    CKvFileAccess full;
    full.initialize("/dev/full");
    full.open("w");
    CKvWriteBlock block;
    block.initialize(blockSize, 1024);
    const std::string line = pattern(1000);
    Err e;
    try {
        // 1000-byte lines are committed until more than one block's worth has gone in, so a full
        // block must be written, and that write fails.
        for (std::size_t written = 0; written <= blockSize; written += line.size()) {
            line.copy(block.room(), line.size());
            block.commit(line.size(), full);
        }
        ADD_FAILURE() << "a full block was not written";
    } catch (Err& caught) {
        e = caught;
    }
    EXPECT_EQ(e.getType(), Err::FILE_WRITE);
    EXPECT_EQ(e.getErrno(), ENOSPC);
    // After the failed write, flush must not try the same bytes again, so it raises nothing.
    EXPECT_NO_THROW(block.flush(full));
    // close(false) keeps a failing close from raising.
    full.close(false);
}

TEST_F(BlockTest, AllocationIsOnceForTheSameSize) {
    CKvReadBlock block;
    block.initialize(100);
    char* data = block.begin();
    // A second initialize with the same size must keep the same buffer and leave the block empty.
    block.initialize(100);
    EXPECT_EQ(block.begin(), data);
    EXPECT_EQ(block.capacity(), 100u);
    EXPECT_EQ(block.size(), 0u);
}

}  // namespace
