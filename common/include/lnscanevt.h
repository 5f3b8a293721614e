// The monitoring events that the monitor's record texts show, in one place:
// the markers that tell them, the AR rule of link traps, the labels of the
// event lines ("UP -> DOWN    [web01]") and the piece of a text that an event
// line names. kvlnscan's host filter writes event lines with it; kvlnreport
// reads both output forms with it.
#ifndef LNSCANEVT_H
#define LNSCANEVT_H

#include <cstddef>
#include <string_view>

class CKvTraceEvent {
public:
    // What a record text shows. Link traps keep their AR value, which decides
    // between a link event and an automatic recovery.
    enum Kind : int {
        DATA_NONE = 0,
        DATA_ICMP_SEND = 1,
        DATA_HOST_UP = 2,
        DATA_HOST_DOWN = 3,
        DATA_LINK_UP_F = 4,
        DATA_LINK_UP_T1 = 5,
        DATA_LINK_UP_T2 = 6,
        DATA_LINK_DOWN_F = 7,
        DATA_LINK_DOWN_T1 = 8,
        DATA_LINK_DOWN_T2 = 9
    };
    // What an event line says: the kinds that share a label are one event.
    enum Event : int {
        EVENT_NONE = 0,
        EVENT_POLL,
        EVENT_HOST_UP,
        EVENT_HOST_DOWN,
        EVENT_LINK_UP,
        EVENT_LINK_DOWN,
        EVENT_AUTO_RECOVERY
    };
    // Every label is this wide, padded with blanks, and the bracketed piece
    // follows it at once.
    static const std::size_t LABEL_WIDTH = 14;

    // The first rule that decides wins: a poll, a status change up, a status
    // change down, then a link trap by its direction and AR value.
    static Kind kindOf(const char* text);
    static Event eventOf(Kind kind);
    // The label, LABEL_WIDTH characters; empty for EVENT_NONE.
    static const char* labelOf(Event event);
    // The event whose label the text starts with, or EVENT_NONE.
    static Event eventOfLabel(const char* text, std::size_t length);
    // The piece that an event line names in a text of that kind: after the
    // kind's marker, up to its end marker. A cut that would be empty or out of
    // range leaves the text as it is; DATA_NONE gives the whole text.
    static std::string_view pieceOf(const char* text, Kind kind);
    // The same piece, cut out of the text in place.
    static void cutPiece(char* text, Kind kind);
    // The event text "LABEL[piece]" of a kind, cut to fit size; empty for DATA_NONE.
    static void formatEventText(char* buffer, std::size_t size, Kind kind, const char* piece);
};

#endif
