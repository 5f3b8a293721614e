/*
 * Checks CKvStringList, a list of strings it copies in, filled by add (plain text, text with a
 * length, or a number) and by addSplit, read through count and get, and emptied by clear. Each
 * test builds its own list, and the contents helper copies a whole list into a vector so one
 * assertion compares it. The tests pin down the edge cases callers rely on: empty pieces between
 * separators, refusal of null text or a negative length, null from get outside the list, and a
 * list that fills again after clear.
 */
#include "lnscanlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every string of the list, so a whole list compares in one assertion.
std::vector<std::string> contents(const CKvStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) {
        out.emplace_back(list.get(i));
    }
    return out;
}

// A text and the exact pieces expected from splitting it at commas; an empty text still gives one
// empty piece.
struct SplitCase {
    const char* text;
    std::vector<std::string> pieces;
};

// Empty pieces must be kept: the column numbers of a CSV line depend on it.
TEST(StringListTest, SplitKeepsEveryPieceBetweenSeparators) {
    const SplitCase cases[] = {
        {"a,,b", {"a", "", "b"}}, {",", {"", ""}}, {"a,", {"a", ""}}, {",a", {"", "a"}}, {"abc", {"abc"}}, {"", {""}},
    };
    // Each case gets a new list, because addSplit appends and earlier pieces would otherwise stay
    // in front.
    for (const SplitCase& c : cases) {
        CKvStringList list;
        list.addSplit(c.text, ',');
        EXPECT_EQ(contents(list), c.pieces) << "text \"" << c.text << "\"";
    }
}

TEST(StringListTest, SplitAppendsBehindWhatTheListHolds) {
    CKvStringList list;
    list.add("x");
    list.addSplit("1,10", ',');
    EXPECT_EQ(contents(list), (std::vector<std::string>{"x", "1", "10"}));
}

// Neither call may add anything; a NUL separator is refused even though the text holds commas.
TEST(StringListTest, SplitOfNullTextOrNulSeparatorAddsNothing) {
    CKvStringList list;
    list.addSplit(nullptr, ',');
    list.addSplit("a,b", '\0');
    EXPECT_EQ(list.count(), 0);
}

TEST(StringListTest, AddsNumbersAsTheirDecimalText) {
    CKvStringList list;
    EXPECT_TRUE(list.add(-5));
    EXPECT_TRUE(list.add(0));
    EXPECT_TRUE(list.add(1024));
    EXPECT_EQ(contents(list), (std::vector<std::string>{"-5", "0", "1024"}));
}

// Length 3 takes "abc" out of "abcdef"; length 0 is accepted and adds an empty string.
TEST(StringListTest, AddWithLengthCopiesOnlyThatManyBytes) {
    CKvStringList list;
    EXPECT_TRUE(list.add("abcdef", 3));
    EXPECT_TRUE(list.add("abc", 0));
    EXPECT_EQ(contents(list), (std::vector<std::string>{"abc", ""}));
}

// Each refusal returns false and adds nothing, so the list stays empty and get(0) gives null.
TEST(StringListTest, RefusesNullTextAndNegativeLength) {
    CKvStringList list;
    EXPECT_FALSE(list.add(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(list.add(nullptr, 1));
    EXPECT_FALSE(list.add("abc", -1));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.get(0), nullptr);
}

// Valid indexes run from 0 to count() - 1, so in a list of two, -1 and 2 both fall outside.
TEST(StringListTest, GetOutsideTheListIsNull) {
    CKvStringList list;
    list.add("a");
    list.add("b");
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.get(2), nullptr);
    EXPECT_STREQ(list.get(1), "b");
}

// The list holds copies: the caller's buffer may change afterwards.
TEST(StringListTest, HoldsItsOwnCopies) {
    CKvStringList list;
    char text[] = "abc";
    list.add(text);
    text[0] = 'x';
    EXPECT_STREQ(list.get(0), "abc");
}

// After clear the list starts again at index 0 ("d" first), and a second clear in a row still
// leaves it empty.
TEST(StringListTest, ClearEmptiesAndTheListFillsAgain) {
    CKvStringList list;
    list.addSplit("a,b,c", ',');
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.get(0), nullptr);

    list.add("d");
    list.addSplit("e,f", ',');
    EXPECT_EQ(contents(list), (std::vector<std::string>{"d", "e", "f"}));
    list.clear();
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
