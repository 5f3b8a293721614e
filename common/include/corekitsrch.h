// Finding the first of a few keywords in a block of text at the speed of
// memory: a filter that looks for one host among millions of lines splits
// only the lines that hold one of its keywords, and finds those by searching
// the whole block at once, sixteen places at a time where the processor
// allows, instead of line by line.
#ifndef COREKITSRCH_H
#define COREKITSRCH_H

#include <cstddef>

class CKvTextSearch {
public:
    static const int MAX_KEYWORDS = 4;
    // How many places are looked at together.
    static const int WIDTH = 16;

    CKvTextSearch();
    virtual ~CKvTextSearch();
    CKvTextSearch(const CKvTextSearch&) = delete;
    CKvTextSearch& operator=(const CKvTextSearch&) = delete;

    void clear();
    // Adds a keyword, which is not copied and must outlive the search; false
    // when there are MAX_KEYWORDS already or the keyword is null.
    bool add(const char* keyword);
    int count() const { return _count; }
    // The first place in [begin, end) where a keyword occurs whole, within
    // [begin, end); end when none does. An empty keyword occurs everywhere.
    const char* find(const char* begin, const char* end) const;

private:
    struct Keyword {
        const char* text;
        std::size_t length;
    };

    const char* _findWide(const char* begin, const char* end) const;
    template <int N, bool OneByte>
    const char* _findWideOf(const char* begin, const char* end) const;
    const char* _findNarrow(const char* begin, const char* end) const;
    const char* _matchAt(const char* position, const char* end) const;
    const char* _firstMatch(const char* p, unsigned int bits, const char* end) const;

    Keyword _keywords[MAX_KEYWORDS];
    int _count;
    // The longest keyword's length less one: how far past a place its last
    // byte may lie.
    std::size_t _reach;
    bool _hasEmpty;
    // The first bytes of the keywords, as a set.
    bool _isFirstByte[256];
    // Each keyword's first and last byte, WIDTH times over.
    alignas(WIDTH) unsigned char _firstBytes[MAX_KEYWORDS][WIDTH];
    alignas(WIDTH) unsigned char _lastBytes[MAX_KEYWORDS][WIDTH];
};

#endif
