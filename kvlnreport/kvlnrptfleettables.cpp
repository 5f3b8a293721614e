/*
 * Builds the HTML of the fleet page's two tables from one Fleet: the incidents, in the order
 * fleet.incidents holds them and capped at kPageIncidents rows, and the ranking of every host in
 * rankByDownTime order. The ranking gains two target columns only when the fleet has a target, in
 * its header and in each row alike. Both tables name hosts through hostLink, so a host's index in
 * fleet.hosts must be the one its own section is numbered by.
 */
#include "kvlnrptfleettables.h"

#include <algorithm>

#include "kvlnrptincidents.h"
#include "kvlnrptmarkup.h"
#include "kvlnrpttarget.h"
#include "kvlnrpttext.h"

namespace kvreport {

namespace {

std::string hostLink(const Fleet& fleet, std::size_t host) {
    // The anchor is the index plus one, so hosts[0] links to #host-1; the name is escaped because
    // it comes from the input.
    return "<a href=\"#host-" + std::to_string(host + 1) + "\">" + escapeHtml(fleet.hosts[host].name) + "</a>";
}

std::string number(std::size_t value) { return tableCell(std::to_string(value), "number"); }

std::string incidentRow(const Fleet& fleet, std::size_t index) {
    const Incident& incident = fleet.incidents[index];
    std::string hosts;
    for (const std::size_t host : incident.hosts) {
        // The hosts are joined with ", " in incident.hosts order, which is the order they went
        // down.
        hosts += (hosts.empty() ? "" : ", ") + hostLink(fleet, host);
    }
    // The row's number is its place in fleet.incidents plus one. The longest-outage cell shows the
    // duration of the outage that incident.longest points to, with a link to that outage's host.
    return "<tr>" + number(index + 1) + number(incident.hosts.size()) +
           tableCell(incidentStart(fleet.hosts, incident).text()) +
           tableCell(incidentEnd(fleet.hosts, incident).text()) +
           tableCell(formatDuration(incidentDuration(fleet.hosts, incident)), "number") +
           number(incident.outages.size()) + "<td class=\"longest\">" +
           escapeHtml(formatDuration(outageAt(fleet.hosts, incident.longest).duration())) + "<br>" +
           hostLink(fleet, incident.longest.host) + "</td><td class=\"incident-hosts\">" + hosts + "</td></tr>\n";
}

std::string incidentCaption(const Fleet& fleet) {
    const std::size_t count = fleet.incidents.size();
    // Only reached with at least one incident, since incidentTable returns before an empty list;
    // with 250 incidents this reads "The 100 worst of 250 incidents".
    if (count > kPageIncidents) {
        return "The " + std::to_string(kPageIncidents) + " worst of " + std::to_string(count) +
               " incidents, most hosts first; every incident is in the JSON (--json), the incident of each outage in "
               "the CSV (--csv).";
    }
    return count == 1 ? "The one incident." : "All " + std::to_string(count) + " incidents, most hosts first.";
}

// Met or missed, and the budget's use.
std::string targetCells(const HostFigures& host, const Target& target) {
    const std::optional<Budget> budget = budgetOf(host, target);
    // With no observed time there is no budget, but two cells are still written so the row keeps
    // the header's column count.
    if (!budget) {
        return tableCell("not judged") + tableCell("status never observed");
    }
    std::string text = "used " + formatDuration(budget->used) + " of " + formatDuration(budget->allowed);
    if (!budget->met()) {
        text += ", exceeded by " + formatDuration(budget->exceeded());
    }
    // The cell's class is the same word as its text, so met and missed can be styled apart.
    return tableCell(budget->met() ? "met" : "missed", budget->met() ? "met" : "missed") + tableCell(text);
}

}  // namespace

std::string incidentTable(const Fleet& fleet) {
    std::string html = "<section class=\"incidents\">\n<h2>Hosts down together</h2>\n";
    if (fleet.incidents.empty()) {
        return html + "<p class=\"no-incident\">No incident: no outages of two hosts overlap.</p>\n</section>\n";
    }
    html += "<table class=\"incidents\">\n<caption>" + incidentCaption(fleet) +
            " An incident: outages of different hosts that overlap in time, and those that overlap them in "
            "turn.</caption>\n<thead><tr><th>#</th><th>hosts</th><th>start</th><th>end</th><th>duration</th>"
            "<th>outages</th><th>longest outage, its host</th><th>the hosts, as they went down</th></tr>"
            "</thead>\n<tbody>\n";
    // The cap matches the caption: past kPageIncidents, rows stop even though the caption counts
    // them all.
    for (std::size_t i = 0; i < std::min(fleet.incidents.size(), kPageIncidents); ++i) {
        html += incidentRow(fleet, i);
    }
    return html + "</tbody>\n</table>\n</section>\n";
}

std::string rankingTable(const Fleet& fleet) {
    const std::vector<HostFigures>& hosts = fleet.hosts;
    std::string html =
        "<section class=\"ranking\">\n<h2>Hosts by down time, worst first</h2>\n<table class=\"ranking\">\n"
        "<thead><tr><th>#</th><th>host</th><th>availability</th><th>down</th><th>outages</th><th>longest</th>";
    // The same condition adds targetCells to each row below, keeping header and rows the same
    // width.
    if (fleet.target) {
        html += "<th>target " + escapeHtml(targetText(*fleet.target)) + "</th><th>budget</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    std::size_t rank = 0;
    for (const HostFigures* host : rankByDownTime(hosts)) {
        // Each pointer from rankByDownTime is taken as one into hosts, so its distance from
        // hosts.data() is the host's index, which the link needs.
        html += "<tr>" + number(++rank) + "<td>" + hostLink(fleet, static_cast<std::size_t>(host - hosts.data())) +
                "</td>" + tableCell(availabilityText(*host), "number") +
                tableCell(formatDuration(host->down), "number") + number(host->outages.size()) +
                tableCell(formatDuration(host->longestOutage()), "number") +
                (fleet.target ? targetCells(*host, *fleet.target) : "") + "</tr>\n";
    }
    return html + "</tbody>\n</table>\n</section>\n";
}

}  // namespace kvreport
