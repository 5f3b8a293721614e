/*
 * Checks CKvRotationCheck on a pair of trace files. For each case, the files are set up, the check
 * is built from their two paths, and one change is then made. hasRotated must stay false when the
 * files only grow or stay as they were. It must turn true when either file shrinks, is replaced,
 * appears or vanishes.
 */
#include "corekitrot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kvtestsupport.h"

namespace {

// A pair as the monitor keeps it: "#1" the newer trace, "#2" the older.
struct Pair {
    // Declared before one and two, whose initializers call dir.file. Members are built in
    // declaration order, so the directory exists before the two paths are taken from it.
    kvtest::TempDir dir;
    std::string one = dir.file("#1");
    std::string two = dir.file("#2");
};

void append(const std::string& path) { kvtest::writeFile(path, kvtest::readFile(path) + "more"); }
// Cuts the file to its first two bytes. The size falls below the five bytes of "trace", while the
// path and the file itself stay the same.
void startOver(const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 2), 0); }
void start(const std::string& path) { kvtest::writeFile(path, ""); }
void vanish(const std::string& path) { std::remove(path.c_str()); }

// The new file is made while the old one still exists, so it cannot get the
// old one's inode back.
void replaceBySameSize(const std::string& path) {
    kvtest::writeFile(path + ".new", "trace");
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST(RotationCheck, OnlyGrowingOrStayingAsItWasIsNoRotation) {
    struct Case {
        const char* name;
        bool oneThere;
        bool twoThere;
        void (*meanwhile)(const Pair&);
        bool rotated;
    } cases[] = {
        {"nothing changes", true, true, [](const Pair&) {}, false},
        {"#1 grows", true, true, [](const Pair& p) { append(p.one); }, false},
        {"#2 grows", true, true, [](const Pair& p) { append(p.two); }, false},
        {"neither is there, nor comes", false, false, [](const Pair&) {}, false},
        {"#1 becomes #2 and a new #1 starts", true, true,
         [](const Pair& p) {
             std::rename(p.one.c_str(), p.two.c_str());
             start(p.one);
         },
         true},
        {"#1 starts over in place", true, true, [](const Pair& p) { startOver(p.one); }, true},
        {"#2 starts over in place", true, true, [](const Pair& p) { startOver(p.two); }, true},
        {"another file of the same size at #1", true, true, [](const Pair& p) { replaceBySameSize(p.one); }, true},
        {"another file of the same size at #2", true, true, [](const Pair& p) { replaceBySameSize(p.two); }, true},
        {"#1 appears", false, true, [](const Pair& p) { start(p.one); }, true},
        {"#2 appears", true, false, [](const Pair& p) { start(p.two); }, true},
        {"#1 vanishes", true, true, [](const Pair& p) { vanish(p.one); }, true},
        {"#2 vanishes", true, true, [](const Pair& p) { vanish(p.two); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Pair is built inside the loop, so each case starts from its own directory and sees
        // no files left by an earlier case.
        const Pair pair;
        if (c.oneThere) {
            kvtest::writeFile(pair.one, "trace");
        }
        if (c.twoThere) {
            kvtest::writeFile(pair.two, "trace");
        }
        // Built after the setup and before the change, so hasRotated compares the files against
        // their state right after setup.
        const CKvRotationCheck check(pair.one.c_str(), pair.two.c_str());
        c.meanwhile(pair);
        EXPECT_EQ(check.hasRotated(), c.rotated);
    }
}

}  // namespace
