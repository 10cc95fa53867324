#!/usr/bin/env python3
"""The port's menu in the page (headless chromium): F1 opens it over the held picture, the
page's button and a click work it, and a level chosen from its list starts there.

    tests/web/menu_test.py BUILD_DIR WEB_BUILD_DIR
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import cdp  # noqa: E402
from browser_test import FAILURES, check, serve, shoot, wait_for  # noqa: E402

EVENTS = "new TextDecoder().decode(Module.FS.readFile('/events.jsonl'))"


def tap(browser, key, code, number):
    browser.key(key, code, number, True)
    browser.key(key, code, number, False)
    time.sleep(0.05)


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="pibbets-menu-")
    server = serve(web, build, work)
    os.environ["PIBBETS_BROWSER_PROFILE"] = os.path.join(work, "profile")
    browser = cdp.Browser()
    try:
        browser.call("Page.navigate", session=True,
                     url="http://127.0.0.1:%d/index.html?level=3&difficulty=1&events=1" % server.server_port)
        check(bool(wait_for(browser, "Module.calledRun && %s.includes('level-start')" % EVENTS, 30)),
              "the page starts a level")
        time.sleep(1.0)
        seconds = lambda: browser.evaluate("UTF8ToString(Module._pibbets_recording())").split()[-1]
        tap(browser, "F1", "F1", 112)
        time.sleep(0.3)
        held = seconds()
        time.sleep(0.7)
        check(seconds() == held, "F1 holds the machine (%s us)" % held)
        shoot(browser, "page-menu-level")
        tap(browser, "Escape", "Escape", 27)
        time.sleep(0.5)
        check(seconds() != held, "Esc in the menu goes on playing")

        browser.evaluate("document.getElementById('menu').click(); true")  # the page's button
        tap(browser, "ArrowDown", "ArrowDown", 40)
        tap(browser, "Enter", "Enter", 13)  # levels
        # A click on the row above the cursor's (level 3's row is the cursor): level 2.
        row = browser.evaluate("""(() => {
            const c = Pibbets.canvas, box = c.getBoundingClientRect(), px = Pibbets.lastScreen.pixels;
            for (let y = 0; y < 200; ++y) {
                const i = (y * 320 + 160) * 4;
                if (px[i] === 0x61 && px[i + 1] === 0x20 && px[i + 2] === 0x8A)
                    return {x: box.left + box.width / 2, y: box.top + (y - 6) * box.height / 200};
            }
            return null; })()""")
        check(row is not None, "the level list shows its cursor")
        shoot(browser, "page-menu-levels")
        if row:
            for kind in ("mousePressed", "mouseReleased"):
                browser.call("Input.dispatchMouseEvent", session=True, type=kind, x=row["x"], y=row["y"],
                             button="left", clickCount=1)
        started = wait_for(browser, "%s.includes('\"level-start\",\"level\":2,\"difficulty\":1')" % EVENTS, 20)
        check(bool(started), "a click on a level in the list starts it at the difficulty shown")
    finally:
        browser.close()
        server.shutdown()
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
