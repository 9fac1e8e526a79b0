// A GL context on an unmapped window, current from construction to
// destruction (Xvfb with Mesa's software renderer in CI). Ok() is false when
// there is no display or no RGB visual with a depth buffer.
#pragma once
#include <GL/glx.h>
#include <X11/Xlib.h>
// X11's short macro names clash with the test framework's.
#undef None
#undef Bool
#undef Status

class GLXTestContext {
public:
    explicit GLXTestContext(int width = 128, int height = 128)
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return;
        int attr[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, 0};
        XVisualInfo* vi = glXChooseVisual(dpy_, DefaultScreen(dpy_), attr);
        if (!vi) return;
        XSetWindowAttributes swa{};
        swa.colormap = XCreateColormap(dpy_, RootWindow(dpy_, vi->screen), vi->visual, AllocNone);
        win_ = XCreateWindow(dpy_, RootWindow(dpy_, vi->screen), 0, 0, width, height, 0, vi->depth, InputOutput,
                             vi->visual, CWColormap, &swa);
        ctx_ = glXCreateContext(dpy_, vi, nullptr, True);
        XFree(vi);
        ok_ = ctx_ && glXMakeCurrent(dpy_, win_, ctx_);
    }
    ~GLXTestContext()
    {
        if (!dpy_) return;
        glXMakeCurrent(dpy_, 0, nullptr);
        if (ctx_) glXDestroyContext(dpy_, ctx_);
        if (win_) XDestroyWindow(dpy_, win_);
        XCloseDisplay(dpy_);
    }
    GLXTestContext(const GLXTestContext&) = delete;
    GLXTestContext& operator=(const GLXTestContext&) = delete;

    bool Ok() const { return ok_; }
    // The handles a render system started on this window takes (pbuffers share with the context).
    Display*   GetDisplay() const { return dpy_; }
    Window     GetWindow() const { return win_; }
    GLXContext GetContext() const { return ctx_; }

private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
    GLXContext ctx_ = nullptr;
    bool ok_ = false;
};
