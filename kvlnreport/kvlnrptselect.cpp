/*
 * Keeps the hosts whose latest piece, read as a host identity, has a name or address exactly equal
 * to one asked for. Every wanted name is checked against the hosts first, so a miss throws before
 * any host is moved into the result.
 */
#include "kvlnrptselect.h"

#include <algorithm>
#include <utility>

#include "lnscanhost.h"

namespace kvreport {

namespace {

// A host is shown as NAME(ADDRESS) or NAME, whatever the shape of the piece
// it was last named by.
bool isNamed(const HostFigures& host, const std::string& what) {
    // A host with no piece matches nothing.
    if (host.piece.empty()) {
        return false;
    }
    const CKvHostIdentity identity = CKvHostIdentity::ofPiece(host.piece, CKvHostIdentity::TAG);
    return identity.name() == what || identity.address() == what;
}

}  // namespace

std::vector<HostFigures> selectHosts(std::vector<HostFigures> hosts, const std::vector<std::string>& wanted) {
    if (wanted.empty()) {
        return hosts;
    }
    for (const std::string& what : wanted) {
        if (std::none_of(hosts.begin(), hosts.end(),
                         [&what](const HostFigures& host) { return isNamed(host, what); })) {
            // The count is of every host read, before any is selected.
            throw SelectError("--host " + what + ": no host has this address or name (the match is exact; " +
                              std::to_string(hosts.size()) + (hosts.size() == 1 ? " host was" : " hosts were") +
                              " read)");
        }
    }
    std::vector<HostFigures> kept;
    // A host that matches several wanted names is kept once, in the order read.
    for (HostFigures& host : hosts) {
        if (std::any_of(wanted.begin(), wanted.end(),
                        [&host](const std::string& what) { return isNamed(host, what); })) {
            kept.push_back(std::move(host));
        }
    }
    return kept;
}

}  // namespace kvreport
