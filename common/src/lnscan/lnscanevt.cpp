#include "lnscanevt.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

const char kIcmpMarker[] = "ICMP: ";
const char kHostUpMarker[] = "[C] UP : ";
const char kHostDownMarker[] = "[C] DOWN : ";
const char kLinkUpMarker[] = "[T] - linkUp: ";
const char kLinkDownMarker[] = "[T] - linkDown: ";
const char kArOpen[] = "[AR=";

struct KindForm {
    CKvTraceEvent::Event event;
    const char* start;        // the piece shown starts after this marker
    std::size_t startLength;  // of the marker
    const char* end;          // and ends before this one
};

// Indexed by Kind.
const KindForm kKindForms[] = {
    {CKvTraceEvent::EVENT_NONE, nullptr, 0, nullptr},
    {CKvTraceEvent::EVENT_POLL, kIcmpMarker, sizeof(kIcmpMarker) - 1, ": "},
    {CKvTraceEvent::EVENT_HOST_UP, kHostUpMarker, sizeof(kHostUpMarker) - 1, ": "},
    {CKvTraceEvent::EVENT_HOST_DOWN, kHostDownMarker, sizeof(kHostDownMarker) - 1, ": "},
    {CKvTraceEvent::EVENT_LINK_UP, kLinkUpMarker, sizeof(kLinkUpMarker) - 1, "( "},
    {CKvTraceEvent::EVENT_LINK_UP, kLinkUpMarker, sizeof(kLinkUpMarker) - 1, "( "},
    {CKvTraceEvent::EVENT_AUTO_RECOVERY, kLinkUpMarker, sizeof(kLinkUpMarker) - 1, "( "},
    {CKvTraceEvent::EVENT_LINK_DOWN, kLinkDownMarker, sizeof(kLinkDownMarker) - 1, "( "},
    {CKvTraceEvent::EVENT_LINK_DOWN, kLinkDownMarker, sizeof(kLinkDownMarker) - 1, "( "},
    {CKvTraceEvent::EVENT_AUTO_RECOVERY, kLinkDownMarker, sizeof(kLinkDownMarker) - 1, "( "},
};

// Indexed by Event.
const char* const kLabels[] = {
    "", "ICMP SEND     ", "UP            ", "DOWN          ", "DOWN -> UP    ", "UP -> DOWN    ", "AUTO RECOVERY ",
};

struct ArRule {
    const char* value;
    CKvTraceEvent::Kind up;
    CKvTraceEvent::Kind down;
};

// In the order they are tried.
const ArRule kArRules[] = {
    {"T:1", CKvTraceEvent::DATA_LINK_UP_T1, CKvTraceEvent::DATA_LINK_DOWN_T1},
    {"T:2", CKvTraceEvent::DATA_LINK_UP_T2, CKvTraceEvent::DATA_LINK_DOWN_T2},
    {"F", CKvTraceEvent::DATA_LINK_UP_F, CKvTraceEvent::DATA_LINK_DOWN_F},
};

// The AR value runs from "[AR=" to the next "]". It matches a constant when
// it equals the constant's leading part: so "T" and the empty value count as
// "T:1", and a value longer than the constant never matches.
bool arValueMatches(const char* value, std::size_t length, const char* constant) {
    return std::strncmp(value, constant, length) == 0;
}

CKvTraceEvent::Kind linkKind(const char* text, bool down) {
    const char* ar = std::strstr(text, kArOpen);
    if (ar == nullptr) {
        return CKvTraceEvent::DATA_NONE;
    }
    const char* value = ar + sizeof(kArOpen) - 1;
    const char* close = std::strchr(value, ']');
    if (close == nullptr) {
        return CKvTraceEvent::DATA_NONE;
    }
    const auto length = static_cast<std::size_t>(close - value);
    for (const ArRule& rule : kArRules) {
        if (arValueMatches(value, length, rule.value)) {
            return down ? rule.down : rule.up;
        }
    }
    return CKvTraceEvent::DATA_NONE;
}

// Whether text begins with marker.
bool startsWith(const char* text, const char* marker) {
    for (; *marker != '\0'; ++text, ++marker) {
        if (*text != *marker) {
            return false;
        }
    }
    return true;
}

// The first place of the two characters of pair in text, as strstr finds it;
// strchr looks at many characters at a time.
const char* findPair(const char* text, const char* pair) {
    for (const char* at = std::strchr(text, pair[0]); at != nullptr; at = std::strchr(at + 1, pair[0])) {
        if (at[1] == pair[1]) {
            return at;
        }
    }
    return nullptr;
}

}  // namespace

CKvTraceEvent::Kind CKvTraceEvent::kindOf(const char* text) {
    // Most texts are polls, which begin with their marker; it wins wherever
    // it stands, so nothing else need be looked for.
    if (startsWith(text, kIcmpMarker) || std::strstr(text, kIcmpMarker) != nullptr) {
        return DATA_ICMP_SEND;
    }
    if (std::strstr(text, kHostUpMarker) != nullptr) {
        return DATA_HOST_UP;
    }
    if (std::strstr(text, kHostDownMarker) != nullptr) {
        return DATA_HOST_DOWN;
    }
    const bool down = std::strstr(text, kLinkDownMarker) != nullptr;
    if (!down && std::strstr(text, kLinkUpMarker) == nullptr) {
        return DATA_NONE;
    }
    return linkKind(text, down);
}

CKvTraceEvent::Event CKvTraceEvent::eventOf(Kind kind) { return kKindForms[kind].event; }

const char* CKvTraceEvent::labelOf(Event event) { return kLabels[event]; }

CKvTraceEvent::Event CKvTraceEvent::eventOfLabel(const char* text, std::size_t length) {
    if (length < LABEL_WIDTH) {
        return EVENT_NONE;
    }
    for (int event = EVENT_POLL; event <= EVENT_AUTO_RECOVERY; ++event) {
        if (std::memcmp(text, kLabels[event], LABEL_WIDTH) == 0) {
            return static_cast<Event>(event);
        }
    }
    return EVENT_NONE;
}

// Found without measuring the text first: most pieces are short and end
// well before their texts do.
std::string_view CKvTraceEvent::pieceOf(const char* text, Kind kind) {
    const KindForm& form = kKindForms[kind];
    if (form.start == nullptr) {
        return text;
    }
    const char* start = startsWith(text, form.start) ? text : std::strstr(text, form.start);
    const char* piece = start != nullptr && start[form.startLength] != '\0' ? start + form.startLength : text;
    const char* end = findPair(piece, form.end);
    return end != nullptr && end > piece ? std::string_view(piece, static_cast<std::size_t>(end - piece))
                                         : std::string_view(piece);
}

void CKvTraceEvent::cutPiece(char* text, Kind kind) {
    const std::string_view piece = pieceOf(text, kind);
    std::memmove(text, piece.data(), piece.size());
    text[piece.size()] = '\0';
}

// Put together by hand, as "%s[%s]" would print it: printf takes longer than
// all the rest of an event line.
void CKvTraceEvent::formatEventText(char* buffer, std::size_t size, Kind kind, const char* piece) {
    if (size == 0) {
        return;
    }
    buffer[0] = '\0';
    if (kind == DATA_NONE) {
        return;
    }
    std::size_t used = 0;
    for (const char* part : {labelOf(eventOf(kind)), "[", piece, "]"}) {
        const std::size_t length = std::min(std::strlen(part), size - 1 - used);
        std::memcpy(buffer + used, part, length);
        used += length;
    }
    buffer[used] = '\0';
}
