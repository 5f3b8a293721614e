#include "kvlnrpthosts.h"

#include <functional>

namespace kvreport {

namespace {

// The console names this many hosts of a file at most.
constexpr std::size_t kNamedHosts = 10;

}  // namespace

FileHosts::FileHosts(const std::string& path, Window window, const Zone* zone, const ReportPeriod* period)
    : path_(path), window_(window), zone_(zone), period_(period), recent_(kRecent) {
    if (period != nullptr) {
        requirePeriodMeetsHistory(*period, window.from, window.to, path);
    }
}

HostModel FileHosts::newModel() const { return HostModel(path_, window_.from, window_.to, zone_, period_); }

// The host of a piece not among the recent ones; npos for a host beyond kMaxHosts.
std::size_t FileHosts::findHost(std::string_view piece, Shape shape) {
    const std::string key(CKvHostIdentity::ofPiece(piece, shape).key());
    const auto found = index_.find(key);
    if (found != index_.end()) {
        return found->second;
    }
    if (hosts_.size() == kMaxHosts) {
        return std::string::npos;
    }
    hosts_.push_back({newModel(), {}, shape});
    index_.emplace(key, hosts_.size() - 1);
    return hosts_.size() - 1;
}

std::size_t FileHosts::hostOf(std::string_view piece, Shape shape) {
    Recent& recent = recent_[(std::hash<std::string_view>{}(piece) + shape) % kRecent];
    if (recent.shape == shape && recent.piece == piece) {
        return recent.host;
    }
    const std::size_t host = findHost(piece, shape);
    if (host != std::string::npos) {
        recent.piece.assign(piece);
        recent.shape = shape;
        recent.host = host;
    }
    return host;
}

bool FileHosts::add(const LocalTime& time, Event event, std::string_view piece) {
    const Shape shape = CKvHostIdentity::shapeOf(event);
    const std::size_t index = hostOf(piece, shape);
    if (index == std::string::npos) {
        return false;
    }
    Host& host = hosts_[index];
    if (host.shape != shape || host.piece != piece) {
        host.shape = shape;
        host.piece.assign(piece);
    }
    host.model.add(time, event);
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
    for (Host& host : hosts_) {
        host.model.setForm(form);
        host.model.setPiece(CKvHostIdentity::ofPiece(host.piece, host.shape).display());
        figures.push_back(host.model.finish());
    }
    return figures;
}

std::vector<HostFigures> FileHosts::finish(const char* form) {
    if (hosts_.empty()) {
        hosts_.push_back({newModel(), {}, CKvHostIdentity::NO_HOST});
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
