#!/usr/bin/env python3
"""The web build in a real browser (headless chromium, driven over its DevTools protocol):
the page loads and shows the notice and the main menu as the native program shows them at
the same machine time, keys pressed through the browser start a level, and a level's solution
played in the page gives the native run's events, line for line.

    tests/web/browser_test.py BUILD_DIR WEB_BUILD_DIR
"""
import base64
import os
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import cdp  # noqa: E402
serve_page = __import__("serve-page")

FAILURES = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        FAILURES.append(what)


def read_png_rgb(path):
    """RGB rows of an 8-bit RGB PNG (as the native capture writes them)."""
    data = open(path, "rb").read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw, stride, out, prev = zlib.decompress(idat), width * 3, bytearray(), bytearray(width * 3)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out += row
        prev = row
    return bytes(out)


def serve(web, build, work):
    """The site as scripts/web.sh serves it, with the solutions beside it."""
    site = os.path.join(work, "site")
    os.mkdir(site)
    for name in os.listdir(os.path.join(web, "site")):
        os.symlink(os.path.join(web, "site", name), os.path.join(site, name))
    os.symlink(os.path.join(build, "solutions"), os.path.join(site, "solutions"))
    return serve_page.serve(site)


def wait_for(browser, expression, seconds):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = browser.evaluate(expression)
        except RuntimeError:  # the page is still loading
            value = None
        if value:
            return value
        time.sleep(0.1)
    return None


def shown_for(shown, seconds):
    """What `shown` gives, looked at again and again for that long."""
    end, seen = time.time() + seconds, []
    while time.time() < end:
        seen.append(shown())
        time.sleep(0.02)
    return seen


def page_screen(browser):
    """The machine second and RGB bytes of what the canvas shows."""
    shown = browser.evaluate("Pibbets.lastScreen && {seconds: Pibbets.lastScreen.seconds, "
                             "pixels: Array.from(Pibbets.lastScreen.pixels).filter((v, i) => i % 4 != 3)}")
    return shown["seconds"], bytes(shown["pixels"])


def native_screen(game, data, seconds, work):
    frames = os.path.join(work, "frames-%d" % int(seconds * 1000))
    subprocess.run([game, "--headless", "--data", data, "--save-dir", os.path.join(work, "native-save"),
                    "--time-of-day", "12:00:00", "--run-for", "%.6f" % (seconds + 0.05), "--capture-frames", frames,
                    "--capture-at", "%.6f" % seconds], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return read_png_rgb(os.path.join(frames, sorted(os.listdir(frames))[0]))


def settled_screen(browser, seconds, unlike=None):
    """The canvas once it has not changed for `seconds` of wall time (and differs from `unlike`)."""
    last, since, end = None, time.time(), time.time() + 60
    while time.time() < end and (time.time() - since < seconds or last[1] == unlike):
        now = page_screen(browser)
        if last is None or now[1] != last[1]:
            last, since = now, time.time()
        time.sleep(0.1)
    return last


TEST_PAD = ("window.testPad = {index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],"
            "buttons: Array.from({length: 17}, () => ({pressed: false}))};"
            "navigator.getGamepads = () => [window.testPad]; true")

# Every record of the save folder's store in the browser, as text.
STORED_FILES = """new Promise((done, fail) => {
    const open = indexedDB.open('/save');
    open.onerror = fail;
    open.onsuccess = () => {
        const files = {}, cursor = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').openCursor();
        cursor.onsuccess = () => {
            const at = cursor.result;
            if (!at) return open.result.close(), done(JSON.stringify(files));
            files[at.key] = [at.value.mode, +at.value.timestamp, at.value.contents ? Array.from(at.value.contents) : null];
            at.continue();
        };
    };
})"""


def status(url):
    try:
        return urllib.request.urlopen(url).status
    except urllib.error.HTTPError as e:
        return e.code


def navigate(browser, url):
    browser.call("Page.navigate", session=True, url=url)
    wait_for(browser, "typeof Pibbets !== 'undefined' && document.readyState === 'complete'", 30)



def shoot(browser, name):
    """With PIBBETS_PAGE_SHOTS=DIR set, the page as a player sees it, as DIR/NAME.png."""
    folder = os.environ.get("PIBBETS_PAGE_SHOTS")
    if folder:
        shot = browser.call("Page.captureScreenshot", session=True, format="png")
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(base64.b64decode(shot["data"]))


def main():
    build, web = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    game, data = os.path.join(build, "pibbets"), os.path.join(build, "data")
    work = tempfile.mkdtemp(prefix="pibbets-browser-")
    server = serve(web, build, work)
    base = "http://127.0.0.1:%d/index.html" % server.server_port
    os.environ["PIBBETS_BROWSER_PROFILE"] = os.path.join(work, "profile")
    site = "http://127.0.0.1:%d/" % server.server_port
    wasm = urllib.request.urlopen(urllib.request.Request(site + "pibbets.wasm", headers={"Accept-Encoding": "gzip"}))
    outside = [status(site + path) for path in ("", "../CMakeCache.txt", "%2e%2e/CMakeCache.txt")]
    check(wasm.headers.get("Content-Encoding") == "gzip" and outside == [200, 404, 404],
          "the site is served compressed, and nothing outside it (%s)" % outside)
    browser = cdp.Browser(autoplay=False)  # sound only after a gesture, as for a player
    try:
        browser.call("Page.navigate", session=True, url=base + "?time-of-day=12:00:00&events=1")
        check(wait_for(browser, "Pibbets.lastScreen !== null", 30) is not None, "the page shows a picture")
        notice = None
        for name in ("notice", "logo"):  # the two still pictures before the ride
            seconds, notice = settled_screen(browser, 0.8, unlike=notice)
            check(notice == native_screen(game, data, seconds, work),
                  "the %s as the native run shows it at %.3f s" % (name, seconds))
        # The ride, then a key: the main menu.
        wait_for(browser, "Pibbets.lastScreen.seconds > 8", 30)
        browser.key("Enter", "Enter", 13, True)
        browser.key("Enter", "Enter", 13, False)
        menu_seconds, _ = settled_screen(browser, 1.0)
        shoot(browser, "page-menu")
        browser.key("Enter", "Enter", 13, True)  # new game
        time.sleep(0.15)
        browser.key("Enter", "Enter", 13, False)
        time.sleep(1.0)
        # A controller in the standard layout: its A chooses, as Enter does.
        browser.evaluate(TEST_PAD)
        for pressed in ("true", "false"):  # easy
            browser.evaluate("window.testPad.buttons[0].pressed = %s" % pressed)
            time.sleep(0.15)
        started = wait_for(browser, "new TextDecoder().decode(Module.FS.readFile('/events.jsonl'))"
                                    ".includes('\"level-start\"')", 20)
        time.sleep(4.0)  # well into the level, so that a rewind stays in it
        shoot(browser, "page-level")
        check(bool(started), "a key and a controller's button through the browser start a level "
                             "(main menu at %.2f s)" % menu_seconds)
        # The time controls: F5 held goes back, and play goes on from there once it is let go;
        # F6 held runs four times as fast; F7 pauses, F8 steps a retrace while paused (the
        # machine's time: the recording's end).
        shown = lambda: browser.evaluate("Pibbets.lastScreen.seconds")
        machine = lambda: int(browser.evaluate("UTF8ToString(Module._pibbets_recording())").split()[-1]) / 1e6
        # The earliest moment shown: a step still being rebuilt when the key is let go lands
        # after that.
        before = shown()
        browser.key("F5", "F5", 116, True)
        back = min(shown_for(shown, 0.5))  # two or three steps: still in the level
        browser.key("F5", "F5", 116, False)
        back = min([back] + shown_for(shown, 0.5))
        moving = wait_for(browser, "Pibbets.lastScreen.seconds > %f" % (back + 0.3), 10)
        check(back < before - 0.9 and bool(moving), "F5 held rewinds from %.2f s to %.2f s, and play goes on "
                                                    "from there" % (before, back))
        start, wall = machine(), time.time()
        browser.key("F6", "F6", 117, True)
        time.sleep(1.0)
        browser.key("F6", "F6", 117, False)
        fast = (machine() - start) / (time.time() - wall)
        check(2.5 < fast < 4.5, "F6 held runs the machine at %.1f times the wall clock" % fast)
        browser.key("F7", "F7", 118, True)
        browser.key("F7", "F7", 118, False)
        time.sleep(0.3)
        paused = machine()
        time.sleep(0.5)
        still = machine()
        browser.key("F8", "F8", 119, True)
        browser.key("F8", "F8", 119, False)
        time.sleep(0.3)
        stepped = machine()
        browser.key("F7", "F7", 118, True)
        browser.key("F7", "F7", 118, False)
        check(paused == still and 0 < stepped - still <= 1 / 70 + 1e-6,
              "F7 pauses and F8 steps a retrace (%.6f s, %.6f s later, %.6f s)" % (paused, still, stepped))
        recording = browser.evaluate("UTF8ToString(Module._pibbets_recording())")
        check(recording.startswith("pibbets-replay 1") and recording.count("\n") > 8,
              "the page offers the run's recording so far")

        # The save folder outlives the page: a file written there is back after a reload.
        browser.evaluate("FS.writeFile('/save/probe.txt', 'kept'); new Promise((done) => FS.syncfs(false, done))")
        navigate(browser, base + "?time-of-day=12:00:00")
        kept = wait_for(browser, "Pibbets.storage === 'kept' && "
                                 "new TextDecoder().decode(FS.readFile('/save/probe.txt'))", 30)
        check(kept == "kept", "the save folder is kept in the browser's storage")
        # A full storage refuses the write: the page says so.
        browser.evaluate("IDBObjectStore.prototype.put = function () { throw new DOMException('full', "
                         "'QuotaExceededError'); }; FS.writeFile('/save/probe.txt', 'more'); Pibbets.saveFiles(); true")
        failed = wait_for(browser, "document.getElementById('notes').innerText.includes('mislukt')", 10)
        check(bool(failed), "a write the storage refuses is shown on the page")

        # Data of the player's own with files missing: the check's table instead of a black screen.
        browser.evaluate("FS.mkdir('/save/own-data'); FS.writeFile('/save/own-data/Pibbets.pal', new Uint8Array(10));"
                         "new Promise((done) => FS.syncfs(false, done))")
        navigate(browser, base + "?data=own")
        report = wait_for(browser, "document.getElementById('message') && "
                                   "document.getElementById('message').textContent", 30)
        check(bool(report) and "Pibbets.pal" in report, "own data with files missing shows the check's table")
        # A second folder replaces the first whole, and its subfolders stay subfolders.
        for folder in (["one/Pibbets.pal", "one/en/Wat.gfx"], ["two/Level.dat", "two/en/rozu.gfx"]):
            wait_for(browser, "Pibbets.storage === 'kept'", 30)
            browser.evaluate("window.before = true; Pibbets.useOwnData(%r.map((path) => ({webkitRelativePath: path, "
                             "name: path.split('/').pop(), arrayBuffer: async () => new ArrayBuffer(4)}))); true"
                             % folder)
            wait_for(browser, "typeof window.before === 'undefined' && Pibbets.storage === 'kept'", 30)
        own = browser.evaluate("(function list(dir) { return FS.readdir(dir).filter((n) => n[0] != '.').flatMap("
                               "(n) => FS.isDir(FS.stat(dir + '/' + n).mode) ? list(dir + '/' + n).map((m) => n + '/' + m)"
                               " : [n]); })('/save/own-data').sort()")
        check(own == ["Level.dat", "en/rozu.gfx"], "a second import replaces the first, folders kept: %s" % own)

        # What stops a start is said on the page, with the way back to the menu.
        with open(os.path.join(work, "site", "big.replay"), "wb") as big:
            big.truncate(33 << 20)
        with open(os.path.join(work, "site", "bad.replay"), "w") as bad:
            bad.write("not a replay\n")
        for query, said in (("?level=99", "Het adres vraagt ?level=99"), ("?difficulty=x", "?difficulty=x"),
                            ("?replay=http://127.0.0.1:9/gone.replay", "gone.replay is niet bereikbaar"),
                            ("?replay=solutions/none.replay", "404 Not Found"), ("?replay=big.replay", "32 MB"),
                            ("?replay=bad.replay", "geen opname die het spel kan afspelen")):
            navigate(browser, base + query)
            shown = wait_for(browser, "document.getElementById('message') && "
                                      "document.getElementById('message').innerText", 30) or ""
            check(said in shown and "Terug naar het menu" in shown, "%s shows why it cannot start: %r" % (query, shown))

        # A level's solution at full speed in the page: the native run's events, line for line,
        # and the player's storage as it was.
        stored = browser.evaluate(STORED_FILES)
        replay = "solutions/Level01.replay"
        navigate(browser, base + "?replay=" + replay + "&fast=1&events=1")
        wait_for(browser, "Pibbets.exitCode !== null", 120)
        page_events = browser.evaluate("new TextDecoder().decode(Module.FS.readFile('/events.jsonl'))")
        native_events = os.path.join(work, "native.jsonl")
        subprocess.run([game, "--headless", "--data", data, "--replay", os.path.join(build, replay), "--events",
                        native_events], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        want = open(native_events).read()
        check(page_events == want and "level-end" in want, "the solution's events in the page equal the native run's")
        check(len(stored) > 2 and browser.evaluate(STORED_FILES) == stored,
              "watching a replay leaves the player's storage byte for byte as it was")

        # A browser without storage still starts, and says that nothing will be kept.
        hidden = browser.call("Page.addScriptToEvaluateOnNewDocument", session=True,
                              source="Object.defineProperty(window, 'indexedDB', {get: () => undefined})")
        navigate(browser, base + "?level=1&difficulty=0")
        started = wait_for(browser, "Pibbets.lastScreen !== null", 30)
        note = browser.evaluate("document.getElementById('notes').innerText")
        refused = browser.evaluate("(() => { try { FS.writeFile('/save/probe.txt', 'x'); } catch (e) { return true; }"
                                   " return false; })()")
        check(bool(started) and browser.evaluate("Pibbets.storage") == "none" and "bewaart niets" in note and refused,
              "without storage the game starts with a note, and a save there fails: %r" % note)
        browser.call("Page.removeScriptToEvaluateOnNewDocument", session=True, identifier=hidden["identifier"])

        # A controller used first: the sound starts at the first click all the same.
        navigate(browser, base + "?level=1&difficulty=0")
        wait_for(browser, "Pibbets.lastScreen !== null", 30)
        browser.evaluate(TEST_PAD)
        for pressed in ("true", "false"):
            browser.evaluate("window.testPad.buttons[0].pressed = %s" % pressed)
            time.sleep(0.15)
        browser.click("#screen")
        heard = wait_for(browser, "Pibbets.audio.state === 'running' && Pibbets.soundPlayed > 9600", 10)
        check(bool(heard), "a controller first, then a click: sound (%s, %s frames)"
              % tuple(browser.evaluate("[Pibbets.audio.state, Pibbets.soundPlayed]")))

        # A phone: the on-screen keys play level 1 (its solution holds Right).
        browser.call("Emulation.setDeviceMetricsOverride", session=True, width=844, height=390,
                     deviceScaleFactor=3, mobile=True)
        browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=True, maxTouchPoints=5)
        navigate(browser, base + "?level=1&difficulty=2&events=1")
        wait_for(browser, "Pibbets.lastScreen !== null && new TextDecoder().decode(FS.readFile('/events.jsonl'))"
                          ".includes('level-start')", 30)
        shown = browser.evaluate("!document.getElementById('touch').hidden")
        browser.touch("#touch [data-code=ArrowRight]", True)
        won = wait_for(browser, "new TextDecoder().decode(FS.readFile('/events.jsonl')).includes('level-end')", 20)
        browser.touch("#touch [data-code=ArrowRight]", False)
        check(shown and bool(won), "on a touch screen the on-screen keys show and play level 1")
        shoot(browser, "page-phone")
        browser.call("Emulation.setTouchEmulationEnabled", session=True, enabled=False)
        browser.call("Emulation.clearDeviceMetricsOverride", session=True)

        # Before any choice the page takes the browser's language.
        user_agent = browser.evaluate("navigator.userAgent")
        for tag, expected in (("en-GB,en", "en"), ("nl-BE,nl,en", "nl")):
            browser.evaluate("localStorage.removeItem('pibbets-language')")
            browser.call("Emulation.setUserAgentOverride", session=True, userAgent=user_agent, acceptLanguage=tag)
            navigate(browser, base)
            first = wait_for(browser, "Pibbets.lastScreen !== null && document.documentElement.lang", 30)
            check(first == expected, "a browser that asks for %s starts in %s (%s)" % (tag, expected, first))

        # English chosen: the game's pictures and the page's own buttons, after a reload too.
        navigate(browser, base + "?level=1&difficulty=0")
        wait_for(browser, "Pibbets.lastScreen !== null", 30)
        browser.click("#language")
        time.sleep(0.5)
        navigate(browser, base)
        english = wait_for(browser, "Pibbets.lastScreen !== null && FS.analyzePath('/data/en').exists && "
                                    "[document.documentElement.lang, document.getElementById('full').textContent]", 30)
        check(english == ["en", "Full screen"], "after choosing English the page says %s" % english)
    finally:
        browser.close()
        server.shutdown()
        subprocess.run(["rm", "-rf", work])
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
