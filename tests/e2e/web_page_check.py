#!/usr/bin/python3
"""Loads a board's web page in headless Chromium and holds it to its bulletins.

    web_page_check.py PAGE BULLETIN_BASE...

PAGE is index.html; each BULLETIN_BASE (node 1, 2, ...) names the node's
bulletins without extension (.BBS, .SCR). Checks that the page logs no console
error, that each node's table has the bulletin's rows one for one with the
same texts, that each cell's computed colour is the colour the colour
bulletin gives its column, and that at 360 px wide every column can be
scrolled into view. Prints what is wrong and exits 1, or exits 0.
"""
import os
import re
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The caller row's columns: width, and the fill a left-aligned text has.
COLUMNS = [(20, "."), (1, " "), (15, " "), (5, " "), (6, " "), (6, " "),
           (3, " "), (3, " "), (5, " "), (5, " "), (5, " ")]
# The colour file's escapes: bold foreground 30..37 on black, as a VGA shows them.
BRIGHT = {30: (85, 85, 85), 31: (255, 85, 85), 32: (85, 255, 85), 33: (255, 255, 85),
          34: (85, 85, 255), 35: (255, 85, 255), 36: (85, 255, 255), 37: (255, 255, 255)}
ESCAPE = re.compile(r"\x1b\[1;(\d+);40m")
# Code page 437's glyphs for the codes that Python's codec leaves as controls.
GLYPHS = dict(zip(range(32), " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
                              "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191"
                              "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"))
GLYPHS[127] = "\u2302"

problems = []


def as_shown(text):
    """Each character as a PC shows it."""
    return "".join(GLYPHS.get(ord(c), c) for c in text)


def rows_of(bulletin):
    """The caller rows: the lines between the head's second rule and the totals' rule."""
    lines = bulletin.split("\r\n")
    rows = []
    for line in lines[4:]:
        if line.startswith("---") or line.startswith("\u2500") or not line:
            break
        rows.append(line)
    return rows


def colours_of(colour_line):
    """Each character of the colour row and the colour it is drawn in."""
    drawn, colour, at = [], None, 0
    while at < len(colour_line):
        match = ESCAPE.match(colour_line, at)
        if match:
            colour = BRIGHT.get(int(match.group(1)))
            at = match.end()
        else:
            drawn.append((colour_line[at], colour))
            at += 1
    return drawn


def cells_of(row):
    """The texts of the columns, without their alignment's blanks and fill, and
    where each starts."""
    cells, at = [], 0
    for width, fill in COLUMNS:
        text = row[at:at + width]
        if fill != " ":
            text = text.rstrip(fill)
        stripped = text.strip(" ")
        cells.append((stripped, at + (text.index(stripped) if stripped else 0)))
        at += width
    return cells


def check_node(driver, number, base):
    plain = open(base + ".BBS", encoding="cp437", newline="").read()
    colour = open(base + ".SCR", encoding="cp437", newline="").read()
    rows = rows_of(plain)
    colour_rows = rows_of(colour)
    page_rows = driver.find_elements("css selector", f"section[aria-labelledby='node-{number}'] tbody tr")
    if len(page_rows) != len(rows):
        problems.append(f"node {number}: {len(page_rows)} rows in the page, {len(rows)} in the bulletin")
        return
    for index, (row, colour_row, page_row) in enumerate(zip(rows, colour_rows, page_rows)):
        drawn = colours_of(colour_row)
        page_cells = page_row.find_elements("css selector", "th, td")
        if len(page_cells) != len(COLUMNS):
            problems.append(f"node {number} row {index + 1}: {len(page_cells)} cells")
        for column, ((text, start), cell) in enumerate(zip(cells_of(as_shown(row)), page_cells)):
            shown = cell.get_attribute("textContent")
            if shown != text:
                problems.append(f"node {number} row {index + 1} column {column + 1}: page {shown!r}, bulletin {text!r}")
            if not text:
                continue
            expected = drawn[start][1]
            computed = cell.value_of_css_property("color")
            if computed not in (f"rgba({expected[0]}, {expected[1]}, {expected[2]}, 1)",
                                f"rgb({expected[0]}, {expected[1]}, {expected[2]})"):
                problems.append(f"node {number} row {index + 1} column {column + 1}: colour {computed}, bulletin {expected}")


def check_narrow(driver):
    driver.set_window_size(360, 800)
    width = driver.execute_script("return window.innerWidth")
    if driver.execute_script("return document.documentElement.scrollWidth") > width:
        problems.append("at 360 px the page itself is wider than the window")
    for heading in driver.find_elements("css selector", "thead th"):
        rect = driver.execute_script(
            "arguments[0].scrollIntoView({block: 'nearest', inline: 'nearest'});"
            "return arguments[0].getBoundingClientRect();", heading)
        if rect["left"] < 0 or rect["right"] > width + 0.5:
            problems.append(f"at 360 px column {heading.text!r} cannot be scrolled into view: {rect}")


def main():
    page, bases = sys.argv[1], sys.argv[2:]
    options = webdriver.ChromeOptions()
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    profile = tempfile.TemporaryDirectory(prefix="korvalt-chromium-")
    options.add_argument("--user-data-dir=" + profile.name)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.set_window_size(1200, 900)
        driver.get("file://" + os.path.abspath(page))
        for number, base in enumerate(bases, start=1):
            check_node(driver, number, base)
        if driver.execute_script("return document.scripts.length") != 0:
            problems.append("the page holds a script")
        check_narrow(driver)
        for entry in driver.get_log("browser"):
            if entry["level"] in ("SEVERE", "ERROR"):
                problems.append("console: " + entry["message"])
    finally:
        driver.quit()
        profile.cleanup()
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
