#include "corekitsrch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const std::size_t kWide = CKvTextSearch::WIDTH;

}  // namespace

CKvTextSearch::CKvTextSearch()
    : _keywords(), _count(0), _reach(0), _hasEmpty(false), _isFirstByte(), _firstBytes(), _lastBytes() {}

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
    std::memset(_firstBytes[_count - 1], keyword[0], kWide);
    std::memset(_lastBytes[_count - 1], keyword[length - 1], kWide);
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
// two comparisons of sixteen bytes tell for all sixteen places at once (one
// for a keyword of one byte). The number of keywords, and whether they are
// all of one byte, are fixed for the compiler, so that their bytes stay in
// registers and no step asks about the length of a keyword.
template <int N, bool OneByte>
const char* CKvTextSearch::_findWideOf(const char* begin, const char* end) const {
    const std::size_t span = kWide + _reach;  // what one step reads
    if (static_cast<std::size_t>(end - begin) < span) {
        return _findNarrow(begin, end);
    }
    __m128i first[N];
    __m128i last[N];
    std::size_t lastOffset[N];
    for (int k = 0; k < N; ++k) {
        first[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(_firstBytes[k]));
        last[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(_lastBytes[k]));
        lastOffset[k] = _keywords[k].length - 1;
    }
    // The places from p on where a keyword may start, one bit each.
    auto places = [&](const char* p) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned int bits = 0;
        for (int k = 0; k < N; ++k) {
            __m128i found = _mm_cmpeq_epi8(here, first[k]);
            if (!OneByte && lastOffset[k] != 0) {
                const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lastOffset[k]));
                found = _mm_and_si128(found, _mm_cmpeq_epi8(there, last[k]));
            }
            bits |= static_cast<unsigned int>(_mm_movemask_epi8(found));
        }
        return bits;
    };
    const char* p = begin;
    // Two steps at a time while they fit, so that the second one's loads
    // need not wait for the first one's test.
    for (; static_cast<std::size_t>(end - p) >= span + kWide; p += 2 * kWide) {
        const unsigned int both = places(p) | places(p + kWide) << kWide;
        const char* found = both != 0 ? _firstMatch(p, both, end) : nullptr;
        if (found != nullptr) {
            return found;
        }
    }
    for (; static_cast<std::size_t>(end - p) >= span; p += kWide) {
        const char* found = _firstMatch(p, places(p), end);
        if (found != nullptr) {
            return found;
        }
    }
    // The last step that fits ends at end; the places it shares with the
    // steps before are left out. After it only a keyword shorter than the
    // longest may still start.
    const char* lastStep = end - span;
    const unsigned int seen = (1u << (p - lastStep)) - 1u;
    const char* found = _firstMatch(lastStep, places(lastStep) & ~seen, end);
    return found != nullptr ? found : _findNarrow(end - _reach, end);
}

// The first of the places marked in bits, counted from p, where a keyword
// occurs; null when there is none.
const char* CKvTextSearch::_firstMatch(const char* p, unsigned int bits, const char* end) const {
    for (; bits != 0; bits &= bits - 1) {
        const char* place = p + __builtin_ctz(bits);
        if (_matchAt(place, end) != nullptr) {
            return place;
        }
    }
    return nullptr;
}

const char* CKvTextSearch::_findWide(const char* begin, const char* end) const {
    static_assert(MAX_KEYWORDS == 4, "one wide search for each number of keywords");
    const bool oneByte = _reach == 0;
    switch (_count) {
    case 1:
        return oneByte ? _findWideOf<1, true>(begin, end) : _findWideOf<1, false>(begin, end);
    case 2:
        return oneByte ? _findWideOf<2, true>(begin, end) : _findWideOf<2, false>(begin, end);
    case 3:
        return oneByte ? _findWideOf<3, true>(begin, end) : _findWideOf<3, false>(begin, end);
    default:
        return oneByte ? _findWideOf<4, true>(begin, end) : _findWideOf<4, false>(begin, end);
    }
}

#else

const char* CKvTextSearch::_findWide(const char* begin, const char* end) const { return _findNarrow(begin, end); }

#endif
