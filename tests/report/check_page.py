#!/usr/bin/python3
"""Checks kvlnreport's page: its structure, read with a real HTML parser, and,
with --render, what headless Chromium makes of it.

    check_page.py [--render] KVLNREPORT

Four small histories, their record piece holding markup characters, are
reported into a page of the fleet, and the first alone into a page of one
host. The structure check wants, per host, the status, link, poll and axis
lanes, one outage shape per outage with its tooltip, for a window of two days
or more a row of one cell per day with its figures, and every text of the
input shown as it was (so escaped in the markup). The fleet page must hold
the shared timeline with one lane per host that was down, worst first, and
the host that was up throughout folded into a line; an incident band in each
lane of an incident and the numbered incidents above the lanes; the grid of
hosts by days; the ranking; each host's section inside a <details>; and every
link to a place in the page must lead to one. Neither page may run or load
anything. The render check wants the same in the DOM that Chromium built,
and a screenshot that is not blank. Exits 77 (skipped) when a tool is
missing.
"""

import os
import subprocess
import sys
import tempfile

SKIP = 77
PIECE = 'web01<b>&"\'x'  # one host by its name alone, whatever the event's shape of piece

HISTORIES = {
    "web01.txt": (
        "2026/12/01 08:00:00:000",
        "2026/12/01 09:00:00:000",
        [
            ("08:00:05:000", "UP            "),
            ("08:05:00:000", "ICMP SEND     "),
            ("08:10:00:000", "UP -> DOWN    "),
            ("08:10:00:200", "DOWN          "),
            ("08:20:00:000", "UP            "),
            ("08:20:00:100", "DOWN -> UP    "),
            ("08:30:00:000", "DOWN          "),
            ("08:31:00:000", "UP            "),
            ("08:40:00:000", "AUTO RECOVERY "),
            ("08:55:00:000", "DOWN          "),
        ],
    ),
    "db01.txt": (
        "2026/12/01 08:00:00:000",
        "2026/12/04 08:00:00:000",
        [("10:00:00:000", "DOWN          "), ("14:00:00:000", "UP            ")],
    ),
    # Down with web01 (08:15) and with db01 (13:00): two incidents.
    "gw01.txt": (
        "2026/12/01 08:00:00:000",
        "2026/12/04 08:00:00:000",
        [("08:00:01:000", "UP            "), ("08:15:00:000", "DOWN          "), ("08:16:00:000", "UP            "),
         ("13:00:00:000", "DOWN          "), ("15:00:00:000", "UP            ")],
    ),
    "idle.txt": ("2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000", [("08:00:00:000", "UP            ")]),
}
OUTAGES = {"web01.txt": 3, "db01.txt": 1, "gw01.txt": 2, "idle.txt": 0}
# One cell per calendar day, from the window of two days or more.
DAYS = {"web01.txt": [], "db01.txt": ["day-low", "day-full", "day-full", "day-full"],
        "gw01.txt": ["day-low", "day-full", "day-full", "day-full"], "idle.txt": []}
DAY_CELLS = "//span[starts-with(@class, 'day ')]"
# The fleet page: the lanes worst first, the bands in each, the folded line.
LANES = ["db01.txt", "gw01.txt", "web01.txt"]
BANDS = {"db01.txt": 1, "gw01.txt": 2, "web01.txt": 1}
FOLDED = ["1 host up throughout"]
INCIDENTS = 2
# Above the lanes, the numbers of the incidents wide enough for one: the
# first (db01 and gw01, five hours); the second (web01 and gw01) lasts ten
# minutes of three days.
NUMBERED = ["1"]


def fail(message):
    print("check_page: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def write_histories(work):
    for name, (start, end, events) in HISTORIES.items():
        header = "from [%s] to [%s] vm (kvlnscan Ver 1.0 S)" % (start, end)
        day = start[:10]
        lines = [header, "-" * len(header)]
        lines += ["%s %s,%s[%s]," % (day, time, label, PIECE) for time, label in events]
        with open(os.path.join(work, name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


def make_page(kvlnreport, work, files, name):
    page = os.path.join(work, name)
    subprocess.run([kvlnreport, "--html", page] + files, cwd=work, check=True, stdout=subprocess.DEVNULL)
    return page


def make_pages(kvlnreport, work):
    """The fleet page of every history and the page of the first alone."""
    write_histories(work)
    return make_page(kvlnreport, work, list(HISTORIES), "fleet.html"), make_page(kvlnreport, work, ["web01.txt"],
                                                                                   "web01.html")


def read_page(html):
    import lxml.html
    with open(html, "rb") as page:
        raw = page.read()
    return raw, lxml.html.fromstring(raw)


def check_quiet(raw, document, name):
    """Escaped, printable on A4 landscape, and nothing run or loaded."""
    if b"<b>&" in raw:
        fail(name + ": a text of the input stands unescaped in the page")
    if "size: A4 landscape" not in "".join(document.xpath("//style/text()")):
        fail(name + ": no A4 landscape print style")
    if document.xpath("//script") or document.xpath("//*[@src]") or document.xpath("//link"):
        fail(name + ": the page loads or runs something")
    handlers = [key for element in document.iter() for key in element.attrib if key.lower().startswith("on")]
    links = [value for element in document.iter() for value in element.attrib.values()
             if value.strip().lower().startswith("javascript:")]
    if handlers or links:
        fail("%s: the page runs something: %s" % (name, handlers + links))


def check_structure(fleet, alone):
    try:
        import lxml.html  # noqa: F401
    except ImportError:
        print("check_page: python3-lxml is not installed (scripts/install-deps --extra)")
        sys.exit(SKIP)
    raw, document = read_page(alone)
    check_quiet(raw, document, "the page of one host")
    sections = document.xpath("//section[@class='host']")
    if len(sections) != 1 or document.xpath("//details") or document.xpath("//svg[@class='fleet-timeline']"):
        fail("the page of one host is not that host's section alone")
    check_section(sections[0], "web01.txt")
    raw, document = read_page(fleet)
    check_quiet(raw, document, "the fleet page")
    sections = document.xpath("//section[@class='host']")
    if [s.xpath("string(details/summary/h2/text())").strip() for s in sections] != list(HISTORIES):
        fail("not one folded section per host in input order")
    for section, name in zip(sections, HISTORIES):
        check_section(section, name)
    check_fleet(document)


def check_links(document):
    """Every link to a place in the page leads to the section of the host it
    names (the host's full name is the link's text, or its tooltip's)."""
    sections = {section.get("id"): section.xpath("string(.//h2/text())").strip()
                for section in document.xpath("//section[@class='host']")}
    links = document.xpath("//a[starts-with(@href, '#')]")
    for link in links:
        titles = link.xpath(".//title/text()")
        name = titles[0] if titles else link.text_content()
        place = sections.get(link.get("href")[1:])
        if place != name:
            fail("the link to %s named %r leads to %r" % (link.get("href"), name, place))
    return len(links)


def check_fleet(document):
    ids = document.xpath("//@id")
    if len(ids) != len(set(ids)):
        fail("ids given twice in the page: %s" % sorted({i for i in ids if ids.count(i) > 1}))
    lanes = document.xpath("//g[@class='fleet-lane']")
    names = [lane.xpath("string(a/text/text())") for lane in lanes]
    if names != LANES:
        fail("the shared timeline's lanes are %s, not %s" % (names, LANES))
    for lane, name in zip(lanes, LANES):
        bands = lane.xpath(".//rect[@class='incident-band']")
        if len(bands) != BANDS[name] or not all(band.xpath("string(title)").startswith("incident ") for band in bands):
            fail("%s: %d incident bands, not %d" % (name, len(bands), BANDS[name]))
        if len(lane.xpath(".//rect[@class='outage']")) < 1:
            fail(name + ": a lane without its outages")
    folded = [" ".join(line.xpath("string(text[@class='folded-label'])").split())
              for line in document.xpath("//g[@class='folded-lane']")]
    if folded != FOLDED:
        fail("the folded lines are %s, not %s" % (folded, FOLDED))
    strip = document.xpath("//g[@class='incident-strip']")
    numbers = [text for line in strip for text in line.xpath("text[@class='incident-number']/text()")]
    if len(strip) != 1 or len(strip[0].xpath("rect[@class='incident-band']")) != INCIDENTS or numbers != NUMBERED:
        fail("the incidents above the lanes are not the %d numbered %s" % (INCIDENTS, NUMBERED))
    if len(document.xpath("//table[@class='incidents']/tbody/tr")) != INCIDENTS:
        fail("the table of incidents has not one row per incident")
    grid = document.xpath("//table[@class='day-grid']/tbody/tr")
    if [len(row.xpath("td")) for row in grid] != [4] * len(LANES):
        fail("the grid of days has not a row of four days per host that was down")
    ranked = document.xpath("//table[@class='ranking']/tbody/tr/td/a/@href")
    if sorted(ranked) != ["#host-%d" % n for n in range(1, len(HISTORIES) + 1)]:
        fail("the ranking does not link every host to its section: %s" % ranked)
    # The ranking, the lanes, the grid's rows and the incidents link hosts.
    if check_links(document) < len(HISTORIES) + 2 * len(LANES):
        fail("fewer links to the hosts' sections than hosts named")


def check_section(section, name):
    svg = section.xpath(".//svg")
    if len(svg) != 1:
        fail(name + ": not one timeline")
    for lane in ("status-lane", "link-lane", "poll-lane", "axis"):
        if len(svg[0].xpath(".//g[contains(concat(' ', @class, ' '), ' %s ')]" % lane)) != 1:
            fail("%s: no %s" % (name, lane))
    outages = svg[0].xpath(".//rect[@class='outage']")
    if len(outages) != OUTAGES[name]:
        fail("%s: %d outage shapes for %d outages" % (name, len(outages), OUTAGES[name]))
    for outage in outages:
        tooltip = outage.xpath("string(title)")
        if not tooltip.startswith("outage ") or " to " not in tooltip or ":" not in tooltip[-12:]:
            fail("%s: an outage without its tooltip: %r" % (name, tooltip))
    if len(svg[0].xpath(".//g[@class='axis']/text")) < 2:
        fail(name + ": an axis without labels")
    if section.xpath("string(.//h2/span[@class='piece'])") != PIECE:
        fail(name + ": the piece is not shown as it was written")
    rows = section.xpath(".//table[@class='outages']//tr")
    if len(rows) != (OUTAGES[name] + 1 if OUTAGES[name] else 0) or (
            not OUTAGES[name] and not section.xpath(".//p[@class='no-outage']")):
        fail(name + ": the outage table has not one row per outage")
    days = section.xpath("." + DAY_CELLS)
    if [day.get("class").split()[1] for day in days] != DAYS[name]:
        fail("%s: the row of days is not %s" % (name, DAYS[name]))
    if not all(day.get("title", "").startswith("2026/12/0") for day in days):
        fail(name + ": a day without its figures")


def chromium(arguments, work):
    profile = tempfile.mkdtemp(dir=work)
    command = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--hide-scrollbars"] + arguments
    return subprocess.run(command, cwd=work, check=True, timeout=90, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def check_rendered_sections(dom):
    sections = dom.xpath("//section[@class='host']")
    if len(sections) != len(HISTORIES):
        fail("the rendered page holds %d sections of hosts" % len(sections))
    for section, name in zip(sections, HISTORIES):
        shapes = len(section.xpath(".//rect[@class='outage']"))
        if shapes != OUTAGES[name]:
            fail("%s: the rendered section holds %d outage shapes, not %d" % (name, shapes, OUTAGES[name]))
        days = len(section.xpath("." + DAY_CELLS))
        if days != len(DAYS[name]):
            fail("%s: the rendered section holds %d day cells" % (name, days))


def check_render(fleet, work):
    if subprocess.run(["sh", "-c", "command -v chromium"], stdout=subprocess.DEVNULL).returncode != 0:
        print("check_page: chromium is not installed (scripts/install-deps --extra)")
        sys.exit(SKIP)
    try:
        import lxml.html
        from PIL import Image
    except ImportError:
        print("check_page: python3-lxml or python3-pil is not installed (scripts/install-deps --extra)")
        sys.exit(SKIP)
    url = "file://" + fleet
    dom = lxml.html.fromstring(chromium(["--dump-dom", url], work))
    if dom.xpath("//script"):
        fail("the rendered page holds a script")
    check_rendered_sections(dom)
    check_fleet(dom)
    shot = os.path.join(work, "shot.png")
    chromium(["--window-size=1200,900", "--screenshot=" + shot, url], work)
    with Image.open(shot) as image:
        colours = image.convert("RGB").getcolors(maxcolors=1 << 20) or []
    if len(colours) < 16:
        fail("the screenshot is blank or nearly so (%d colours)" % len(colours))
    if not any(r > 150 and g < 90 and b < 90 for _, (r, g, b) in colours):
        fail("the screenshot shows no red of an outage")
    if not any(r > 200 and 140 < g < 190 and b < 80 for _, (r, g, b) in colours):
        fail("the screenshot shows no band of an incident")


def main():
    arguments = sys.argv[1:]
    render = arguments[:1] == ["--render"]
    if render:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    with tempfile.TemporaryDirectory() as work:
        fleet, alone = make_pages(os.path.abspath(arguments[0]), work)
        if render:
            check_render(fleet, work)
        else:
            check_structure(fleet, alone)
    print("check_page: %s as expected" % ("the rendered page is" if render else "the page structure is"))


if __name__ == "__main__":
    main()
