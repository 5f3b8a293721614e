// Which host a record text names, told the same way wherever hosts are told
// apart. The piece of a text that an event line shows (CKvTraceEvent) gives
// the name the monitor knows the host by and the address it polls, in one of
// two shapes by the event:
//   a poll or a status change ("ICMP: ", "[C] UP : ", "[C] DOWN : ")
//     "web01(192.0.2.10)"   the name, then the address in parentheses;
//   a link trap, link event or automatic recovery ("[T] - linkUp: ", "[T] - linkDown: ")
//     "web01 192.0.2.10"    the name, a blank, then the address.
// A host is known by the IPv4 address its piece names, else by its name: so
// one address under two names is one host, and hosts whose names hold one
// another (web01, web010) are two. A text that shows no event names no host.
#ifndef LNSCANHOST_H
#define LNSCANHOST_H

#include <string>
#include <string_view>

#include "lnscanevt.h"

class CKvHostIdentity {
public:
    // The shape of the piece an event names: NAME(ADDRESS), NAME ADDRESS, or
    // none for EVENT_NONE. A piece names the same host under events of one shape.
    enum Shape { NO_HOST, TAG, TRAP };
    static Shape shapeOf(CKvTraceEvent::Event event);

    // What a piece of this shape, or of an event line of this event, names;
    // the views point into piece.
    static CKvHostIdentity ofPiece(std::string_view piece, Shape shape);
    static CKvHostIdentity ofPiece(std::string_view piece, CKvTraceEvent::Event event) {
        return ofPiece(piece, shapeOf(event));
    }
    // Four decimal numbers of 0 to 255 between dots, without leading zeros.
    static bool isIpv4Address(std::string_view text);
    // "web01(192.0.2.10)", or the name alone when there is no address.
    static std::string display(std::string_view name, std::string_view address);

    bool namesHost() const { return namesHost_; }
    // The part before the address; the whole piece when it holds no address.
    std::string_view name() const { return name_; }
    // The address as written, IPv4 or not; empty when the piece gives none.
    std::string_view address() const { return address_; }
    // The IPv4 address the piece names: its address when that is one, else
    // its name when that is one; empty when it names none.
    std::string_view ipv4() const { return ipv4_; }
    // What hosts are told apart by: the IPv4 address, else the name.
    std::string_view key() const { return ipv4_.empty() ? name_ : ipv4_; }
    std::string display() const { return display(name_, address_); }

private:
    std::string_view name_, address_, ipv4_;
    bool namesHost_ = false;
};

#endif
