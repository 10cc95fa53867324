#!/usr/bin/env python3
"""Figures of the web build in headless chromium (no GPU): the page's download size
(compressed), the time from load to its first picture, the browser's processor use in a level
with music against the native window host's under Xvfb in the same run, and machine seconds
per wall second when the page plays a replay at full speed.

    bench/web-figures.py BUILD_DIR WEB_BUILD_DIR
"""
import gzip
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
import browser_test  # noqa: E402
import cdp  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
MEASURE_S = 10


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
        for child in open("/proc/%d/task/%d/children" % (pid, pid)).read().split():
            pids.add(int(child))
            frontier.append(int(child))
    return pids


def core_share(pid_of):
    start = cpu_seconds(pid_of())
    time.sleep(MEASURE_S)
    return (cpu_seconds(pid_of()) - start) / MEASURE_S


def native_window_share(build, work):
    xvfb = subprocess.Popen(["Xvfb", ":97", "-screen", "0", "1024x768x24"], stderr=subprocess.DEVNULL)
    time.sleep(1)
    game = subprocess.Popen([os.path.join(build, "pibbets"), "--data", os.path.join(build, "data"), "--save-dir",
                             os.path.join(work, "save"), "--keep-running", "--level", "1", "--difficulty", "0"],
                            env=dict(os.environ, DISPLAY=":97", SDL_AUDIODRIVER="dummy"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(4)
    share = core_share(lambda: {game.pid})
    game.kill()
    game.wait()
    xvfb.kill()
    return share


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="pibbets-web-bench-")
    names = ["index.html", "page.js", "pibbets.js", "pibbets.wasm", "pibbets.data"]
    size = sum(len(gzip.compress(open(os.path.join(web, n), "rb").read(), 9)) for n in names)
    print("web-download-kb-gzip %.0f" % (size / 1024))

    site = os.path.join(work, "site")
    os.mkdir(site)
    for name in os.listdir(web):
        os.symlink(os.path.join(web, name), os.path.join(site, name))
    os.symlink(os.path.join(build, "solutions"), os.path.join(site, "solutions"))
    server = browser_test.serve(site)
    base = "http://127.0.0.1:%d/index.html" % server.server_port
    os.environ["PIBBETS_BROWSER_PROFILE"] = os.path.join(work, "profile")
    browser = cdp.Browser()
    try:
        start = time.time()
        browser.call("Page.navigate", session=True, url=base + "?level=1&difficulty=0")
        browser_test.wait_for(browser, "Pibbets.lastScreen !== null", 60)
        print("web-load-to-first-picture-ms %.0f" % ((time.time() - start) * 1000))
        time.sleep(3)
        print("web-tab-cpu-share-in-level %.3f" % core_share(lambda: tree(browser.proc.pid)))

        start = time.time()
        browser.call("Page.navigate", session=True, url=base + "?replay=solutions/Level07.replay&fast=1")
        browser_test.wait_for(browser, "typeof Pibbets !== 'undefined' && Pibbets.exitCode !== null", 300)
        seconds = browser.evaluate("Pibbets.lastScreen.seconds")
        print("web-machine-s-per-wall-s %.1f" % (seconds / (time.time() - start)))
    finally:
        browser.close()
        server.shutdown()
    print("native-window-cpu-share-in-level %.3f" % native_window_share(build, work))
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
