// A virtual X display for end-to-end runs of the window host, and a client that looks at
// and talks to the game's window as a desktop would.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

// Xvfb on a free display number; stopped when this goes.
class VirtualScreen {
  public:
    VirtualScreen(int width, int height);
    ~VirtualScreen();
    bool Running() const { return !name.empty(); }
    const std::string& Name() const { return name; } // ":N"

  private:
    pid_t pid = -1;
    std::string name;
};

class XClient {
  public:
    explicit XClient(const std::string& displayName);
    ~XClient();
    bool Connected() const { return display != nullptr; }
    // Makes the desktop look as if a window manager ran that gives new windows no focus.
    void AnnounceWindowManager();
    // The mapped top-level window with this title, waiting up to timeoutMs for it; 0 if none.
    unsigned long FindWindow(const std::string& title, int timeoutMs);
    void Size(unsigned long window, int& width, int& height);
    // A key going down or up, sent to the window itself.
    void Key(unsigned long window, const char* keysym, bool down);
    void Tap(unsigned long window, const char* keysym);
    // The window's pixels as RGB rows.
    std::vector<uint8_t> Capture(unsigned long window, int width, int height);
    // Asks the window to close, as a window manager's close button does.
    void Close(unsigned long window);

  private:
    _XDisplay* display = nullptr;
};
