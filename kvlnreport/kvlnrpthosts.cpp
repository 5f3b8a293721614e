#include "kvlnrpthosts.h"

#include <cstdint>
#include <cstring>

namespace kvreport {

namespace {

// The console names this many hosts of a file at most.
constexpr std::size_t kNamedHosts = 10;

// The eight bytes of text at p, in any order: both sides of a comparison
// read them alike.
std::uint64_t wordAt(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// The pieces are short and each record looks one up: they are hashed and
// compared eight bytes at a time, without a call; a piece of eight bytes or
// more ends with the last eight, which may overlap the word before.
std::size_t hashOf(std::string_view piece) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    std::uint64_t hash = piece.size() * kMultiplier;
    if (piece.size() < kWord) {
        for (const char c : piece) {
            hash = (hash ^ static_cast<unsigned char>(c)) * kMultiplier;
        }
    } else {
        for (std::size_t at = 0; at + kWord < piece.size(); at += kWord) {
            hash = (hash ^ wordAt(piece.data() + at)) * kMultiplier;
        }
        hash = (hash ^ wordAt(piece.data() + piece.size() - kWord)) * kMultiplier;
    }
    hash = (hash ^ (hash >> 29)) * kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool samePiece(std::string_view a, std::string_view b) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    if (a.size() != b.size()) {
        return false;
    }
    if (a.size() < kWord) {
        return a == b;
    }
    for (std::size_t at = 0; at + kWord < a.size(); at += kWord) {
        if (wordAt(a.data() + at) != wordAt(b.data() + at)) {
            return false;
        }
    }
    return wordAt(a.data() + a.size() - kWord) == wordAt(b.data() + b.size() - kWord);
}

}  // namespace

FileHosts::FileHosts(const std::string& path, Window window, const Zone* zone, const ReportPeriod* period)
    : path_(path), window_(window), zone_(zone), period_(period), recent_(kRecent) {
    if (period != nullptr) {
        requirePeriodMeetsHistory(*period, window.from, window.to, path);
    }
}

HostModel FileHosts::newModel() const { return HostModel(path_, window_.from, window_.to, zone_, period_); }

// The host of a piece not found at its recent place, which becomes its
// latest piece; kNoHost for a host beyond kMaxHosts.
std::size_t FileHosts::findHost(std::string_view piece, Shape shape) {
    const std::string key(CKvHostIdentity::ofPiece(piece, shape).key());
    const auto found = index_.find(key);
    std::size_t host = kNoHost;
    if (found != index_.end()) {
        host = found->second;
    } else if (hosts_.size() < kMaxHosts) {
        hosts_.push_back(newModel());
        latest_.push_back({{}, shape});
        host = hosts_.size() - 1;
        index_.emplace(key, host);
    }
    if (host != kNoHost) {
        latest_[host].shape = shape;
        latest_[host].piece.assign(piece);
    }
    return host;
}

bool FileHosts::isLatest(std::size_t host, std::string_view piece, Shape shape) const {
    return host != kNoHost && latest_[host].shape == shape && samePiece(latest_[host].piece, piece);
}

// The host that followed the last line's host before is tried first, then
// the recent places.
std::size_t FileHosts::hostOf(std::string_view piece, Shape shape) {
    if (previous_ != kNoHost && isLatest(latest_[previous_].next, piece, shape)) {
        return previous_ = latest_[previous_].next;
    }
    const std::size_t host = lookUp(piece, shape);
    if (previous_ != kNoHost) {
        latest_[previous_].next = host;
    }
    return previous_ = host;
}

std::size_t FileHosts::lookUp(std::string_view piece, Shape shape) {
    const std::size_t hash = hashOf(piece) + shape;
    Recent& recent = recent_[hash % kRecent];
    if (recent.hash == hash && isLatest(recent.host, piece, shape)) {
        return recent.host;
    }
    const std::size_t host = findHost(piece, shape);
    if (host != kNoHost) {
        recent = {hash, host};
    }
    return host;
}

bool FileHosts::add(const LocalTime& time, Event event, std::string_view piece) {
    const std::size_t host = hostOf(piece, CKvHostIdentity::shapeOf(event));
    if (host == kNoHost) {
        return false;
    }
    hosts_[host].add(time, event);
    return true;
}

// Counted when it lies in the period; an hour that the zone's clocks repeat
// is taken at its first instant.
void FileHosts::addOther(const LocalTime& time) {
    if (period_ == nullptr || period_->covers(time.earlier)) {
        ++others_;
    }
}

std::vector<HostFigures> FileHosts::takeHosts(const char* form) {
    std::vector<HostFigures> figures;
    for (std::size_t host = 0; host < hosts_.size(); ++host) {
        hosts_[host].setForm(form);
        hosts_[host].setPiece(CKvHostIdentity::ofPiece(latest_[host].piece, latest_[host].shape).display());
        figures.push_back(hosts_[host].finish());
    }
    return figures;
}

std::vector<HostFigures> FileHosts::finish(const char* form) {
    if (hosts_.empty()) {
        hosts_.push_back(newModel());
        latest_.push_back({{}, CKvHostIdentity::NO_HOST});
    }
    std::vector<HostFigures> figures = takeHosts(form);
    for (HostFigures& host : figures) {
        if (figures.size() > 1) {
            host.name = path_ + " " + host.piece;
        }
    }
    figures.front().records += others_;
    return figures;
}

std::string heldHostsNote(const std::vector<HostFigures>& hosts) {
    if (hosts.size() < 2) {
        return "";
    }
    std::string note = hosts.front().file + " holds " + std::to_string(hosts.size()) + " hosts: ";
    for (std::size_t i = 0; i < hosts.size() && i < kNamedHosts; ++i) {
        note += (i > 0 ? ", " : "") + hosts[i].piece;
    }
    if (hosts.size() > kNamedHosts) {
        note += " and " + std::to_string(hosts.size() - kNamedHosts) + " more";
    }
    return note;
}

}  // namespace kvreport
