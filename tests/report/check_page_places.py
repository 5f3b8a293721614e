#!/usr/bin/python3
"""Checks where kvlnreport's page draws things, read with a real HTML parser:

    check_page_places.py KVLNREPORT

The shapes are found by their classes (status-lane, unknown-shape, up-shape,
outage-shape, poll-lane) and their places are checked against the figures of
the JSON, not against the markup, which may change:

  - the quick start's sample: the up stretch begins where the unknown one
    ends, at the share of the window that was unknown;
  - a poll at the window's very end: its tick stands at the lane's end, and
    no automatic-recovery dot appears;
  - a host file named "R&D<b>.txt": every place that shows the name shows it
    as it is, the ranking of the hosts included;
  - the fleet page's shared timeline: each host's lane spans its window on
    the one axis, and paints down the share of it that the host was down,
    within one unit of the drawing, for hosts of thousands of short outages.

Exits 77 (skipped) when python3-lxml is missing.
"""
import datetime
import json
import os
import random
import subprocess
import sys
import tempfile

SKIP = 77
# Half a unit of the drawing: what its numbers' rounding may move a place.
TOLERANCE = 0.5
MARKUP_NAME = "R&D<b>.txt"
PIECE = "web01(192.0.2.10)"

# The quick start's web01.txt, as the README shows it.
QUICK_START = [
    ("2026/12/01 08:00:01:155", "ICMP SEND     ", "web01(192.0.2.10)"),
    ("2026/12/01 08:00:02:730", "UP            ", "web01(192.0.2.10)"),
    ("2026/12/01 08:00:08:267", "UP -> DOWN    ", "web01 192.0.2.10"),
    ("2026/12/01 08:00:13:603", "ICMP SEND     ", "web01(192.0.2.10)"),
    ("2026/12/01 08:00:19:868", "DOWN          ", "web01(192.0.2.10)"),
    ("2026/12/01 08:00:22:070", "DOWN -> UP    ", "web01 192.0.2.10"),
    ("2026/12/01 08:00:24:062", "ICMP SEND     ", "web01(192.0.2.10)"),
    ("2026/12/01 08:00:25:326", "DOWN          ", "web01(192.0.2.10)"),
    ("2026/12/01 08:00:33:577", "ICMP SEND     ", "web01(192.0.2.10)"),
]
POLL_AT_THE_END = [
    ("2026/12/01 08:00:00:000", "UP            ", PIECE),
    ("2026/12/01 08:30:00:000", "ICMP SEND     ", PIECE),
    ("2026/12/01 09:00:00:000", "ICMP SEND     ", PIECE),
]


def fail(message):
    print("check_page_places: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def write_history(path, start, end, events):
    header = "from [%s] to [%s] vm (kvlnscan Ver 1.0 S)" % (start, end)
    lines = [header, "-" * len(header)] + ["%s,%s[%s]," % event for event in events]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def report(kvlnreport, work, files):
    """The page, its raw bytes, and the JSON's hosts, of a run over files."""
    subprocess.run([kvlnreport, "--html", "page.html", "--json", "page.json", "--"] + files, cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    import lxml.html
    with open(os.path.join(work, "page.html"), "rb") as page:
        raw = page.read()
    with open(os.path.join(work, "page.json"), encoding="utf-8") as figures:
        hosts = json.load(figures)["hosts"]
    return lxml.html.fromstring(raw), raw, hosts


def by_class(element, name):
    return element.xpath(".//*[contains(concat(' ', normalize-space(@class), ' '), ' %s ')]" % name)


def extent(groups):
    """The leftmost and rightmost x of the rectangles in these groups."""
    rects = [rect for group in groups for rect in ([group] if group.tag.endswith("rect") else group.xpath(".//rect"))]
    if not rects:
        return None
    left = min(float(rect.get("x")) for rect in rects)
    right = max(float(rect.get("x")) + float(rect.get("width")) for rect in rects)
    return left, right


def status_lane(document):
    lanes = by_class(document, "status-lane")
    if len(lanes) != 1:
        fail("not one status lane but %d" % len(lanes))
    lane = lanes[0]
    whole = extent(by_class(lane, "unknown-shape") + by_class(lane, "up-shape") + by_class(lane, "outage-shape"))
    if whole is None:
        fail("the status lane holds no shape")
    return lane, whole


def near(a, b):
    return abs(a - b) <= TOLERANCE


def check_quick_start(kvlnreport, work):
    write_history(os.path.join(work, "web01.txt"), "2026/12/01 08:00:00:000", "2026/12/01 08:00:33:577",
                  QUICK_START)
    document, _, hosts = report(kvlnreport, work, ["web01.txt"])
    lane, (left, right) = status_lane(document)
    share = hosts[0]["unknown_ms"] / hosts[0]["window"]["duration_ms"]
    boundary = left + (right - left) * share
    unknown = extent(by_class(lane, "unknown-shape"))
    up = extent(by_class(lane, "up-shape"))
    if unknown is None or up is None:
        fail("the quick start's page has no unknown or no up stretch")
    if not (near(unknown[0], left) and near(unknown[1], boundary)):
        fail("the unknown stretch runs from %.1f to %.1f, not from %.1f to %.1f" % (unknown + (left, boundary)))
    if not (near(up[0], boundary) and near(up[1], right)):
        fail("the up stretch runs from %.1f to %.1f, not from %.1f (where the unknown one ends) to %.1f"
             % (up + (boundary, right)))


def tick_places(lane):
    places = [float(line.get("x1")) for line in lane.xpath(".//line")]
    places += [float(rect.get("x")) + float(rect.get("width")) / 2 for rect in lane.xpath(".//rect")]
    return places


def check_poll_at_the_end(kvlnreport, work):
    write_history(os.path.join(work, "end.txt"), "2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000",
                  POLL_AT_THE_END)
    document, _, _ = report(kvlnreport, work, ["end.txt"])
    _, (left, right) = status_lane(document)
    lanes = by_class(document, "poll-lane")
    if len(lanes) != 1:
        fail("not one poll lane but %d" % len(lanes))
    dots = lanes[0].xpath(".//circle") + by_class(lanes[0], "auto-recovery")
    if dots:
        fail("%d automatic-recovery dot(s) for a history without any" % len(dots))
    ticks = tick_places(lanes[0])
    # A tick stands for the polls of a stretch of the lane: 1/500 of it here.
    resolution = (right - left) / 500 + TOLERANCE
    if not ticks or abs(max(ticks) - right) > resolution:
        fail("the poll at the window's end has no tick at the lane's end (%.1f); ticks at %s" % (right, ticks))
    if not any(abs(tick - (left + right) / 2) <= resolution for tick in ticks):
        fail("the poll in the middle of the window has no tick there; ticks at %s" % ticks)


def check_markup_name(kvlnreport, work):
    events = [("2026/12/01 08:00:00:000", "UP            ", PIECE),
              ("2026/12/01 08:10:00:000", "DOWN          ", PIECE)]
    write_history(os.path.join(work, MARKUP_NAME), "2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000", events)
    write_history(os.path.join(work, "web01.txt"), "2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000",
                  events[:1])
    document, raw, _ = report(kvlnreport, work, [MARKUP_NAME, "web01.txt"])
    if b"R&D<b>" in raw or b"<b>.txt" in raw:
        fail("the name %r stands unescaped in the page" % MARKUP_NAME)
    texts = [text for text in document.itertext() if "R&D" in text]
    texts += [value for element in document.iter() for value in element.attrib.values() if "R&D" in value]
    broken = [text for text in texts if MARKUP_NAME not in text]
    if broken:
        fail("the name %r shows cut or changed: %r" % (MARKUP_NAME, broken))
    rankings = [table for table in document.xpath("//table")
                if MARKUP_NAME in table.text_content() and "web01.txt" in table.text_content()]
    if not rankings:
        fail("no table ranks the two hosts by their names as given")
    if not any(MARKUP_NAME in heading.text_content() for heading in document.xpath("//h2")):
        fail("no heading names the host %r" % MARKUP_NAME)


def fleet_history(start_hour, hours, outages, seed):
    """Events of a host up from its window's start, down now and then for a
    few seconds, as (time, label, piece)."""
    start = datetime.datetime(2026, 12, 1, start_hour)
    stamp = lambda moment: moment.strftime("%Y/%m/%d %H:%M:%S:") + "%03d" % (moment.microsecond // 1000)
    rng = random.Random(seed)
    downs = sorted(rng.sample(range(hours * 3600 // 30), outages))
    events = [(stamp(start), "UP            ", PIECE)]
    for slot in downs:
        down = start + datetime.timedelta(seconds=slot * 30 + rng.randint(1, 5))
        events.append((stamp(down), "DOWN          ", PIECE))
        events.append((stamp(down + datetime.timedelta(seconds=rng.randint(1, 20))), "UP            ", PIECE))
    return stamp(start), stamp(start + datetime.timedelta(hours=hours)), events


def check_fleet_lanes(kvlnreport, work):
    files = []
    for name, start_hour, hours, outages in (("a.txt", 0, 24, 2000), ("b.txt", 6, 12, 900), ("c.txt", 2, 20, 40)):
        start, end, events = fleet_history(start_hour, hours, outages, len(files) + 1)
        write_history(os.path.join(work, name), start, end, events)
        files.append(name)
    document, _, hosts = report(kvlnreport, work, files)
    figures = {host["name"]: host for host in hosts}
    begin = min(datetime.datetime.strptime(h["window"]["from"]["time"][:19], "%Y/%m/%d %H:%M:%S") for h in hosts)
    finish = max(datetime.datetime.strptime(h["window"]["to"]["time"][:19], "%Y/%m/%d %H:%M:%S") for h in hosts)
    axis = document.xpath("//svg[@class='fleet-timeline']//g[@class='axis']/line")[0]
    left, right = float(axis.get("x1")), float(axis.get("x2"))
    place = lambda moment: left + (right - left) * (moment - begin).total_seconds() / (finish - begin).total_seconds()
    lanes = document.xpath("//g[@class='fleet-lane']")
    if len(lanes) != len(files):
        fail("%d lanes on the shared timeline for %d hosts" % (len(lanes), len(files)))
    for lane in lanes:
        host = figures[lane.xpath("string(.//a//title)")]
        window = extent(by_class(lane, "unknown-shape") + by_class(lane, "up-shape"))
        start = datetime.datetime.strptime(host["window"]["from"]["time"][:19], "%Y/%m/%d %H:%M:%S")
        end = datetime.datetime.strptime(host["window"]["to"]["time"][:19], "%Y/%m/%d %H:%M:%S")
        if not (near(window[0], place(start)) and near(window[1], place(end))):
            fail("%s: its lane spans %.1f to %.1f, its window %.1f to %.1f" % (host["name"], window[0], window[1],
                                                                             place(start), place(end)))
        drawn = sum(float(rect.get("width")) for rect in lane.xpath(".//rect[@class='outage']"))
        share = (window[1] - window[0]) * host["down_ms"] / host["window"]["duration_ms"]
        if abs(drawn - share) > 1:
            fail("%s: %.2f units drawn down for %.2f down (%d outages)" % (host["name"], drawn, share,
                                                                          host["outages"]["count"]))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        import lxml.html  # noqa: F401
    except ImportError:
        print("check_page_places: python3-lxml is not installed (scripts/install-deps --test)")
        sys.exit(SKIP)
    kvlnreport = os.path.abspath(sys.argv[1])
    for check in (check_quick_start, check_poll_at_the_end, check_markup_name, check_fleet_lanes):
        with tempfile.TemporaryDirectory() as work:
            check(kvlnreport, work)
    print("check_page_places: the page draws and names everything where the figures say")


if __name__ == "__main__":
    main()
