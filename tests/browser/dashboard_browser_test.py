#!/usr/bin/env python3
"""The operator dashboard in a real browser: Debian's chromium driven through chromedriver.

Starts waspparty-service on a fixture database whose numbers were counted by hand, signs in,
reads every chart, changes the period, filters the table, exports CSV and signs out. Exits 77
(skipped) when chromium, chromedriver or selenium is missing.
"""
import argparse
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

SKIP = 77
OPERATOR = "ops"
PASSWORD = "operator-password-7"


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    skip("python3-selenium is not installed")


def event(kind, session, created, *params):
    texts = {"deviceToken": None, "eventType": kind, "sessionGuid": session, "appId": None,
             "installationGuid": None, "userGuid": None, "advGuid": "", "googleCID": None}
    for i in range(10):
        texts[f"param{i + 1}"] = params[i] if i < len(params) else None
    texts["createdAt"] = created
    return texts


# The same week as the C++ report test: in Europe/Berlin, sessions A and B on the 20th (B at
# 23:50 local, riding past midnight), C on the 23rd, D (device clock ahead) on the 24th.
WEEK = [
    event(5, "A", "2026-12-20T09:00:00.000Z", "FirstSession"),
    event(26, "A", "2026-12-20T09:00:01.000Z", "Yes"),
    event(39, "A", "2026-12-20T09:01:00.000Z", "Manual"),
    event(40, "A", "2026-12-20T09:03:00.000Z", "Complete"),
    event(27, "A", "2026-12-20T09:04:00.000Z", "Button", "Click", "Login"),
    event(6, "A", "2026-12-20T09:05:00.000Z", "FirstSession", None, "45"),
    event(5, "B", "2026-12-20T22:50:00.000Z", "NextSession"),
    event(26, "B", "2026-12-20T22:50:01.000Z", "No"),
    event(39, "B", "2026-12-20T23:05:00.000Z", "Manual"),
    event(40, "B", "2026-12-20T23:08:00.000Z", "Complete"),
    event(6, "B", "2026-12-20T23:10:00.000Z", "NextSession", None, "1200"),
    event(5, "C", "2026-12-22T23:30:00.000Z", "NextSession"),
    event(26, "C", "2026-12-22T23:30:01.000Z", "No"),
    event(39, "C", "2026-12-22T23:31:00.000Z", "Manual"),
    event(6, "C", "2026-12-22T23:32:30.000Z", "NextSession", None, "90"),
    event(23, "C", "2026-12-22T23:33:00.000Z", "<script>window.__dashboardXss = 1</script>",
          "=HYPERLINK(\"http://example.com\")"),
]
AHEAD = [event(5, "D", "2027-03-01T00:00:00.000Z", "NextSession")]


def find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def check(condition, what):
    if not condition:
        raise AssertionError(what)
    print(f"ok: {what}")


class Run:
    def __init__(self, service_exe, screenshot):
        self.exe = service_exe
        self.screenshot = screenshot
        self.dir = tempfile.mkdtemp(prefix="wasp-dashboard-")
        self.db = os.path.join(self.dir, "service.db")
        self.server = None
        self.driver = None

    def service(self, *args):
        return subprocess.run([self.exe, *args], check=True, capture_output=True, text=True)

    def prepare(self):
        secret = os.path.join(self.dir, "client.secret")
        self.service("newclient", "--secret-file", secret, "--id", "app-1")
        for name, batch, received in (("week.json", WEEK, "2026-12-25T12:00:00.000Z"),
                                      ("ahead.json", AHEAD, "2026-12-24T08:00:00.000Z")):
            path = os.path.join(self.dir, name)
            with open(path, "w") as f:
                json.dump(batch, f)
            self.service("import", "--db", self.db, "--batch", path, "--received-at", received)
        pw = os.path.join(self.dir, "operator.pw")
        with open(pw, "w") as f:
            f.write(PASSWORD + "\n")
        os.chmod(pw, 0o600)
        self.service("addoperator", "--db", self.db, "--name", OPERATOR, "--password-file", pw,
                     "--time-zone", "Europe/Berlin", "--iterations", "1000")
        self.server = subprocess.Popen(
            [self.exe, "serve", "--db", self.db, "--client", "app-1", "--client-secret-file",
             secret], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.base = self.server.stdout.readline().strip()
        check(self.base.startswith("http://127.0.0.1:"), f"service up at {self.base}")

    def browser(self):
        chromium = find_browser()
        driver_path = shutil.which("chromedriver")
        if not chromium or not driver_path:
            skip("chromium or chromedriver is not installed")
        opts = webdriver.ChromeOptions()
        opts.binary_location = chromium
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1400,1800",
                     f"--user-data-dir={os.path.join(self.dir, 'profile')}"):
            opts.add_argument(flag)
        # Chromium refuses to start as root with its sandbox on.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            opts.add_argument("--no-sandbox")
        try:
            self.driver = webdriver.Chrome(service=Service(driver_path), options=opts)
        except Exception as e:  # the browser cannot start here at all
            skip(f"chromium does not start: {str(e).splitlines()[0]}")
        self.driver.set_page_load_timeout(30)

    def values(self, chart):
        bars = self.driver.find_elements(By.CSS_SELECTOR, f"#chart-{chart} g.bar")
        return [(b.get_attribute("data-label"), int(b.get_attribute("data-value"))) for b in bars]

    def fetch(self, path, cookie=None, data=None):
        req = urllib.request.Request(self.base + path, data=data)
        if cookie:
            req.add_header("Cookie", f"wp_session={cookie}")
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return r.status, r.read().decode()
        except urllib.error.HTTPError as e:
            return e.code, e.read().decode()

    def wait(self, condition):
        WebDriverWait(self.driver, 20).until(lambda _: condition())

    def submit(self, button_id):
        # A click only starts the navigation: wait until the old page is gone.
        old = self.driver.find_element(By.TAG_NAME, "html")
        self.driver.find_element(By.ID, button_id).click()
        WebDriverWait(self.driver, 20).until(lambda _: self.stale(old))
        self.wait(lambda: self.driver.execute_script("return document.readyState") == "complete")

    @staticmethod
    def stale(element):
        try:
            element.is_enabled()
            return False
        except Exception:
            return True

    def show(self, kind, day, zone="Europe/Berlin"):
        d = self.driver
        Select(d.find_element(By.ID, "period-kind")).select_by_value(kind)
        date = d.find_element(By.ID, "period-date")
        # A date input takes typed digits in the browser's own order; set it directly.
        d.execute_script("arguments[0].value = arguments[1]", date, day)
        tz = d.find_element(By.ID, "period-tz")
        tz.clear()
        tz.send_keys(zone)
        self.submit("show")

    def run(self):
        self.prepare()
        self.browser()
        d = self.driver
        status, body = self.fetch("/dashboard/")
        check(status == 200 and "Operator sign-in" in body,
              "a request without the session cookie gets the sign-in page")

        d.get(self.base + "/dashboard/")
        check("Operator sign-in" in d.page_source, "the browser lands on the sign-in page")
        d.find_element(By.ID, "name").send_keys(OPERATOR)
        d.find_element(By.ID, "password").send_keys("not-the-password")
        self.submit("signin")
        check("Wrong name or password." in d.page_source, "a wrong password is refused")
        d.find_element(By.ID, "name").send_keys(OPERATOR)
        d.find_element(By.ID, "password").send_keys(PASSWORD)
        self.submit("signin")
        self.wait(lambda: d.find_elements(By.ID, "chart-sessions"))
        check(d.find_elements(By.ID, "chart-sessions"), "signed in: the charts page shows")

        self.show("week", "2026-12-24")
        check(self.values("sessions") == [("2026-12-18", 0), ("2026-12-19", 0), ("2026-12-20", 2),
                                          ("2026-12-21", 0), ("2026-12-22", 0), ("2026-12-23", 1),
                                          ("2026-12-24", 1)], "sessions per Berlin day")
        check(self.values("funnel") == [("session started", 4), ("ride started", 3),
                                        ("ride finished", 2)], "the ride funnel")
        check([v for _, v in self.values("lengths")] == [0, 1, 1, 0, 0, 1], "session lengths")
        check(self.values("gamepad") == [("Yes", 1), ("No", 2)], "gamepad share")
        check(self.values("registration") == [("Button: Login", 1)], "registration steps")
        rendered = d.find_elements(By.CSS_SELECTOR, "#chart-funnel rect")
        check(len(rendered) == 3 and all(r.size["width"] > 0 for r in rendered),
              "the funnel's bars are drawn")
        if self.screenshot:
            d.save_screenshot(self.screenshot)
            print(f"screenshot: {self.screenshot}")

        self.show("day", "2026-12-20")
        check(self.values("sessions") == [("2026-12-20", 2)], "one day: the 20th in Berlin")
        self.show("day", "2026-12-20", "UTC")
        check(self.values("funnel")[0] == ("session started", 2), "the same day in UTC")
        self.show("week", "2026-12-24", "UTC")
        check(self.values("sessions")[4:] == [("2026-12-22", 1), ("2026-12-23", 0),
                                              ("2026-12-24", 1)], "the week in UTC")

        Select(d.find_element(By.ID, "filter-type")).select_by_value("39")
        self.submit("filter-apply")
        rows = d.find_elements(By.CSS_SELECTOR, "#event-table tbody tr")
        sessions = [r.find_elements(By.TAG_NAME, "td")[3].text for r in rows]
        check(sessions == ["C", "B", "A"], "the table filtered by type")
        session = d.find_element(By.ID, "filter-session")
        session.send_keys("B")
        self.submit("filter-apply")
        check(len(d.find_elements(By.CSS_SELECTOR, "#event-table tbody tr")) == 1,
              "the table filtered by type and session")

        Select(d.find_element(By.ID, "filter-type")).select_by_value("")
        d.find_element(By.ID, "filter-session").clear()
        self.submit("filter-apply")
        check(d.execute_script("return window.__dashboardXss") is None and
              "<script>window.__dashboardXss = 1</script>" in d.find_element(
                  By.ID, "event-table").text, "an event's script tag shows as text")

        cookie = d.get_cookie("wp_session")
        check(cookie and cookie.get("httpOnly") and cookie.get("sameSite") == "Strict",
              "the session cookie is HttpOnly and SameSite=Strict")
        href = d.find_element(By.ID, "export").get_attribute("href")
        status, body = self.fetch(urllib.parse.urlparse(href).path + "?" +
                                  urllib.parse.urlparse(href).query, cookie["value"])
        table = list(csv.reader(io.StringIO(body)))
        check(status == 200 and table[0][:4] == ["id", "time", "receivedAt", "eventType"] and
              len(table) == len(WEEK) + len(AHEAD) + 1, "CSV export of the table")
        check(any(cell.startswith("'=HYPERLINK") for row in table for cell in row),
              "a formula cell is neutralised in the CSV")

        status, _ = self.fetch("/dashboard/signout", cookie["value"], data=b"csrf=")
        check(status == 403, "a forged sign-out form without the CSRF token is refused")
        self.submit("signout")
        check("Operator sign-in" in d.page_source, "signed out")
        d.get(self.base + "/dashboard/")
        check("Operator sign-in" in d.page_source, "after signing out the page asks again")

    def close(self):
        if self.driver:
            self.driver.quit()
        if self.server:
            self.server.terminate()
            self.server.wait(timeout=10)
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", required=True, help="the waspparty-service executable")
    parser.add_argument("--screenshot", help="also save a PNG of the week's charts here")
    args = parser.parse_args()
    run = Run(args.service, args.screenshot)
    try:
        run.run()
    finally:
        run.close()
    print("dashboard browser test passed")


if __name__ == "__main__":
    main()
