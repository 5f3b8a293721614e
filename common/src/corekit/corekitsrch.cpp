#include "corekitsrch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CKvTextSearch::CKvTextSearch() : _keywords(), _count(0), _reach(0), _hasEmpty(false), _isFirstByte() {}

CKvTextSearch::~CKvTextSearch() = default;

void CKvTextSearch::clear() {
    _count = 0;
    _reach = 0;
    _hasEmpty = false;
    std::memset(_isFirstByte, 0, sizeof(_isFirstByte));
}

bool CKvTextSearch::add(const char* keyword) {
    if (keyword == nullptr || _count == MAX_KEYWORDS) {
        return false;
    }
    const std::size_t length = std::strlen(keyword);
    _keywords[_count++] = Keyword{keyword, length};
    if (length == 0) {
        _hasEmpty = true;
        return true;
    }
    _reach = length - 1 > _reach ? length - 1 : _reach;
    _isFirstByte[static_cast<unsigned char>(keyword[0])] = true;
    return true;
}

const char* CKvTextSearch::find(const char* begin, const char* end) const {
    if (begin >= end || _hasEmpty) {
        return begin < end ? begin : end;
    }
    if (_count == 0) {
        return end;
    }
    const char* found = _findWide(begin, end);
    return found != nullptr ? found : end;
}

// The keyword that starts at position and ends by end, if any.
const char* CKvTextSearch::_matchAt(const char* position, const char* end) const {
    const std::size_t left = static_cast<std::size_t>(end - position);
    for (int k = 0; k < _count; ++k) {
        const Keyword& keyword = _keywords[k];
        if (keyword.length <= left && position[0] == keyword.text[0] &&
            std::memcmp(position, keyword.text, keyword.length) == 0) {
            return position;
        }
    }
    return nullptr;
}

// One place after the other, for what the wide search leaves at the end of
// the block and where the processor has no vector instructions.
const char* CKvTextSearch::_findNarrow(const char* begin, const char* end) const {
    for (const char* p = begin; p < end; ++p) {
        if (_isFirstByte[static_cast<unsigned char>(*p)] && _matchAt(p, end) != nullptr) {
            return p;
        }
    }
    return nullptr;
}

#if defined(__SSE2__)

// Sixteen places at a time: a place is worth comparing only where a
// keyword's first byte and its last byte both stand where they would, which
// two comparisons of sixteen bytes tell for all sixteen places at once.
const char* CKvTextSearch::_findWide(const char* begin, const char* end) const {
    __m128i first[MAX_KEYWORDS];
    __m128i last[MAX_KEYWORDS];
    for (int k = 0; k < _count; ++k) {
        first[k] = _mm_set1_epi8(_keywords[k].text[0]);
        last[k] = _mm_set1_epi8(_keywords[k].text[_keywords[k].length - 1]);
    }
    const char* p = begin;
    // Every load below ends before end.
    for (; static_cast<std::size_t>(end - p) >= 16 + _reach; p += 16) {
        unsigned int places = 0;
        for (int k = 0; k < _count; ++k) {
            const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + _keywords[k].length - 1));
            places |= static_cast<unsigned int>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first[k]), _mm_cmpeq_epi8(atLast, last[k]))));
        }
        while (places != 0) {
            const char* place = p + __builtin_ctz(places);
            if (_matchAt(place, end) != nullptr) {
                return place;
            }
            places &= places - 1;
        }
    }
    return _findNarrow(p, end);
}

#else

const char* CKvTextSearch::_findWide(const char* begin, const char* end) const { return _findNarrow(begin, end); }

#endif
