#!/usr/bin/env python3
"""Figures of the web build in headless chromium (no GPU), beside a bare emscripten program
built with the same emcc (web-bare.c: a 320 x 200 indexed screen painted each animation frame,
silence playing), all in one run: the browser's processor use in the main menu, in a level
standing and in a level where the group walks (Right and Left held in turns), the bytes sent
for the page's first load, the time from load to the first picture over a 20 Mbit/s line, and
machine seconds per wall second when the page plays a replay at full speed. Three rounds,
medians. With an older web build given as well, its figures are measured beside (served as its
own scripts/web.sh served it: the build folder, uncompressed).

    bench/web-figures.py BUILD_DIR WEB_BUILD_DIR [OLDER_WEB_BUILD_DIR]
"""
import functools
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "scripts"))
import browser_test  # noqa: E402
import cdp  # noqa: E402
serve_page = __import__("serve-page")

TICKS = os.sysconf("SC_CLK_TCK")
MEASURE_S = 8
ROUNDS = 3
LINE_BYTES_PER_S = 20e6 / 8


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICKS


def tree(root):
    pids, frontier = {root}, [root]
    while frontier:
        pid = frontier.pop()
        try:
            children = open("/proc/%d/task/%d/children" % (pid, pid)).read().split()
        except OSError:
            continue
        for child in children:
            pids.add(int(child))
            frontier.append(int(child))
    return pids


def core_share(browser, during=None):
    """The browser's processor use, in cores, over MEASURE_S; `during` runs meanwhile."""
    start, wall = cpu_seconds(tree(browser.proc.pid)), time.time()
    if during:
        during(wall + MEASURE_S)
    time.sleep(max(0, wall + MEASURE_S - time.time()))
    return (cpu_seconds(tree(browser.proc.pid)) - start) / (time.time() - wall)


def walk(browser):
    def keys(until):
        arrows = [("ArrowRight", 39), ("ArrowLeft", 37)]
        turn = 0
        while time.time() < until - 0.1:
            code, vk = arrows[turn % 2]
            browser.key(code, code, vk, True)
            time.sleep(min(2.0, max(0, until - time.time() - 0.05)))
            browser.key(code, code, vk, False)
            turn += 1
    return keys


class Plain(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def site_of(web, build, work, name):
    """A folder served as the build's own script serves it, with the solutions beside."""
    root = os.path.join(web, "site") if os.path.isdir(os.path.join(web, "site")) else web
    site = os.path.join(work, name)
    os.mkdir(site)
    for f in os.listdir(root):
        if f.split(".")[-1] in ("html", "js", "wasm", "data"):
            os.symlink(os.path.join(root, f), os.path.join(site, f))
    os.symlink(os.path.join(build, "solutions"), os.path.join(site, "solutions"))
    if root != web:
        return serve_page.serve(site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Plain, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def first_load(browser, url, shown):
    """Bytes sent for the load and the seconds to the first picture, over the 20 Mbit/s line."""
    browser.call("Network.enable", session=True)
    browser.call("Network.setCacheDisabled", session=True, cacheDisabled=True)
    browser.call("Network.emulateNetworkConditions", session=True, offline=False, latency=20,
                 downloadThroughput=LINE_BYTES_PER_S, uploadThroughput=LINE_BYTES_PER_S)
    browser.call("Page.navigate", session=True, url="about:blank")
    browser.events = []
    start = time.time()
    browser.call("Page.navigate", session=True, url=url)
    browser_test.wait_for(browser, shown, 120)
    seconds = time.time() - start
    time.sleep(0.5)
    browser.evaluate("1")
    sent = sum(e["params"].get("encodedDataLength", 0) for e in browser.events
               if e.get("method") == "Network.loadingFinished")
    browser.events = None
    browser.call("Network.emulateNetworkConditions", session=True, offline=False, latency=0,
                 downloadThroughput=-1, uploadThroughput=-1)
    browser.call("Network.disable", session=True)
    return sent, seconds


def page_round(browser, base, figures):
    browser.call("Page.navigate", session=True, url=base + "?time-of-day=12:00:00")
    browser_test.wait_for(browser, "typeof Pibbets !== 'undefined' && Pibbets.lastScreen && "
                                   "Pibbets.lastScreen.seconds > 9", 60)
    browser.key("Enter", "Enter", 13, True)
    browser.key("Enter", "Enter", 13, False)
    time.sleep(2)
    figures.setdefault("menu", []).append(core_share(browser))
    browser.call("Page.navigate", session=True, url=base + "?level=1&difficulty=0")
    browser_test.wait_for(browser, "typeof Pibbets !== 'undefined' && Pibbets.lastScreen !== null", 60)
    time.sleep(3)
    figures.setdefault("standing", []).append(core_share(browser))
    figures.setdefault("walking", []).append(core_share(browser, walk(browser)))


def replay_speed(browser, base):
    start = time.time()
    browser.call("Page.navigate", session=True, url=base + "?replay=solutions/Level07.replay&fast=1")
    browser_test.wait_for(browser, "typeof Pibbets !== 'undefined' && Pibbets.exitCode !== null", 300)
    return browser.evaluate("Pibbets.lastScreen.seconds") / (time.time() - start)


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    older = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp(prefix="pibbets-web-bench-")
    bare = os.path.join(work, "bare")
    os.mkdir(bare)
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run(["emcc", "-O2", os.path.join(here, "web-bare.c"), "-o", os.path.join(bare, "bare.js")],
                   check=True, env=dict(os.environ, NODE_PATH="/usr/share/nodejs"))
    os.symlink(os.path.join(here, "web-bare.html"), os.path.join(bare, "index.html"))
    servers = {"bare": serve_page.serve(bare), "page": site_of(web, build, work, "page")}
    if older:
        servers["older-page"] = site_of(older, build, work, "older")
    bases = {k: "http://127.0.0.1:%d/index.html" % s.server_port for k, s in servers.items()}
    os.environ["PIBBETS_BROWSER_PROFILE"] = os.path.join(work, "profile")
    browser = cdp.Browser()
    figures = {k: {} for k in servers}
    try:
        for _ in range(ROUNDS):
            browser.call("Page.navigate", session=True, url=bases["bare"])
            browser_test.wait_for(browser, "Module.frames > 10", 30)
            time.sleep(2)
            figures["bare"].setdefault("cpu", []).append(core_share(browser))
            for name in servers:
                if name != "bare":
                    page_round(browser, bases[name], figures[name])
        for name in servers:
            shown = "Module.frames > 0" if name == "bare" else "typeof Pibbets !== 'undefined' && Pibbets.lastScreen !== null"
            sent, seconds = first_load(browser, bases[name], shown)
            print("web-%s-download-kb %.0f" % (name, sent / 1024))
            print("web-%s-first-picture-at-20-mbit-ms %.0f" % (name, seconds * 1000))
        print("web-bare-cpu-cores %.3f" % statistics.median(figures["bare"]["cpu"]))
        for name in servers:
            if name == "bare":
                continue
            for what, shares in figures[name].items():
                share = statistics.median(shares)
                print("web-%s-%s-cpu-cores %.3f (%.2f of bare)"
                      % (name, what, share, share / statistics.median(figures["bare"]["cpu"])))
            print("web-%s-machine-s-per-wall-s %.1f" % (name, replay_speed(browser, bases[name])))
    finally:
        browser.close()
        for s in servers.values():
            s.shutdown()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
