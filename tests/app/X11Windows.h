#pragma once
// What a window manager's clients see of a window on an X display: its
// title, where its frame sits, whether it is shown and focused, its smallest
// size; and the requests a desktop makes of it (close, minimise). Each call
// asks the X server anew (Xlib), so a test can poll until a state arrives.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

/// A rectangle on the screen, in pixels.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
    /// True when `inner` lies wholly in this box.
    bool holds(const Box& inner) const {
        return inner.x >= x && inner.y >= y && inner.x + inner.w <= x + w && inner.y + inner.h <= y + h;
    }
};

class Screen {
public:
    explicit Screen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool open() const { return display_ != nullptr; }

    /// True once a window manager manages the screen (it has set its check
    /// window): only then are new windows framed and mapped through it.
    bool managed() { return !cardinals<Window>(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }
    /// The managed window of process `pid` (by _NET_WM_PID), or 0.
    Window windowOf(pid_t pid) {
        for (Window w : cardinals<Window>(root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const std::vector<long> owner = cardinals<long>(w, "_NET_WM_PID", XA_CARDINAL);
            if (!owner.empty() && owner[0] == pid) return w;
        }
        return 0;
    }
    /// The window's title as task bars show it (_NET_WM_NAME, UTF-8).
    std::string title(Window w) {
        std::string text;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &type,
                               &format, &count, &left, &data) == Success &&
            data) {
            text.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return text;
    }
    /// What the window shows, in root coordinates.
    Box client(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, w, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, w, root(), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    /// The window with the window manager's frame around it; nullopt until it is framed.
    std::optional<Box> frame(Window w) {
        const std::vector<long> e = cardinals<long>(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
        if (e.size() != 4) return std::nullopt;
        const Box c = client(w);
        return Box{c.x - int(e[0]), c.y - int(e[2]), c.w + int(e[0] + e[1]), c.h + int(e[2] + e[3])};
    }
    /// The screen's work area (without panels).
    Box workArea() {
        const std::vector<long> a = cardinals<long>(root(), "_NET_WORKAREA", XA_CARDINAL);
        if (a.size() >= 4) return {int(a[0]), int(a[1]), int(a[2]), int(a[3])};
        return {0, 0, DisplayWidth(display_, 0), DisplayHeight(display_, 0)};
    }
    bool viewable(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
    }
    /// The window that has the focus as the window manager says.
    Window active() {
        const std::vector<Window> a = cardinals<Window>(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return a.empty() ? 0 : a[0];
    }
    /// The smallest size the window lets the player make it, or 0 × 0.
    Box minimumSize(Window w) {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(display_, w, &hints, &supplied) || !(hints.flags & PMinSize)) return {};
        return {0, 0, hints.min_width, hints.min_height};
    }
    /// Asks the window manager to close the window, as its close button does.
    void close(Window w) { sendToRoot(w, "_NET_CLOSE_WINDOW", {CurrentTime, 2}); }
    /// Minimises the window, as its title bar's button does.
    void minimise(Window w) {
        XIconifyWindow(display_, w, DefaultScreen(display_));
        XFlush(display_);
    }

private:
    Window root() const { return DefaultRootWindow(display_); }
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }
    template <class T>
    std::vector<T> cardinals(Window w, const char* property, Atom kind) {
        std::vector<T> out;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, atom(property), 0, 1024, False, kind, &type, &format, &count, &left,
                               &data) == Success &&
            data) {
            // 32-bit properties arrive as longs.
            const long* values = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<T>(values[i]));
            XFree(data);
        }
        return out;
    }
    void sendToRoot(Window w, const char* message, std::vector<long> data) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom(message);
        e.xclient.format = 32;
        for (size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display_);
    }

    Display* display_;
};

/// Polls `ready` every 20 ms until it holds or `limit` has passed.
inline bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace x11test
