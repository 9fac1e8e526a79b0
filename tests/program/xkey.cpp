// xkey NAME KEYSYM: presses and releases one key in the top-level window
// called NAME, as a user at the keyboard would (events sent to the window).
// The program test opens the debug menu with it before taking the picture.
#include "xwindow.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void Send(Display* dpy, Window w, int type, unsigned keycode)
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
    XFlush(dpy);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xkey WINDOW-NAME KEYSYM\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xkey: no X display\n");
        return 1;
    }
    const Window w = FindByName(dpy, DefaultRootWindow(dpy), argv[1]);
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
