"""A small client of the browser's DevTools protocol over --remote-debugging-pipe: no
websocket, no packages beyond Python's own."""
import json
import os
import subprocess


class Browser:
    def __init__(self, chromium="chromium", width=1024, height=768, autoplay=True):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             f"--window-size={width},{height}"] +
            (["--autoplay-policy=no-user-gesture-required"] if autoplay else []) + [
             "--user-data-dir=" + os.environ.get("PIBBETS_BROWSER_PROFILE", "/tmp/pibbets-browser-profile"),
             "about:blank"],
            preexec_fn=fds, pass_fds=(3, 4), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next = 0
        self.console = []
        self.events = None  # a list to gather the browser's other events in, when set
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Runtime.enable", session=True)
        self.call("Page.enable", session=True)
        # A Dutch browser, as the game's own language: the page follows the browser's at first.
        self.call("Emulation.setUserAgentOverride", session=True, userAgent=self.evaluate("navigator.userAgent"),
                  acceptLanguage="nl-NL,nl")

    def _send(self, message):
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")

    def _receive(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser went away")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        self._send(message)
        while True:
            reply = self._receive()
            if reply.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in reply["params"]["args"]))
            elif "method" in reply and self.events is not None:
                self.events.append(reply)
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def key(self, code, key, virtual_key, down):
        self.call("Input.dispatchKeyEvent", session=True, type="rawKeyDown" if down else "keyUp", code=code,
                  key=key, windowsVirtualKeyCode=virtual_key)

    def centre(self, selector):
        """The middle of an element on the page, in CSS pixels."""
        return self.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                             "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)

    def click(self, selector):
        x, y = self.centre(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y, button="left", clickCount=1)

    def touch(self, selector, down):
        x, y = self.centre(selector)
        self.call("Input.dispatchTouchEvent", session=True, type="touchStart" if down else "touchEnd",
                  touchPoints=[{"x": x, "y": y}] if down else [])

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        self.proc.wait(timeout=10)
