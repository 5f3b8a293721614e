/*
 * Tests CKvTextSearch, which returns the first place in a byte range where any of its keywords
 * occurs whole, or the range's end. A table of cases covers matches at the very start and end,
 * keywords cut by the end, empty and high-byte keywords, and overlapping partial matches. A seeded
 * random test compares every small range with a slow reference search. A last test checks the
 * keyword limit. addAll clears the search before adding, so one search object is reused across
 * cases.
 */
#include "corekitsrch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Keywords = std::vector<std::string>;

// What the search must find: the first place from begin on where a keyword
// occurs whole before end, found the slow way.
std::size_t firstPlace(const std::string& text, std::size_t begin, std::size_t end, const Keywords& keywords) {
    // Tries every start place in order and, at each, every keyword, so the lowest place wins
    // whatever the keyword order. The size check keeps a match inside [begin, end), so a keyword
    // cut by end does not count. An empty keyword matches at begin unless the range is empty.
    for (std::size_t place = begin; place < end; ++place) {
        for (const std::string& keyword : keywords) {
            if (keyword.size() <= end - place && text.compare(place, keyword.size(), keyword) == 0) {
                return place;
            }
        }
    }
    // No match gives end, the same offset found yields when find returns the end pointer.
    return end;
}

// The search over text[begin, end), as an offset into text.
std::size_t found(const CKvTextSearch& search, const std::string& text, std::size_t begin, std::size_t end) {
    // Subtracting text.data() turns the returned pointer into an offset from the start of text,
    // not from begin, so both helpers report in the same terms.
    return static_cast<std::size_t>(search.find(text.data() + begin, text.data() + end) - text.data());
}

void addAll(CKvTextSearch& search, const Keywords& keywords) {
    // Clears first, so keywords of an earlier case do not stay in the search.
    search.clear();
    for (const std::string& keyword : keywords) {
        ASSERT_TRUE(search.add(keyword.c_str()));
    }
}

struct Case {
    const char* name;
    Keywords keywords;
    std::string text;
    std::size_t place;  // std::string::npos: the end
};

const std::size_t kEnd = std::string::npos;

TEST(TextSearchTest, FindsTheFirstKeywordThatOccursWhole) {
    const std::string filler(40, 'x');
    const Case cases[] = {
        {"no keyword", {}, "192.0.2.10 web01", kEnd},
        {"keyword absent", {"web01"}, filler + "web02" + filler, kEnd},
        {"at the start", {"web01"}, "web01" + filler, 0},
        {"at the very end", {"web01"}, filler + "web01", 40},
        {"cut by the end", {"web01"}, filler + "web0", kEnd},
        {"the earlier of two keywords", {"web01", "192.0.2.10"}, filler + "192.0.2.10 web01", 40},
        {"the earlier of two, named second", {"192.0.2.10", "web01"}, filler + "web01 192.0.2.10", 40},
        {"a shorter keyword in the last places", {"192.0.2.10", "\r"}, filler + "192.0.2.1\r", 49},
        {"first and last byte right, middle wrong", {"192.0.2.10"}, filler + "192.0.3.10", kEnd},
        {"one byte", {"\r"}, filler + "\r\n", 40},
        {"one-byte keywords, the last place", {",", "\n", "\r"}, filler + filler + "\n", 80},
        {"empty keyword", {"web01", ""}, filler, 0},
        {"overlapping occurrences", {"aab"}, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 31},
        {"byte above 127", {"\xe9t\xe9"}, filler + "\xe9t\xe9", 40},
        {"short text", {"ab"}, "xab", 1},
    };
    CKvTextSearch search;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addAll(search, c.keywords);
        // npos marks a case with no match; it becomes the text's size, the offset of the range's
        // end.
        const std::size_t expected = c.place == kEnd ? c.text.size() : c.place;
        EXPECT_EQ(found(search, c.text, 0, c.text.size()), expected);
    }
}

// Every length and start of the searched range, on texts made of few bytes,
// so that keywords and their near misses occur often, at every offset of
// every step of sixteen places.
TEST(TextSearchTest, AgreesWithTheSlowSearchOnEveryRange) {
    const std::vector<Keywords> sets = {
        {"ab"}, {"\r"}, {",", "\n", "\r"}, {"abcab", "ba", "\r"}, {"aaaaaaaaaaaaaaaaaab", "bb"}, {"a", "b", "c", "ab"},
    };
    // A fixed seed gives the same texts on every run, so a failure repeats.
    std::mt19937 random(16);
    CKvTextSearch search;
    for (const Keywords& keywords : sets) {
        addAll(search, keywords);
        for (int round = 0; round < 20; ++round) {
            std::string text(90, ' ');
            for (char& c : text) {
                // Even rounds draw only from a, b and c, and odd rounds also from \r, \n and
                // comma. This way, both the letter keywords and the one-byte ones meet many near
                // misses.
                c = "abc\r\n,"[random() % (round % 2 == 0 ? 3 : 6)];
            }
            for (std::size_t begin = 0; begin < 20; ++begin) {
                // end runs up to and including the text size. begin == end gives an empty range,
                // whose expected result is end.
                for (std::size_t end = begin; end <= text.size(); ++end) {
                    ASSERT_EQ(found(search, text, begin, end), firstPlace(text, begin, end, keywords))
                        << "keywords " << keywords.front() << "..., range " << begin << "-" << end << " of " << text;
                }
            }
        }
    }
}

TEST(TextSearchTest, TakesAtMostItsNumberOfKeywords) {
    const int most = CKvTextSearch::MAX_KEYWORDS;
    CKvTextSearch search;
    for (int k = 0; k < most; ++k) {
        // The same keyword each time: duplicates are accepted and each one counts toward the
        // limit.
        EXPECT_TRUE(search.add("k"));
    }
    EXPECT_FALSE(search.add("k"));
    EXPECT_EQ(search.count(), most);
    search.clear();
    // After clear, the count is back to zero, and a null keyword is refused without counting.
    EXPECT_FALSE(search.add(nullptr));
    EXPECT_EQ(search.count(), 0);
}

}  // namespace
