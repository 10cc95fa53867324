/*
 * Runs a private X server for a test and acts on windows there through Xlib. VirtualScreen forks
 * Xvfb, learns its display number through a pipe and keeps the name only once a connection
 * succeeds, so an empty name means there is no server. XClient opens its own connection to that
 * name. FindWindow copes with a missing connection, but the other window calls use it unchecked,
 * so test Connected() first. The id FindWindow returns is what the remaining calls take.
 */
#include "e2e/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Now and then a server that said it was ready is gone at once; then another is started.
bool Answers(const std::string& name) {
    for (int tries = 0; tries < 50; ++tries) {
        if (Display* d = XOpenDisplay(name.c_str())) {
            XCloseDisplay(d);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// Numbers far from the usual :0 and :99, so that no other X server on the machine is met.
VirtualScreen::VirtualScreen(int width, int height) {
    // Leaves name empty and pid at -1, so Running() is false and the destructor has nothing to
    // stop.
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int attempt = 0; attempt < 8 && name.empty(); ++attempt) {
        // Gives 200 to 3199, different on each attempt: process 1000 tries 1200 first, then 1297.
        const std::string number = std::to_string(200 + (getpid() * 7 + attempt * 97) % 3000);
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // The write end survives the exec, so Xvfb can be told its number and report through
            // it.
            const std::string fd = std::to_string(fds[1]);
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(127);
            execl("/usr/bin/Xvfb", "Xvfb", (":" + number).c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                  geometry.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
            // _exit skips the exit handlers and buffered output that the child copied from the
            // test process.
            _exit(127);
        }
        // While the parent held this end open, read would never see end of file from a server that
        // died without reporting.
        close(fds[1]);
        char buffer[16] = {};
        const ssize_t n = read(fds[0], buffer, sizeof buffer - 1); // written once it takes clients
        close(fds[0]);
        const std::string candidate = ":" + std::to_string(std::atoi(buffer));
        // The byte count is tested first, because an empty buffer turns into ":0", which may be
        // somebody else's display.
        if (n > 0 && Answers(candidate)) {
            name = candidate;
        } else {
            kill(pid, SIGTERM);
            // Resetting pid keeps the destructor from signalling a process already reaped here.
            waitpid(std::exchange(pid, -1), nullptr, 0);
        }
    }
}

VirtualScreen::~VirtualScreen() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

namespace {

// Windows come and go while the test looks at them; a vanished one is no reason to stop.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

XClient::XClient(const std::string& displayName) {
    // Xlib's default handler ends the process on an error such as BadWindow. The replacement holds
    // for the whole process, and failed requests then show only in their return values.
    XSetErrorHandler(IgnoreError);
    for (int tries = 0; !display && tries < 200; ++tries) {
        display = XOpenDisplay(displayName.c_str());
        if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

XClient::~XClient() {
    if (display) XCloseDisplay(display);
}

void XClient::AnnounceWindowManager() {
    const Window root = DefaultRootWindow(display);
    // Never mapped, so FindWindow passes over it. It goes when the connection closes, and the
    // announcement holds no longer than this client.
    const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom wmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // Xlib reads format 32 data as an array of longs, and a Window has that size.
    const auto* checkId = reinterpret_cast<const unsigned char*>(&check);
    XChangeProperty(display, root, supporting, XA_WINDOW, 32, PropModeReplace, checkId, 1);
    XChangeProperty(display, check, supporting, XA_WINDOW, 32, PropModeReplace, checkId, 1);
    XChangeProperty(display, check, wmName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("test"),
                    4);
    XSync(display, False);
}

// Looks only at direct children of the root. Only the pauses count as waiting, so 25 ms means
// three looks, and 0 ms returns 0 without looking.
unsigned long XClient::FindWindow(const std::string& title, int timeoutMs) {
    for (int waited = 0; display && waited < timeoutMs; waited += 10) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            char* name = nullptr;
            // The window may be gone since the tree was read. Each call then reports failure, and
            // the attributes are not read unless they were filled in.
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                XFetchName(display, children[i], &name) && name && title == name)
                found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void XClient::Size(unsigned long window, int& width, int& height) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    width = attributes.width;
    height = attributes.height;
}

// The event goes straight to the window, so the key arrives without input focus. `keysym` is a
// name XStringToKeysym knows, such as "Escape".
void XClient::Key(unsigned long window, const char* keysym, bool down) {
    XKeyEvent e{};
    e.type = down ? KeyPress : KeyRelease;
    e.display = display;
    e.window = window;
    e.root = DefaultRootWindow(display);
    e.time = CurrentTime;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XSync(display, False);
}

void XClient::Tap(unsigned long window, const char* keysym) {
    Key(window, keysym, true);
    Key(window, keysym, false);
}

// Empty if the server refuses, as it does when the window is not viewable or the area reaches
// outside it.
std::vector<uint8_t> XClient::Capture(unsigned long window, int width, int height) {
    std::vector<uint8_t> rgb;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The shifts fit masks of ff0000, ff00 and ff: pixel 0x102030 becomes 10, 20, 30 in
            // hex.
            rgb.push_back(static_cast<uint8_t>((p & image->red_mask) >> 16));
            rgb.push_back(static_cast<uint8_t>((p & image->green_mask) >> 8));
            rgb.push_back(static_cast<uint8_t>(p & image->blue_mask));
        }
    XDestroyImage(image);
    return rgb;
}

// This is only a request: on return the server has handled the message, but the window may still
// be open.
void XClient::Close(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XSync(display, False);
}
