#!/usr/bin/python3
"""The score service's pages in headless Chromium (Debian's chromium,
chromium-driver and python3-selenium): at 1280 and 390 px wide, "/" and
today's "/daily/DATE" load without console errors, fit the width, and their
tables hold the rows of /api/v1/tables; the page of a verified game (one at
least must be) draws every word's path on its final board, and one path on
the board before its first word.

    scored_web.py BASE_URL [SCREENSHOT_DIR]
"""
import json
import os
import sys
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

WIDTHS = (1280, 390)


def browser(width):
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--hide-scrollbars", f"--window-size={width},900", "--force-device-scale-factor=1"):
        opts.add_argument(arg)
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


def rows_in_page(driver, section):
    rows = []
    for tr in driver.find_elements(By.CSS_SELECTOR, f"section#{section} tbody tr"):
        cells = {td.get_attribute("class").split()[-1]: td for td in tr.find_elements(By.TAG_NAME, "td")}
        link = cells["verified"].find_elements(By.TAG_NAME, "a")
        rows.append({
            "name": cells["name"].get_attribute("textContent"),
            "location": cells["location"].get_attribute("textContent"),
            "word": cells["word"].get_attribute("textContent"),
            "score": int(cells["score"].get_attribute("textContent")),
            "verified": cells["verified"].get_attribute("textContent") != "",
            "game": int(link[0].get_attribute("href").rsplit("/", 1)[1]) if link else None,
        })
    return rows


def game_paths(driver):
    return len(driver.find_elements(By.CSS_SELECTOR, "svg.board polyline.path"))


def main():
    base, shots = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "")
    with urllib.request.urlopen(base + "/api/v1/tables") as answer:
        api = json.load(answer)
    if not api["best"]:
        print("scored_web.py: the service holds no plays:", api)
        return 1
    failures = []
    games = [r["game"] for r in api["best"] + api["daily"]["rows"] if r["verified"] and r["game"]]
    if not games:
        print("scored_web.py: no verified play:", api)
        return 1
    game = "/game/%d" % games[0]
    pages = (("/", "tables", {"current": api["current"], "best": api["best"], "daily": api["daily"]["rows"]}),
             ("/daily/" + api["daily"]["date"], "daily", {"daily": api["daily"]["rows"]}),
             (game, "game-final", None), (game + "/1", "game-word", None))
    for width in WIDTHS:
        driver = browser(width)
        try:
            for path, shot, tables in pages:
                driver.get(base + path)
                if tables is None:
                    words = len(driver.find_elements(By.CSS_SELECTOR, "#words li"))
                    want = words if shot == "game-final" else 1
                    if words == 0 or game_paths(driver) != want:
                        failures.append(f"{path} at {width}px: {game_paths(driver)} paths for {words} words")
                for section, rows in (tables or {}).items():
                    seen = rows_in_page(driver, section)
                    if seen != rows:
                        failures.append(f"{path} at {width}px: table {section} {seen} != API {rows}")
                errors = [e for e in driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
                if errors:
                    failures.append(f"{path} at {width}px: console: {errors}")
                fits = driver.execute_script(
                    "return document.documentElement.scrollWidth <= window.innerWidth")
                if not fits:
                    failures.append(f"{path} at {width}px: wider than the window")
                if shots:
                    height = driver.execute_script("return document.documentElement.scrollHeight")
                    driver.set_window_size(width, max(600, height))
                    driver.save_screenshot(os.path.join(shots, f"web-{shot}-{width}.png"))
                    driver.set_window_size(width, 900)
        finally:
            driver.quit()
    for f in failures:
        print("scored_web.py:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
