#include "kvlnrpthosts.h"

#include <utility>

#include "lnscanhost.h"

namespace kvreport {

namespace {

// The console names this many hosts of a file at most.
constexpr std::size_t kNamedHosts = 10;

}  // namespace

FileHosts::FileHosts(const std::string& path, Window window) : path_(path), window_(std::move(window)) {}

HostModel FileHosts::newModel() const {
    return HostModel(path_, window_.fromText, window_.from, window_.toText, window_.to);
}

FileHosts::Host* FileHosts::hostOf(std::string_view piece, Event event) {
    const CKvHostIdentity identity = CKvHostIdentity::ofPiece(piece, event);
    const std::string_view key = identity.key();
    if (hosts_.empty() || key != lastKey_) {
        const auto found = index_.find(std::string(key));
        if (found != index_.end()) {
            last_ = found->second;
        } else if (hosts_.size() == kMaxHosts) {
            return nullptr;
        } else {
            last_ = hosts_.size();
            hosts_.push_back({newModel(), {}, {}});
            index_.emplace(key, last_);
        }
        lastKey_.assign(key);
    }
    Host& host = hosts_[last_];
    if (host.name != identity.name() || host.address != identity.address()) {
        host.name.assign(identity.name());
        host.address.assign(identity.address());
    }
    return &host;
}

bool FileHosts::add(Millis time, const char* timeText, Event event, std::string_view piece) {
    Host* host = hostOf(piece, event);
    if (host == nullptr) {
        return false;
    }
    host->model.add(time, timeText, event);
    return true;
}

void FileHosts::addOther() { ++others_; }

std::vector<HostFigures> FileHosts::finish(const char* form) {
    if (hosts_.empty()) {
        hosts_.push_back({newModel(), {}, {}});
    }
    std::vector<HostFigures> figures;
    for (Host& host : hosts_) {
        host.model.setForm(form);
        host.model.setPiece(CKvHostIdentity::display(host.name, host.address));
        figures.push_back(host.model.finish());
        if (hosts_.size() > 1) {
            figures.back().name = path_ + " " + figures.back().piece;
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
