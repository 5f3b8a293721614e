#!/usr/bin/python3
"""Checks kvlnreport's page: its structure, read with a real HTML parser, and,
with --render, what headless Chromium makes of it.

    check_page.py [--render] KVLNREPORT

Two small histories, one whose record piece holds markup characters, are
reported into a page. The structure check wants, per host, the status, link,
poll and axis lanes, one outage shape per outage with its tooltip, for a
window of two days or more a row of one cell per day with its figures, and
every text of the input shown as it was (so escaped in the markup). The
render check wants the same number of outage shapes and day cells in the DOM
that Chromium built, and a screenshot that is not blank. Exits 77 (skipped) when a tool is missing.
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
}
OUTAGES = {"web01.txt": 3, "db01.txt": 1}
# One cell per calendar day, from the window of two days or more.
DAYS = {"web01.txt": [], "db01.txt": ["day-low", "day-full", "day-full", "day-full"]}
DAY_CELLS = "//span[starts-with(@class, 'day ')]"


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


def make_page(kvlnreport, work):
    write_histories(work)
    page = os.path.join(work, "report.html")
    subprocess.run([kvlnreport, "--html", page] + list(HISTORIES), cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    return page


def check_structure(html):
    try:
        import lxml.html
    except ImportError:
        print("check_page: python3-lxml is not installed (scripts/install-deps --extra)")
        sys.exit(SKIP)
    with open(html, "rb") as page:
        raw = page.read()
    if b"<b>&" in raw:
        fail("a text of the input stands unescaped in the page")
    document = lxml.html.fromstring(raw)
    if "size: A4 landscape" not in "".join(document.xpath("//style/text()")):
        fail("no A4 landscape print style")
    if document.xpath("//script") or document.xpath("//*[@src]") or document.xpath("//link"):
        fail("the page loads or runs something")
    sections = document.xpath("//section[@class='host']")
    if [s.xpath("string(h2/text())").strip() for s in sections] != list(HISTORIES):
        fail("not one section per host in input order")
    for section, name in zip(sections, HISTORIES):
        check_section(section, name)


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
    if section.xpath("string(h2/span[@class='piece'])") != PIECE:
        fail(name + ": the piece is not shown as it was written")
    rows = section.xpath(".//table[@class='outages']//tr")
    if len(rows) != OUTAGES[name] + 1:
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


def check_render(html, work):
    if subprocess.run(["sh", "-c", "command -v chromium"], stdout=subprocess.DEVNULL).returncode != 0:
        print("check_page: chromium is not installed (scripts/install-deps --extra)")
        sys.exit(SKIP)
    try:
        import lxml.html
        from PIL import Image
    except ImportError:
        print("check_page: python3-lxml or python3-pil is not installed (scripts/install-deps --extra)")
        sys.exit(SKIP)
    url = "file://" + html
    dom = lxml.html.fromstring(chromium(["--dump-dom", url], work))
    shapes = len(dom.xpath("//rect[@class='outage']"))
    if shapes != sum(OUTAGES.values()):
        fail("the rendered page holds %d outage shapes, not %d" % (shapes, sum(OUTAGES.values())))
    days = len(dom.xpath(DAY_CELLS))
    if days != sum(len(cells) for cells in DAYS.values()):
        fail("the rendered page holds %d day cells" % days)
    shot = os.path.join(work, "shot.png")
    chromium(["--window-size=1200,900", "--screenshot=" + shot, url], work)
    with Image.open(shot) as image:
        colours = image.convert("RGB").getcolors(maxcolors=1 << 20) or []
    if len(colours) < 16:
        fail("the screenshot is blank or nearly so (%d colours)" % len(colours))
    if not any(r > 150 and g < 90 and b < 90 for _, (r, g, b) in colours):
        fail("the screenshot shows no red of an outage")


def main():
    arguments = sys.argv[1:]
    render = arguments[:1] == ["--render"]
    if render:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    with tempfile.TemporaryDirectory() as work:
        page = make_page(os.path.abspath(arguments[0]), work)
        if render:
            check_render(page, work)
        else:
            check_structure(page)
    print("check_page: %s as expected" % ("the rendered page is" if render else "the page structure is"))


if __name__ == "__main__":
    main()
