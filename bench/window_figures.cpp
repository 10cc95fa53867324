// Start-up and key-to-screen latency of the game's window, seen from outside as a player sees
// them: an X client starts the game, watches the window's pixels and sends it keys.
// DISPLAY names the X server.
//   bench-window-figures startup GAME [ARGS...]
//       window-first-picture-ms T     from starting the process to the first lit pixel shown
//   bench-window-figures latency KEYS GAME [ARGS...]     (ARGS start a level)
//       window-latency-ms MEDIAN MAX  P pauses the level and holds its screen still; the
//                                     release of the key that ends the pause makes the next
//                                     frame redraw it: from that release sent to the first
//                                     changed pixel, over KEYS pauses
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/XDisplay.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

class Watcher {
  public:
    Watcher(Display* display, pid_t pid) : display(display), pid(pid) {}

    // The game's mapped top-level window, known by its process id.
    bool Find() {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        for (unsigned i = 0; i < count && !window; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &value) == Success &&
                value && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid) {
                window = children[i];
                width = a.width;
                height = a.height;
            }
            if (value) XFree(value);
        }
        if (children) XFree(children);
        return window != 0;
    }

    ~Watcher() {
        if (!image) return;
        XShmDetach(display, &shm);
        XDestroyImage(image);
        shmdt(shm.shmaddr);
    }

    // The window's pixels as the X server holds them, through shared memory: a plain
    // XGetImage of a 960 x 720 window takes some 7 ms, which would blur the figures.
    bool Grab(std::vector<char>& pixels) {
        if (!image && !Share()) return false;
        if (!XShmGetImage(display, window, image, 0, 0, AllPlanes)) return false;
        pixels.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * height);
        return true;
    }

    unsigned long Id() const { return window; }

    // Until the pixels have not changed for `stillMs`; false after `timeoutMs`.
    bool WaitStill(double stillMs, double timeoutMs, std::vector<char>& pixels) {
        const Clock::time_point start = Clock::now();
        Clock::time_point since = start;
        std::vector<char> now;
        Grab(pixels);
        while (MsSince(start) < timeoutMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!Grab(now)) return false;
            if (now != pixels) {
                pixels.swap(now);
                since = Clock::now();
            } else if (MsSince(since) >= stillMs) {
                return true;
            }
        }
        return false;
    }

  private:
    bool Share() {
        const int screen = DefaultScreen(display);
        image = XShmCreateImage(display, DefaultVisual(display, screen),
                                static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr, &shm,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) return false;
        shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        const bool attached = XShmAttach(display, &shm);
        XSync(display, False);
        shmctl(shm.shmid, IPC_RMID, nullptr); // gone once both sides let go
        return attached;
    }

    Display* display;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    pid_t pid;
    Window window = 0;
    int width = 0, height = 0;
};

bool Lit(const std::vector<char>& pixels) {
    return std::any_of(pixels.begin(), pixels.end(), [](char c) { return c != 0; });
}

int Fail(const char* what, pid_t pid) {
    std::fprintf(stderr, "bench-window-figures: %s\n", what);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 1;
}

void HoldKey(XClient& client, unsigned long window, const char* key) {
    client.Key(window, key, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the game looks once a frame
}

pid_t Start(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127); // the game's console
        execv(argv[0], argv);
        _exit(127);
    }
    return pid;
}

// False when the game ends or shows no window within ten seconds of `start`.
bool AwaitWindow(Watcher& game, pid_t pid, Clock::time_point start) {
    while (!game.Find()) {
        if (MsSince(start) > 10'000 || waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

int Startup(Display* display, XClient& client, char** argv) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(argv);
    Watcher game(display, pid);
    if (!AwaitWindow(game, pid, start)) return Fail("no window", pid);
    std::vector<char> pixels;
    while (!game.Grab(pixels) || !Lit(pixels)) {
        if (MsSince(start) > 10'000) return Fail("nothing shown", pid);
    }
    std::printf("window-first-picture-ms %.1f\n", MsSince(start));
    client.Close(game.Id());
    waitpid(pid, nullptr, 0);
    return 0;
}

int Latency(Display* display, XClient& client, int keys, char** argv) {
    const pid_t pid = Start(argv);
    Watcher game(display, pid);
    if (!AwaitWindow(game, pid, Clock::now())) return Fail("no window", pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // into the level
    std::vector<double> latencies;
    std::vector<char> paused, now;
    for (int i = 0; i < keys; ++i) {
        HoldKey(client, game.Id(), "p");
        client.Key(game.Id(), "p", false);
        if (!game.WaitStill(300, 5000, paused)) return Fail("the pause does not hold the screen", pid);
        HoldKey(client, game.Id(), "x");
        const Clock::time_point sent = Clock::now();
        client.Key(game.Id(), "x", false);
        do {
            if (MsSince(sent) > 2000) return Fail("the end of the pause changed nothing on screen", pid);
            game.Grab(now);
        } while (now == paused);
        latencies.push_back(MsSince(sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    client.Close(game.Id());
    waitpid(pid, nullptr, 0);
    std::sort(latencies.begin(), latencies.end());
    std::printf("window-latency-ms %.1f %.1f (%d pauses)\n", latencies[latencies.size() / 2], latencies.back(), keys);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool latency = mode == "latency";
    if ((mode != "startup" && !latency) || argc < (latency ? 4 : 3) || (latency && std::atoi(argv[2]) < 1)) {
        std::fprintf(stderr, "usage: %s startup GAME [ARGS...]\n       %s latency KEYS GAME [ARGS...]\n", argv[0],
                     argv[0]);
        return 64;
    }
    XClient client(""); // the keys and the close, as the tests send them; it also ignores X errors of vanished windows
    Display* display = XOpenDisplay(nullptr);
    if (!display || !client.Connected()) {
        std::fprintf(stderr, "bench-window-figures: no X display\n");
        return 1;
    }
    const int status =
        latency ? Latency(display, client, std::atoi(argv[2]), argv + 3) : Startup(display, client, argv + 2);
    XCloseDisplay(display);
    return status;
}
