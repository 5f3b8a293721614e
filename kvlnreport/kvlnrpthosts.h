// The hosts one input file holds, each with a model of its own.
//
// kvlnscan's -h keeps every host whose name holds the one asked for, so the
// history of web01 may hold web010's lines as well. Each event line goes to
// the host it names by the shared identity rule (lnscanhost: the IPv4 address,
// else the name), and each host gets the figures that its own lines would give
// in a file of their own over the same window. A line that shows no event
// names no host; it counts as a record of the file's first host.
#ifndef KVLNRPTHOSTS_H
#define KVLNRPTHOSTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kvlnrptmodel.h"
#include "lnscanhost.h"

namespace kvreport {

// The window of a file, as its header gives it.
struct Window {
    LocalTime from = 0, to = 0;
};

class FileHosts {
public:
    // Memory grows with the hosts, so a file whose every line names another
    // host must not take it all.
    static constexpr std::size_t kMaxHosts = 10000;

    // zone, when given, is the one that resolved the times; period, when
    // given, the part of the history to report, which must meet the window
    // (PeriodError otherwise).
    FileHosts(const std::string& path, Window window, const Zone* zone = nullptr, const ReportPeriod* period = nullptr);

    // An event line and the piece it names. False, and nothing counted, when
    // the piece names a host beyond kMaxHosts.
    bool add(const LocalTime& time, Event event, std::string_view piece);
    // A line that shows no event.
    void addOther(const LocalTime& time);
    // A host per host found, in the order of their first lines; a file of no
    // event line gives one host, named by the file. form: "MSG", "CSV" or "".
    std::vector<HostFigures> finish(const char* form);
    // The hosts found, in the order of their first lines, each shown by its
    // latest piece and named by nothing yet; the lines that show no event
    // are counted by finish() alone.
    std::vector<HostFigures> takeHosts(const char* form);

private:
    using Shape = CKvHostIdentity::Shape;

    // A host's latest piece, shown at the end. Kept apart from the models,
    // which are large, so that the pieces that each line is checked against
    // lie close together.
    struct Latest {
        std::string piece;
        Shape shape;
        // The host of the line that came after this host's last line: the
        // monitor polls its hosts in turn, so it is most often the next.
        std::size_t next = kNoHost;
    };
    // Most lines repeat the latest piece of their host, and are given to it
    // without reading the piece again: at a place chosen by a piece's hash
    // is kept the host whose latest piece it lately was, and a piece that
    // equals that host's latest piece is its. So finding a host costs the
    // same for a few hosts as for many, and the places stay small.
    struct Recent {
        std::size_t hash = 0;
        std::size_t host = kNoHost;
    };
    static constexpr std::size_t kRecent = 4096;
    static constexpr std::size_t kNoHost = static_cast<std::size_t>(-1);

    // kNoHost for a host beyond kMaxHosts.
    std::size_t hostOf(std::string_view piece, Shape shape);
    std::size_t lookUp(std::string_view piece, Shape shape);
    bool isLatest(std::size_t host, std::string_view piece, Shape shape) const;
    std::size_t findHost(std::string_view piece, Shape shape);
    HostModel newModel() const;

    std::string path_;
    Window window_;
    const Zone* zone_;
    const ReportPeriod* period_;
    std::vector<HostModel> hosts_;
    std::vector<Latest> latest_;                          // by host
    std::unordered_map<std::string, std::size_t> index_;  // by CKvHostIdentity::key()
    std::vector<Recent> recent_;
    std::size_t previous_ = kNoHost;  // the host of the last line
    std::uint64_t others_ = 0;
};

// "web01.txt holds 2 hosts: web01(192.0.2.10), web010(192.0.2.100)" for the
// hosts of one file; empty when it holds one.
std::string heldHostsNote(const std::vector<HostFigures>& hosts);

}  // namespace kvreport

#endif
