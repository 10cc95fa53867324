// The page around the game: the canvas at the window's shape and scaling rules, keys by their
// physical position, sound through Web Audio, the save folder kept in the browser's storage,
// and the start options taken from the page's address.
"use strict";

// KeyboardEvent.code to the key's USB HID usage, which the game's side turns into scan codes.
const KeyUsages = {KeyA: 4, KeyB: 5, KeyC: 6, KeyD: 7, KeyE: 8, KeyF: 9, KeyG: 10, KeyH: 11, KeyI: 12, KeyJ: 13, KeyK: 14, KeyL: 15, KeyM: 16, KeyN: 17, KeyO: 18, KeyP: 19, KeyQ: 20, KeyR: 21, KeyS: 22, KeyT: 23, KeyU: 24, KeyV: 25, KeyW: 26, KeyX: 27, KeyY: 28, KeyZ: 29, Digit0: 39, Digit1: 30, Digit2: 31, Digit3: 32, Digit4: 33, Digit5: 34, Digit6: 35, Digit7: 36, Digit8: 37, Digit9: 38, F1: 58, F2: 59, F3: 60, F4: 61, F5: 62, F6: 63, F7: 64, F8: 65, F9: 66, F10: 67, F11: 68, F12: 69, Numpad0: 98, Numpad1: 89, Numpad2: 90, Numpad3: 91, Numpad4: 92, Numpad5: 93, Numpad6: 94, Numpad7: 95, Numpad8: 96, Numpad9: 97, Escape: 41, Minus: 45, Equal: 46, Backspace: 42, Tab: 43, BracketLeft: 47, BracketRight: 48, Enter: 40, ControlLeft: 224, Semicolon: 51, Quote: 52, Backquote: 53, ShiftLeft: 225, Backslash: 49, Comma: 54, Period: 55, Slash: 56, ShiftRight: 229, NumpadMultiply: 85, AltLeft: 226, Space: 44, CapsLock: 57, NumLock: 83, ScrollLock: 71, NumpadSubtract: 86, NumpadAdd: 87, NumpadDecimal: 99, IntlBackslash: 100, NumpadEnter: 88, ControlRight: 228, NumpadDivide: 84, AltRight: 230, Home: 74, ArrowUp: 82, PageUp: 75, ArrowLeft: 80, ArrowRight: 79, End: 77, ArrowDown: 81, PageDown: 78, Insert: 73, Delete: 76, MetaLeft: 227, MetaRight: 231, ContextMenu: 101, Pause: 72, PrintScreen: 70};

const Pibbets = {
    canvas: document.getElementById("screen"),
    source: document.createElement("canvas"),
    factor: 1,
    lastScreen: null, // {seconds, pixels}: what the canvas shows, for the browser test
    exitCode: null,
    audio: null,

    showScreen(rgba, width, height, seconds) {
        if (this.source.width !== width) {
            this.source.width = width;
            this.source.height = height;
            this.image = this.source.getContext("2d").createImageData(width, height);
        }
        this.image.data.set(rgba);
        this.source.getContext("2d").putImageData(this.image, 0, 0);
        this.draw();
        this.lastScreen = {seconds, pixels: this.image.data};
    },
    showMode(mode) {
        this.graphics = mode === 0x13;
        if (!this.graphics) this.canvas.getContext("2d").clearRect(0, 0, this.canvas.width, this.canvas.height);
    },
    // Whole factors with nearest pixels on the canvas, then the browser's linear scaling to 4:3.
    draw() {
        const ctx = this.canvas.getContext("2d");
        ctx.imageSmoothingEnabled = false;
        if (this.source.width) ctx.drawImage(this.source, 0, 0, this.canvas.width, this.canvas.height);
    },
    fit() {
        const k = Math.max(1, Math.floor(Math.min(innerWidth / 320, innerHeight / 240)));
        this.factor = k;
        this.canvas.width = 320 * k;
        this.canvas.height = 200 * k;
        this.canvas.style.width = 320 * k + "px";
        this.canvas.style.height = 240 * k + "px";
        this.draw();
    },
    runEnded(code) {
        this.exitCode = code;
        this.saveFiles();
    },
    // The check of the player's own data found a file missing or damaged: its table, shown.
    dataRefused() {
        const report = document.getElementById("report");
        report.textContent = this.console.join("\n");
        report.hidden = false;
    },
    console: [],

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
    // (its storage, under the save folder) and are never sent anywhere.
    useOwnData(files) {
        const dir = "/save/own-data";
        try {
            FS.mkdir(dir);
        } catch (e) {}
        const reads = Array.from(files).map((f) =>
            f.arrayBuffer().then((bytes) => FS.writeFile(dir + "/" + f.name, new Uint8Array(bytes))));
        Promise.all(reads).then(() => FS.syncfs(false, () => (location.search = "?data=own")));
    },

    // Sound starts at the first key or click, as browsers ask.
    startSound() {
        if (this.audio) return;
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) return;
        this.audio = new AudioContext({sampleRate: 48000});
        const node = this.audio.createScriptProcessor(2048, 0, 1);
        node.onaudioprocess = (e) => {
            const out = e.outputBuffer.getChannelData(0);
            if (this.exitCode !== null) return out.fill(0);
            const at = Module._pibbets_sound(out.length) >> 2;
            out.set(Module.HEAPF32.subarray(at, at + out.length));
        };
        node.connect(this.audio.destination);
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
        this.startSound();
        if (Module.calledRun) Module._pibbets_key(usage, down ? 1 : 0, e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0);
    },
    // Controllers in the standard layout, looked at each frame: their changes go to the game's
    // side, which turns them into keys as the window host does SDL's controller events.
    pads: new Map(), // index: {buttons, axes} as last handed over
    pollPads() {
        requestAnimationFrame(() => this.pollPads());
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
                if (button.pressed) this.startSound();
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

    // The game writes its files whole into /save; they go to the browser's storage after each
    // change, whole as well (each file is one record there).
    saveFiles() {
        if (!this.storageReady || this.syncing) return;
        this.syncing = true;
        FS.syncfs(false, () => (this.syncing = false));
    },

    // --level, --difficulty and --time-of-day from the address; a replay from ?replay=URL.
    arguments() {
        const q = new URLSearchParams(location.search);
        const args = ["--data", q.get("data") === "own" ? "/save/own-data" : "/data", "--save-dir", "/save"];
        for (const name of ["level", "difficulty", "time-of-day"]) if (q.has(name)) args.push("--" + name, q.get(name));
        if (q.has("replay")) args.push("--replay", "/replay.txt");
        else args.push("--record", "/recording.replay");
        if (q.has("events")) args.push("--events", "/events.jsonl");
        if (q.has("fast")) args.push("--unpaced");
        return args;
    },
};

var Module = {
    noInitialRun: true,
    canvas: Pibbets.canvas,
    print: (text) => {
        Pibbets.console.push(text);
        console.log(text);
    },
    printErr: (text) => console.warn(text),
    preRun: [() => {
        FS.mkdir("/save");
        FS.mount(IDBFS, {}, "/save");
        addRunDependency("save-folder");
        FS.syncfs(true, () => {
            Pibbets.storageReady = true;
            removeRunDependency("save-folder");
        });
        const q = new URLSearchParams(location.search);
        if (q.get("replay") === "picked") {
            FS.writeFile("/replay.txt", sessionStorage.getItem("pibbets-replay") || "");
        } else if (q.has("replay")) {
            addRunDependency("replay");
            fetch(q.get("replay"))
                .then((r) => r.text())
                .then((text) => {
                    FS.writeFile("/replay.txt", text);
                    removeRunDependency("replay");
                });
        }
    }],
    onRuntimeInitialized() {
        Module.callMain(Pibbets.arguments());
    },
};

addEventListener("keydown", (e) => Pibbets.key(e, true));
addEventListener("keyup", (e) => Pibbets.key(e, false));
addEventListener("mousedown", () => Pibbets.startSound());
addEventListener("resize", () => Pibbets.fit());
document.addEventListener("visibilitychange", () => {
    if (Module.calledRun) Module._pibbets_visible(document.hidden ? 0 : 1);
});
document.getElementById("full").addEventListener("click", () => Pibbets.toggleFullscreen());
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
Pibbets.pollPads();
