// The identity rule: which host a record text, or the piece of an event line,
// names. Texts are in the shapes the monitor writes (tools/tracewriter).
#include "lnscanhost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Event = CKvTraceEvent::Event;

// "key|display", or "-" for a text that names no host.
std::string identityText(const CKvHostIdentity& identity) {
    if (!identity.namesHost()) {
        return "-";
    }
    return std::string(identity.key()) + "|" + identity.display();
}

std::string ofText(const char* text) {
    const CKvTraceEvent::Kind kind = CKvTraceEvent::kindOf(text);
    const std::string piece(CKvTraceEvent::pieceOf(text, kind));
    return identityText(CKvHostIdentity::ofPiece(piece, CKvTraceEvent::eventOf(kind)));
}

TEST(HostIdentityTest, EachKindOfRecordTextNamesItsHost) {
    const struct {
        const char* text;
        const char* identity;
    } cases[] = {
        {"ICMP: web01(192.0.2.10): echo request seq=7 size=64 ttl=64", "192.0.2.10|web01(192.0.2.10)"},
        {"poller[3] ICMP: web010(192.0.2.100): echo reply seq=8 time=2.784 ms", "192.0.2.100|web010(192.0.2.100)"},
        {"[C] UP : web01(192.0.2.10): status changed by poll. down for 96 s", "192.0.2.10|web01(192.0.2.10)"},
        {"[C] DOWN : db01(198.51.100.20): no answer for 3 polls", "198.51.100.20|db01(198.51.100.20)"},
        {"[T] - linkUp: web01 192.0.2.10( ifIndex=3 ) [AR=F] trap from agent", "192.0.2.10|web01(192.0.2.10)"},
        {"[T] - linkDown: web01 192.0.2.10( ifIndex=3 ) [AR=T:1] trap from agent", "192.0.2.10|web01(192.0.2.10)"},
        {"[T] - linkDown: web01 192.0.2.10( ifIndex=3 ) [AR=T:2] trap from agent", "192.0.2.10|web01(192.0.2.10)"},
        // An address that is no IPv4 address leaves the name to tell the host.
        {"ICMP: web01(2001:db8::1): echo request seq=9", "web01|web01(2001:db8::1)"},
        {"[T] - linkUp: web01 2001:db8::1( ifIndex=3 ) [AR=F] trap from agent", "web01|web01(2001:db8::1)"},
        // No end marker: the piece runs to the end of the text.
        {"ICMP: web01(192.0.2.10)", "192.0.2.10|web01(192.0.2.10)"},
        // Texts of no event name no host, whatever they mention.
        {"DNS: web01 resolves to 192.0.2.10 again", "-"},
        {"SNMP: web01(192.0.2.10): sysUpTime=50352191 ok", "-"},
        {"[T] - linkUp: web01 192.0.2.10( ifIndex=3 ) [AR=X] trap from agent", "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ofText(c.text), c.identity) << c.text;
    }
}

// The piece an event line shows, at the edges of the cut: a cut that would
// be empty, or a marker with nothing after it, leaves the text as it is.
TEST(HostIdentityTest, PiecesAreCutAsEventLinesShowThem) {
    const struct {
        const char* text;
        const char* piece;
    } cases[] = {
        {"ICMP: web01(192.0.2.10): echo request", "web01(192.0.2.10)"},
        {"poller[3] ICMP: web01(192.0.2.10): echo", "web01(192.0.2.10)"},
        {"ICMP: web01(192.0.2.10)", "web01(192.0.2.10)"},
        {"ICMP: : echo request", ": echo request"},
        {"echo ICMP: ", "echo ICMP"},
        {"a: ICMP: ", "a"},
        {"ICMP: a: b: c", "a"},
        {"[T] - linkUp: web01 192.0.2.10( ifIndex=3 ) [AR=F]", "web01 192.0.2.10"},
        {"[T] - linkUp: ( ifIndex=3 ) [AR=F]", "( ifIndex=3 ) [AR=F]"},
        {"[C] DOWN : db01(198.51.100.20): no answer", "db01(198.51.100.20)"},
    };
    for (const auto& c : cases) {
        const CKvTraceEvent::Kind kind = CKvTraceEvent::kindOf(c.text);
        EXPECT_EQ(CKvTraceEvent::pieceOf(c.text, kind), c.piece) << c.text;
    }
}

TEST(HostIdentityTest, PiecesOfEventLinesNameTheirHost) {
    const Event poll = CKvTraceEvent::EVENT_POLL;
    const Event linkDown = CKvTraceEvent::EVENT_LINK_DOWN;
    const struct {
        const char* piece;
        Event event;
        const char* identity;
    } cases[] = {
        // Two hosts whose names hold one another: two addresses, two hosts.
        {"web01(192.0.2.10)", poll, "192.0.2.10|web01(192.0.2.10)"},
        {"web010(192.0.2.100)", poll, "192.0.2.100|web010(192.0.2.100)"},
        // One address under another name: the same host, shown by this name.
        {"www01(192.0.2.10)", poll, "192.0.2.10|www01(192.0.2.10)"},
        {"www01 192.0.2.10", linkDown, "192.0.2.10|www01(192.0.2.10)"},
        {"www01 192.0.2.10", CKvTraceEvent::EVENT_AUTO_RECOVERY, "192.0.2.10|www01(192.0.2.10)"},
        // A name alone.
        {"web01", poll, "web01|web01"},
        {"web01", linkDown, "web01|web01"},
        // An address alone is the host of that address.
        {"192.0.2.10", poll, "192.0.2.10|192.0.2.10"},
        // Cut short at the longest line: what is there still counts.
        {"web01(192.0.2.10", poll, "192.0.2.10|web01(192.0.2.10)"},
        // Addresses of another shape are no IPv4 address.
        {"web01(192.0.2.010)", poll, "web01|web01(192.0.2.010)"},
        {"web01(192.0.2.256)", poll, "web01|web01(192.0.2.256)"},
        {"web01(192.0.2)", poll, "web01|web01(192.0.2)"},
        {"web01(192.0.2.10.5)", poll, "web01|web01(192.0.2.10.5)"},
        // The shape follows the event: a poll's piece has no blank separator.
        {"web01 192.0.2.10", poll, "web01 192.0.2.10|web01 192.0.2.10"},
        {"web01(192.0.2.10)", CKvTraceEvent::EVENT_NONE, "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identityText(CKvHostIdentity::ofPiece(c.piece, c.event)), c.identity) << c.piece;
    }
}

TEST(HostIdentityTest, Ipv4AddressesAreFourDecimalBytes) {
    const struct {
        const char* text;
        bool ipv4;
    } cases[] = {
        {"0.0.0.0", true},   {"255.255.255.255", true}, {"192.0.2.10", true},  {"256.0.0.1", false},
        {"01.2.3.4", false}, {"1.2.3", false},          {"1.2.3.4.", false},   {"1..3.4", false},
        {"1.2.3.-4", false}, {"1.2.3.4 ", false},       {"1234.1.1.1", false}, {"", false},
        {"a.b.c.d", false},  {"2001:db8::1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CKvHostIdentity::isIpv4Address(c.text), c.ipv4) << c.text;
    }
}

}  // namespace
