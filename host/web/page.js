// The page around the game: the canvas sized in device pixels, keys by their physical position,
// on-screen keys for touch screens, sound through an AudioWorklet, the save folder kept in the
// browser's storage, and the start options taken from the page's address.
"use strict";

// KeyboardEvent.code to the key's USB HID usage, which the game's side turns into scan codes.
const KeyUsages = {KeyA: 4, KeyB: 5, KeyC: 6, KeyD: 7, KeyE: 8, KeyF: 9, KeyG: 10, KeyH: 11, KeyI: 12, KeyJ: 13, KeyK: 14, KeyL: 15, KeyM: 16, KeyN: 17, KeyO: 18, KeyP: 19, KeyQ: 20, KeyR: 21, KeyS: 22, KeyT: 23, KeyU: 24, KeyV: 25, KeyW: 26, KeyX: 27, KeyY: 28, KeyZ: 29, Digit0: 39, Digit1: 30, Digit2: 31, Digit3: 32, Digit4: 33, Digit5: 34, Digit6: 35, Digit7: 36, Digit8: 37, Digit9: 38, F1: 58, F2: 59, F3: 60, F4: 61, F5: 62, F6: 63, F7: 64, F8: 65, F9: 66, F10: 67, F11: 68, F12: 69, Numpad0: 98, Numpad1: 89, Numpad2: 90, Numpad3: 91, Numpad4: 92, Numpad5: 93, Numpad6: 94, Numpad7: 95, Numpad8: 96, Numpad9: 97, Escape: 41, Minus: 45, Equal: 46, Backspace: 42, Tab: 43, BracketLeft: 47, BracketRight: 48, Enter: 40, ControlLeft: 224, Semicolon: 51, Quote: 52, Backquote: 53, ShiftLeft: 225, Backslash: 49, Comma: 54, Period: 55, Slash: 56, ShiftRight: 229, NumpadMultiply: 85, AltLeft: 226, Space: 44, CapsLock: 57, NumLock: 83, ScrollLock: 71, NumpadSubtract: 86, NumpadAdd: 87, NumpadDecimal: 99, IntlBackslash: 100, NumpadEnter: 88, ControlRight: 228, NumpadDivide: 84, AltRight: 230, Home: 74, ArrowUp: 82, PageUp: 75, ArrowLeft: 80, ArrowRight: 79, End: 77, ArrowDown: 81, PageDown: 78, Insert: 73, Delete: 76, MetaLeft: 227, MetaRight: 231, ContextMenu: 101, Pause: 72, PrintScreen: 70};

// The page's own words, in the language chosen for the game's pictures.
const Words = {
    nl: {
        full: "Volledig scherm", record: "Opname bewaren", watch: "Opname bekijken", own: "Eigen spelbestanden",
        language: "English", whole: "Hele factoren", fill: "Vullen", space: "Spatie",
        cannotStart: "Het spel kon niet starten", back: "Terug naar het menu", again: "Opnieuw beginnen",
        stopped: "Het spel is gestopt.", replayEnded: "De opname is afgelopen.",
        dataRefused: "Deze spelbestanden zijn niet compleet:",
        noStorage: "Deze browser bewaart niets voor deze pagina: opgeslagen spellen en instellingen zijn weg zodra de pagina sluit.",
        writeFailed: "Bewaren in de browser is mislukt; wat het spel net bewaarde, is er na het sluiten niet meer.",
        replayTimeout: (url, s) => `De opname ${url} kwam niet binnen ${s} seconden.`,
        replayUnreachable: (url) => `De opname ${url} is niet bereikbaar.`,
        replayStatus: (url, status) => `De opname ${url} kon niet worden opgehaald: de server antwoordde ${status}.`,
        replayTooBig: (url, mb) => `De opname ${url} is groter dan ${mb} MB.`,
        replayMissing: "Er is geen opname gekozen.",
        badAddress: (part) => `Het adres vraagt ${part}, en dat kan niet.`,
        badReplay: "Dit is geen opname die het spel kan afspelen.",
    },
    en: {
        full: "Full screen", record: "Save recording", watch: "Watch a recording", own: "Play your own game files",
        language: "Nederlands", whole: "Whole factors", fill: "Fill", space: "Space",
        cannotStart: "The game could not start", back: "Back to the menu", again: "Start again",
        stopped: "The game has stopped.", replayEnded: "The recording has ended.",
        dataRefused: "These game files are not complete:",
        noStorage: "This browser keeps nothing for this page: saved games and settings are gone once the page closes.",
        writeFailed: "Saving in the browser failed; what the game just saved is gone once the page closes.",
        replayTimeout: (url, s) => `The recording ${url} did not arrive within ${s} seconds.`,
        replayUnreachable: (url) => `The recording ${url} cannot be reached.`,
        replayStatus: (url, status) => `The recording ${url} could not be fetched: the server answered ${status}.`,
        replayTooBig: (url, mb) => `The recording ${url} is larger than ${mb} MB.`,
        replayMissing: "No recording was picked.",
        badAddress: (part) => `The address asks for ${part}, which cannot be.`,
        badReplay: "This is not a recording the game can play.",
    },
};

const ReplayTimeoutS = 20;
const MaxReplayBytes = 32 << 20; // as the native program reads them
const SoundTargetFrames = 4096;  // about 85 ms queued for the speakers
const SoundChunkFrames = 1024;

// The sound's own thread: it plays what the page hands it and says how much it played.
const SoundWorklet = `
class PibbetsOut extends AudioWorkletProcessor {
    constructor() {
        super();
        this.queue = [];
        this.at = 0;
        this.played = 0;
        this.quanta = 0;
        this.port.onmessage = (e) => this.queue.push(e.data);
    }
    process(inputs, outputs) {
        const out = outputs[0][0];
        let i = 0;
        while (i < out.length && this.queue.length) {
            const chunk = this.queue[0], n = Math.min(out.length - i, chunk.length - this.at);
            out.set(chunk.subarray(this.at, this.at + n), i);
            i += n;
            this.at += n;
            if (this.at === chunk.length) this.queue.shift(), (this.at = 0);
        }
        out.fill(0, i);
        this.played += i;
        // Every few quanta, even when nothing came: the page then knows to send more.
        if (++this.quanta * out.length >= ${SoundChunkFrames}) this.port.postMessage(this.played), (this.played = this.quanta = 0);
        return true;
    }
}
registerProcessor("pibbets-out", PibbetsOut);`;

function setting(name, fallback) {
    try {
        return localStorage.getItem("pibbets-" + name) || fallback;
    } catch (e) {
        return fallback; // no storage at all
    }
}

function keepSetting(name, value) {
    try {
        localStorage.setItem("pibbets-" + name, value);
    } catch (e) {}
}

const Query = new URLSearchParams(location.search);

// Until the player chooses, the browser's own language: English where the browser prefers
// English to Dutch, else the game's Dutch.
function BrowserLanguage() {
    for (const tag of navigator.languages || [navigator.language || ""]) {
        if (tag.toLowerCase().startsWith("en")) return "en";
        if (tag.toLowerCase().startsWith("nl")) return "nl";
    }
    return "nl";
}

const Pibbets = {
    canvas: document.getElementById("screen"),
    language: setting("language", BrowserLanguage()) === "en" ? "en" : "nl",
    scale: setting("scale", "fill") === "whole" ? "whole" : "fill",
    replay: Query.has("replay"),
    lastScreen: null, // {seconds, pixels}: what the canvas shows, for the browser test
    exitCode: null,
    storage: "opening", // then "kept", "none" or "failed"
    audio: null,
    soundQueued: 0,
    soundPlayed: 0, // frames the speakers took, for the browser test
    console: [],

    get words() {
        return Words[this.language];
    },
    label() {
        document.documentElement.lang = this.language;
        for (const e of document.querySelectorAll("[data-word]")) e.textContent = this.words[e.dataset.word];
        document.getElementById("language").textContent = this.words.language;
        document.getElementById("scale").textContent = this.words[this.scale === "fill" ? "whole" : "fill"];
    },
    // The language is a setting of the page's, kept in this browser; the game starts afresh in it.
    switchLanguage() {
        keepSetting("language", this.language === "nl" ? "en" : "nl");
        location.reload();
    },
    switchScale() {
        this.scale = this.scale === "fill" ? "whole" : "fill";
        keepSetting("scale", this.scale);
        this.label();
        this.fit();
    },

    note(text) {
        const note = document.createElement("div");
        note.textContent = text;
        document.getElementById("notes").append(note);
    },
    // A panel over the game: why it is not (or no longer) running, and a way on.
    panel(title, detail, link, linkWord) {
        document.querySelectorAll(".panel").forEach((p) => p.remove());
        document.getElementById("loading").hidden = true;
        const panel = document.createElement("div");
        panel.className = "panel";
        panel.id = "message";
        const h = document.createElement("h1");
        h.textContent = title;
        panel.append(h);
        if (detail) {
            const pre = document.createElement("pre");
            pre.textContent = detail;
            panel.append(pre);
        }
        const a = document.createElement("a");
        a.href = link;
        a.textContent = this.words[linkWord];
        panel.append(a);
        document.body.append(panel);
    },
    menuAddress() {
        return location.pathname + (Query.get("data") === "own" ? "?data=own" : "");
    },
    // The program's reason, below what it means for the page (which part of the address, or
    // the recording) in the player's language.
    startFailed(why) {
        this.exitCode = this.exitCode ?? 64;
        const option = /^--([a-z-]+)/.exec(why);
        let said = why;
        if (option && Query.has(option[1])) said = this.words.badAddress(`?${option[1]}=${Query.get(option[1])}`) + "\n" + why;
        else if (/replay \/replay\.txt/.test(why)) said = this.words.badReplay + "\n" + why;
        this.panel(this.words.cannotStart, said, this.menuAddress(), "back");
    },
    runEnded(code) {
        this.exitCode = code;
        this.saveFiles();
        if (this.replay) this.panel(this.words.replayEnded, "", this.menuAddress(), "back");
        else this.panel(this.words.stopped, "", location.href, "again");
    },
    // The check of the player's own data found a file missing or damaged: its table, shown.
    dataRefused() {
        this.exitCode = 1;
        this.panel(this.words.dataRefused, this.console.join("\n"), location.pathname, "back");
    },

    // The newest machine frame, once per display frame; nothing to paint while it is unchanged.
    paint() {
        requestAnimationFrame(() => this.paint());
        this.pollPads();
        if (!Module.calledRun) return;
        const at = Module._pibbets_frame();
        if (!at) return;
        if (!this.image) {
            this.image = this.canvas.getContext("2d").createImageData(320, 200);
            document.getElementById("loading").hidden = true;
        }
        this.image.data.set(Module.HEAPU8.subarray(at, at + 320 * 200 * 4));
        this.canvas.getContext("2d").putImageData(this.image, 0, 0);
        this.lastScreen = {seconds: Module._pibbets_frame_seconds(), pixels: this.image.data};
    },
    showMode(mode) {
        if (mode !== 0x13) this.canvas.getContext("2d").clearRect(0, 0, this.canvas.width, this.canvas.height);
    },
    // The canvas keeps the game's 320 x 200; the browser scales it, nearest (image-rendering:
    // pixelated), to a size of whole device pixels, so edges stay sharp at any devicePixelRatio
    // and the page's own work per frame is one small copy.
    // The 4:3 picture at whole multiples of 320 x 240, or as large as the window allows.
    fit() {
        const dpr = window.devicePixelRatio || 1;
        const width = Math.round(innerWidth * dpr), height = Math.round(innerHeight * dpr);
        let w, h;
        if (this.scale === "whole") {
            const k = Math.max(1, Math.floor(Math.min(width / 320, height / 240)));
            (w = 320 * k), (h = 240 * k);
        } else if (width * 3 >= height * 4) {
            (h = height), (w = Math.round((height * 4) / 3));
        } else {
            (w = width), (h = Math.round((width * 3) / 4));
        }
        this.canvas.style.width = w / dpr + "px";
        this.canvas.style.height = h / dpr + "px";
    },

    // The recording so far, as a file to keep.
    downloadRecording() {
        const text = UTF8ToString(Module._pibbets_recording());
        if (!text) return;
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([text], {type: "text/plain"}));
        link.download = "pibbets.replay";
        link.click();
    },
    // A replay file picked by the player: kept for the page's next load, which plays it.
    watchRecording(file) {
        file.text().then((text) => {
            sessionStorage.setItem("pibbets-replay", text);
            location.search = "?replay=picked";
        });
    },
    // The original game's files, from a folder the player picks: they stay in this browser
    // (its storage, under the save folder) and are never sent anywhere. A new folder replaces
    // the whole set, and its subfolders (a language's pictures) stay subfolders.
    useOwnData(files) {
        const dir = "/save/own-data";
        const remove = (path) => {
            if (!FS.analyzePath(path).exists) return;
            if (FS.isDir(FS.stat(path).mode)) {
                for (const name of FS.readdir(path)) if (name !== "." && name !== "..") remove(path + "/" + name);
                FS.rmdir(path);
            } else FS.unlink(path);
        };
        remove(dir);
        FS.mkdir(dir);
        const reads = Array.from(files).map((f) =>
            f.arrayBuffer().then((bytes) => {
                // "picked/en/X.gfx": the picked folder's own name is left out.
                const parts = (f.webkitRelativePath || f.name).split("/").slice(1);
                const inner = parts.length ? parts : [f.name];
                let at = dir;
                for (const part of inner.slice(0, -1)) {
                    at += "/" + part;
                    if (!FS.analyzePath(at).exists) FS.mkdir(at);
                }
                FS.writeFile(at + "/" + inner[inner.length - 1], new Uint8Array(bytes));
            }));
        Promise.all(reads).then(() => this.saveFiles(() => (location.search = "?data=own")));
    },

    // Sound: an AudioContext from the start, resumed by the first key, click, touch or button
    // (browsers start one only then). The worklet asks for more as it plays.
    openSound() {
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext || this.replay && Query.has("fast")) return; // full speed is not heard
        try {
            this.audio = new AudioContext({sampleRate: 48000});
        } catch (e) {
            return;
        }
        if (!this.audio.audioWorklet) return;
        const url = URL.createObjectURL(new Blob([SoundWorklet], {type: "text/javascript"}));
        this.audio.audioWorklet.addModule(url).then(() => {
            this.sound = new AudioWorkletNode(this.audio, "pibbets-out", {outputChannelCount: [1]});
            this.sound.port.onmessage = (e) => {
                this.soundQueued -= e.data;
                this.soundPlayed += e.data;
                this.feedSound();
            };
            this.sound.connect(this.audio.destination);
            this.feedSound();
        });
    },
    feedSound() {
        if (!this.sound || !Module.calledRun || this.exitCode !== null) return;
        while (this.soundQueued < SoundTargetFrames) {
            const at = Module._pibbets_sound(SoundChunkFrames) >> 2;
            this.sound.port.postMessage(Module.HEAPF32.slice(at, at + SoundChunkFrames));
            this.soundQueued += SoundChunkFrames;
        }
    },
    gesture() {
        if (this.audio && this.audio.state === "suspended") this.audio.resume();
    },

    key(e, down) {
        if (e.code === "F11" && down) {
            this.toggleFullscreen();
            e.preventDefault();
            return;
        }
        const usage = KeyUsages[e.code];
        if (usage === undefined) return;
        // The game's keys stay with the game: no scrolling, no find bar, no tab switch.
        e.preventDefault();
        this.gesture();
        this.showTouch(false);
        this.press(usage, down, e.ctrlKey, e.altKey);
    },
    press(usage, down, ctrl, alt) {
        if (Module.calledRun && this.exitCode === null) Module._pibbets_key(usage, down ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0);
    },
    // On-screen keys for a touch screen; a keyboard's first key hides them again.
    showTouch(shown) {
        document.getElementById("touch").hidden = !shown || this.replay;
        document.body.classList.toggle("touch", shown);
    },
    touchKeys() {
        for (const button of document.querySelectorAll("#touch button")) {
            const usage = KeyUsages[button.dataset.code];
            const held = new Set();
            const down = (e) => {
                e.preventDefault();
                this.gesture();
                if (!held.size) this.press(usage, true, button.dataset.code === "ControlLeft", false);
                held.add(e.pointerId);
                button.classList.add("down");
            };
            const up = (e) => {
                if (!held.delete(e.pointerId) || held.size) return;
                this.press(usage, false, false, false);
                button.classList.remove("down");
            };
            button.addEventListener("pointerdown", down);
            for (const kind of ["pointerup", "pointercancel", "pointerleave"]) button.addEventListener(kind, up);
            button.addEventListener("contextmenu", (e) => e.preventDefault());
        }
        addEventListener("touchstart", () => this.showTouch(true), {passive: true});
        this.showTouch(matchMedia("(pointer: coarse)").matches);
    },

    // Controllers in the standard layout, looked at each frame: their changes go to the game's
    // side, which turns them into keys as the window host does SDL's controller events.
    pads: new Map(), // index: {buttons, axes} as last handed over
    pollPads() {
        if (!Module.calledRun || !navigator.getGamepads) return;
        const seen = new Set();
        for (const pad of navigator.getGamepads()) {
            if (!pad || !pad.connected || pad.mapping !== "standard") continue;
            seen.add(pad.index);
            if (!this.pads.has(pad.index)) this.pads.set(pad.index, {buttons: [], axes: []});
            const last = this.pads.get(pad.index);
            pad.buttons.forEach((button, i) => {
                if (button.pressed === !!last.buttons[i]) return;
                last.buttons[i] = button.pressed;
                if (button.pressed) this.gesture();
                Module._pibbets_pad_button(pad.index, i, button.pressed ? 1 : 0);
            });
            pad.axes.slice(0, 2).forEach((value, i) => {
                const scaled = Math.max(-32768, Math.min(32767, Math.round(value * 32767)));
                if (scaled === (last.axes[i] || 0)) return;
                last.axes[i] = scaled;
                Module._pibbets_pad_axis(pad.index, i, scaled);
            });
        }
        for (const index of this.pads.keys()) {
            if (seen.has(index)) continue;
            this.pads.delete(index);
            Module._pibbets_pad_removed(index);
        }
    },
    toggleFullscreen() {
        if (document.fullscreenElement) document.exitFullscreen();
        else document.getElementById("stage").requestFullscreen();
    },

    // The save folder in the browser's storage. A replay never sees it: it runs in a save
    // folder of its own in memory, as a replay does natively. Without storage the folder
    // cannot be written, so the game's own save fails as it does on a read-only disk.
    openStorage() {
        FS.mkdir("/save");
        if (this.replay) return;
        const without = () => {
            this.storage = "none";
            FS.chmod("/save", 0o555);
            this.note(this.words.noStorage);
        };
        let opened = false;
        try {
            opened = !!window.indexedDB && (FS.mount(IDBFS, {}, "/save"), true);
        } catch (e) {}
        if (!opened) return without();
        addRunDependency("save-folder");
        FS.syncfs(true, (error) => {
            if (error) {
                FS.unmount("/save");
                without();
            } else this.storage = "kept";
            removeRunDependency("save-folder");
        });
    },
    // The game writes its files whole into /save; they go to the browser's storage after each
    // change, whole as well (each file is one record there).
    saveFiles(then) {
        if (this.storage !== "kept" || this.syncing) return then && then();
        this.syncing = true;
        FS.syncfs(false, (error) => {
            this.syncing = false;
            if (error && !this.writeFailed) {
                this.writeFailed = true;
                this.note(this.words.writeFailed);
            }
            if (then) then();
        });
    },

    // A replay from ?replay=URL: given up after a while, the server's refusal named, and
    // refused as soon as it is larger than the game would read.
    async fetchReplay(url) {
        const words = this.words;
        const stop = new AbortController();
        const timer = setTimeout(() => stop.abort(), ReplayTimeoutS * 1000);
        try {
            const response = await fetch(url, {signal: stop.signal});
            if (!response.ok) throw new Error(words.replayStatus(url, `${response.status} ${response.statusText}`.trim()));
            const tooBig = new Error(words.replayTooBig(url, MaxReplayBytes >> 20));
            if (Number(response.headers.get("Content-Length")) > MaxReplayBytes) throw tooBig;
            const reader = response.body.getReader();
            const chunks = [];
            let size = 0;
            for (let part = await reader.read(); !part.done; part = await reader.read()) {
                size += part.value.length;
                if (size > MaxReplayBytes) {
                    stop.abort();
                    throw tooBig;
                }
                chunks.push(part.value);
            }
            const bytes = new Uint8Array(size);
            chunks.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.length), 0);
            return bytes;
        } catch (e) {
            if (e.name === "AbortError") throw new Error(words.replayTimeout(url, ReplayTimeoutS));
            if (e instanceof TypeError) throw new Error(words.replayUnreachable(url));
            throw e;
        } finally {
            clearTimeout(timer);
        }
    },
    loadReplay() {
        if (!this.replay) return;
        const picked = Query.get("replay") === "picked";
        if (picked) {
            const text = sessionStorage.getItem("pibbets-replay");
            if (text === null) return this.startFailed(this.words.replayMissing);
            return FS.writeFile("/replay.txt", text);
        }
        addRunDependency("replay");
        this.fetchReplay(Query.get("replay")).then(
            (bytes) => {
                FS.writeFile("/replay.txt", bytes);
                removeRunDependency("replay");
            },
            (e) => this.startFailed(e.message));
    },

    // --level, --difficulty and --time-of-day from the address; a replay from ?replay=URL.
    arguments() {
        const args = ["--data", Query.get("data") === "own" ? "/save/own-data" : "/data"];
        if (!this.replay) args.push("--save-dir", "/save");
        if (!this.replay && this.language === "en") args.push("--language", "en");
        for (const name of ["level", "difficulty", "time-of-day"]) if (Query.has(name)) args.push("--" + name, Query.get(name));
        if (this.replay) args.push("--replay", "/replay.txt");
        else args.push("--record", "/recording.replay");
        if (Query.has("events")) args.push("--events", "/events.jsonl");
        if (Query.has("fast")) args.push("--unpaced");
        return args;
    },

    // The data's download, as far as it has come.
    progress(text) {
        const m = /\((\d+)\/(\d+)\)/.exec(text || "");
        if (!m) return;
        this.loaded = this.loaded || {};
        this.loaded[m[2]] = Number(m[1]); // one entry per package, by its size
        const total = Object.keys(this.loaded).reduce((a, b) => a + Number(b), 0);
        const done = Object.values(this.loaded).reduce((a, b) => a + b, 0);
        document.querySelector("#loading div").style.width = (100 * done) / total + "%";
    },
};

var Module = {
    noInitialRun: true,
    print: (text) => {
        Pibbets.console.push(text);
        console.log(text);
    },
    printErr: (text) => console.warn(text),
    setStatus: (text) => Pibbets.progress(text),
    preRun: [() => {
        Pibbets.openStorage();
        Pibbets.loadReplay();
    }],
    onRuntimeInitialized() {
        if (Pibbets.exitCode === null) Module.callMain(Pibbets.arguments());
    },
};

Pibbets.label();
addEventListener("keydown", (e) => Pibbets.key(e, true));
addEventListener("keyup", (e) => Pibbets.key(e, false));
addEventListener("pointerdown", () => Pibbets.gesture());
addEventListener("resize", () => Pibbets.fit());
document.addEventListener("visibilitychange", () => {
    if (Module.calledRun) Module._pibbets_visible(document.hidden ? 0 : 1);
});
document.getElementById("more").addEventListener("click", () => document.body.classList.toggle("open"));
document.getElementById("full").addEventListener("click", () => Pibbets.toggleFullscreen());
document.getElementById("scale").addEventListener("click", () => Pibbets.switchScale());
document.getElementById("language").addEventListener("click", () => Pibbets.switchLanguage());
// The port's menu: its button, and a click or touch on the picture while it is open.
document.getElementById("menu").addEventListener("click", (e) => {
    e.currentTarget.blur(); // Enter and Space stay the menu's, not the button's
    if (Module.calledRun) Module._pibbets_menu_toggle();
});
Pibbets.canvas.addEventListener("pointerdown", (e) => {
    const box = Pibbets.canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) * 320) / box.width), y = Math.floor(((e.clientY - box.top) * 200) / box.height);
    if (Module.calledRun) Module._pibbets_menu_touch(x, y);
});
document.getElementById("record").addEventListener("click", () => Pibbets.downloadRecording());
document.getElementById("watch").addEventListener("change", (e) => Pibbets.watchRecording(e.target.files[0]));
document.getElementById("own").addEventListener("change", (e) => Pibbets.useOwnData(e.target.files));
setInterval(() => Pibbets.saveFiles(), 2000);
Pibbets.fit();
Pibbets.touchKeys();
Pibbets.openSound();
requestAnimationFrame(() => Pibbets.paint());
// The program, and the English pictures only when they are wanted.
for (const name of Pibbets.language === "en" ? ["en.js", "pibbets.js"] : ["pibbets.js"]) {
    const script = document.createElement("script");
    script.src = name;
    script.async = false;
    document.body.append(script);
}
