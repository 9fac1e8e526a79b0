// xkey NAME KEYSYM: presses and releases one key in the top-level window
// called NAME, as a user at the keyboard would (events sent to the window).
// xkey NAME click X Y [BUTTON..]: moves the pointer to (X, Y) of the window
// and clicks its left button there; with buttons (1 left, 2 middle, 3 right)
// presses them one after the other, holds them together and releases them;
// xkey NAME rclick X Y: the right button (a mouse player's reload). The
// program tests open the debug menu, choose modes and click the tools' windows
// with it before taking the picture.
// The halves of those, for a driver that holds a key or a button for a count
// of the program's frames rather than for a time: xkey NAME keydown KEYSYM,
// xkey NAME keyup KEYSYM, xkey NAME motion X Y, xkey NAME buttondown X Y
// BUTTON, xkey NAME buttonup X Y BUTTON (tests/program/drive.sh).
// xkey NAME warp X Y: moves the display's own pointer to (X, Y) of the
// window, inside it or out of it, as a hand moves a mouse: the X server then
// sends the motion and crossing events itself.
// xkey NAME taps KEYSYM COUNT and xkey NAME quickclicks X Y COUNT: COUNT
// quick presses 120 ms apart, each sent together with its release (one
// flush), so that the program gets both between two of its frames however
// busy the machine is: what a fast finger or a touchpad tap sends.
#include "xwindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

void Send(Display* dpy, Window w, int type, unsigned keycode, bool flush = true)
{
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = dpy;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(dpy);
    e.xkey.time = CurrentTime;
    e.xkey.keycode = keycode;
    e.xkey.same_screen = True;
    XSendEvent(dpy, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    if (flush) XFlush(dpy);
}

void SendMotion(Display* dpy, Window w, int x, int y)
{
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = dpy;
    e.xmotion.window = w;
    e.xmotion.root = DefaultRootWindow(dpy);
    e.xmotion.time = CurrentTime;
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
    XSendEvent(dpy, w, True, PointerMotionMask, &e);
    XFlush(dpy);
}

void SendButton(Display* dpy, Window w, int type, int x, int y, unsigned button, bool flush = true)
{
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = dpy;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(dpy);
    e.xbutton.time = CurrentTime;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    XSendEvent(dpy, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    if (flush) XFlush(dpy);
}

}  // namespace

// The single events: keydown/keyup KEYSYM, motion X Y, buttondown/buttonup
// X Y BUTTON. -1 when argv is none of them, else the exit status.
static int SendOne(int argc, char** argv)
{
    const char* what = argv[2];
    const bool keyEvent = std::strcmp(what, "keydown") == 0 || std::strcmp(what, "keyup") == 0;
    const bool motion = std::strcmp(what, "motion") == 0 || std::strcmp(what, "warp") == 0;
    const bool button = std::strcmp(what, "buttondown") == 0 || std::strcmp(what, "buttonup") == 0;
    if (!keyEvent && !motion && !button) return -1;
    if ((keyEvent && argc != 4) || (motion && argc != 5) || (button && argc != 6)) {
        std::fprintf(stderr, "xkey: %s takes %s\n", what, keyEvent ? "KEYSYM" : motion ? "X Y" : "X Y BUTTON");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xkey: no X display\n");
        return 1;
    }
    const Window w = FindByName(dpy, DefaultRootWindow(dpy), argv[1]);
    int status = 0;
    if (!w) {
        std::fprintf(stderr, "xkey: no window called %s\n", argv[1]);
        status = 1;
    } else if (keyEvent) {
        const KeySym sym = XStringToKeysym(argv[3]);
        const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        if (!code) {
            std::fprintf(stderr, "xkey: no key %s\n", argv[3]);
            status = 1;
        } else {
            Send(dpy, w, what[3] == 'd' ? KeyPress : KeyRelease, code);
        }
    } else {
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        if (what[0] == 'w') {
            XWarpPointer(dpy, None, w, 0, 0, 0, 0, x, y);
            XSync(dpy, False);
        } else if (motion) {
            SendMotion(dpy, w, x, y);
        } else {
            const int b = std::atoi(argv[5]);
            if (b < 1 || b > 3) {
                std::fprintf(stderr, "xkey: no button %s\n", argv[5]);
                status = 2;
            } else {
                SendButton(dpy, w, what[6] == 'd' ? ButtonPress : ButtonRelease, x, y, unsigned(b));
            }
        }
    }
    XCloseDisplay(dpy);
    return status;
}

constexpr useconds_t kQuickGap = 120000;

int Count(const char* text)
{
    const int n = std::atoi(text);
    return n > 0 && n <= 1000 ? n : 0;
}

int main(int argc, char** argv)
{
    if (argc >= 3) {
        const int status = SendOne(argc, argv);
        if (status >= 0) return status;
    }
    if (argc == 5 && std::strcmp(argv[2], "taps") == 0) {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            std::fprintf(stderr, "xkey: no X display\n");
            return 1;
        }
        const Window w = FindByName(dpy, DefaultRootWindow(dpy), argv[1]);
        const KeySym sym = XStringToKeysym(argv[3]);
        const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        const int n = Count(argv[4]);
        if (!w || !code || !n) {
            std::fprintf(stderr, "xkey: no window called %s, no key %s or no count %s\n", argv[1], argv[3], argv[4]);
            return 1;
        }
        for (int i = 0; i < n; ++i) {
            if (i > 0) usleep(kQuickGap);
            Send(dpy, w, KeyPress, code, false);
            Send(dpy, w, KeyRelease, code);
        }
        XCloseDisplay(dpy);
        return 0;
    }
    if (argc == 6 && std::strcmp(argv[2], "quickclicks") == 0) {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            std::fprintf(stderr, "xkey: no X display\n");
            return 1;
        }
        const Window w = FindByName(dpy, DefaultRootWindow(dpy), argv[1]);
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), n = Count(argv[5]);
        if (!w || !n) {
            std::fprintf(stderr, "xkey: no window called %s or no count %s\n", argv[1], argv[5]);
            return 1;
        }
        SendMotion(dpy, w, x, y);
        usleep(200000);   // the pointer seen for a few frames before the first press
        for (int i = 0; i < n; ++i) {
            if (i > 0) usleep(kQuickGap);
            SendButton(dpy, w, ButtonPress, x, y, Button1, false);
            SendButton(dpy, w, ButtonRelease, x, y, Button1);
        }
        XCloseDisplay(dpy);
        return 0;
    }
    const bool right = argc == 5 && std::strcmp(argv[2], "rclick") == 0;
    const bool click = right || (argc >= 5 && std::strcmp(argv[2], "click") == 0);
    if (argc != 3 && !click) {
        std::fprintf(stderr, "usage: xkey WINDOW-NAME KEYSYM | xkey WINDOW-NAME click X Y [BUTTON..] | xkey WINDOW-NAME rclick X Y"
                             " | xkey WINDOW-NAME taps KEYSYM COUNT | xkey WINDOW-NAME quickclicks X Y COUNT\n"
                             "       xkey WINDOW-NAME keydown|keyup KEYSYM | motion X Y | warp X Y"
                             " | buttondown|buttonup X Y BUTTON\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xkey: no X display\n");
        return 1;
    }
    const Window w = FindByName(dpy, DefaultRootWindow(dpy), argv[1]);
    if (click) {
        if (!w) {
            std::fprintf(stderr, "xkey: no window called %s\n", argv[1]);
            return 1;
        }
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        std::vector<unsigned> buttons;
        for (int i = 5; i < argc; ++i) {
            const int b = std::atoi(argv[i]);
            if (b < 1 || b > 3) {
                std::fprintf(stderr, "xkey: no button %s\n", argv[i]);
                return 2;
            }
            buttons.push_back(unsigned(b));
        }
        if (buttons.empty()) buttons.push_back(right ? Button3 : Button1);
        SendMotion(dpy, w, x, y);
        usleep(200000);   // the pointer seen for a few frames before the press
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (i > 0) usleep(100000);
            SendButton(dpy, w, ButtonPress, x, y, buttons[i]);
        }
        usleep(200000);
        for (const unsigned b : buttons) SendButton(dpy, w, ButtonRelease, x, y, b);
        XCloseDisplay(dpy);
        return 0;
    }
    const KeySym sym = XStringToKeysym(argv[2]);
    const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (!w || !code) {
        std::fprintf(stderr, "xkey: no window called %s or no key %s\n", argv[1], argv[2]);
        return 1;
    }
    Send(dpy, w, KeyPress, code);
    usleep(200000);   // held over a few frames
    Send(dpy, w, KeyRelease, code);
    XCloseDisplay(dpy);
    return 0;
}
