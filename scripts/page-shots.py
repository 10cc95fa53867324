#!/usr/bin/env python3
"""The page in level 1 as a phone (844 x 390 at 3 device pixels each, touch) and a 4K screen
(1920 x 1080 at 2) show it, into docs/page-phone.png and docs/page-4k.png.

    scripts/page-shots.py BUILD_DIR WEB_BUILD_DIR
"""
import base64
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "web"))
import browser_test  # noqa: E402
import cdp  # noqa: E402


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs")
    work = tempfile.mkdtemp(prefix="pibbets-page-shots-")
    server = browser_test.serve(web, build, work)
    os.environ["PIBBETS_BROWSER_PROFILE"] = os.path.join(work, "profile")
    browser = cdp.Browser()
    try:
        for name, width, height, scale, touch in (("page-phone", 844, 390, 3, True), ("page-4k", 1920, 1080, 2, False)):
            browser.call("Emulation.setDeviceMetricsOverride", session=True, width=width, height=height,
                         deviceScaleFactor=scale, mobile=touch)
            browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=touch, maxTouchPoints=5)
            browser_test.navigate(browser, "http://127.0.0.1:%d/index.html?level=1&difficulty=0" % server.server_port)
            browser_test.wait_for(browser, "Pibbets.lastScreen !== null", 30)
            time.sleep(3)
            shot = browser.call("Page.captureScreenshot", session=True, format="png")
            with open(os.path.join(docs, name + ".png"), "wb") as out:
                out.write(base64.b64decode(shot["data"]))
    finally:
        browser.close()
        server.shutdown()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
