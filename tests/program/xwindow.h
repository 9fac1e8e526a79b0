// The top-level window called NAME below w, searched depth first (0: none).
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

// Compares w's own title before its children's, so a parent wins over a descendant with the same
// exact, case-sensitive name.
inline Window FindByName(Display* dpy, Window w, const char* name)
{
    char* title = nullptr;
    if (XFetchName(dpy, w, &title) && title) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    // The !found test ends the walk at the first match, leaving later siblings unqueried.
    for (unsigned i = 0; i < n && !found; ++i) found = FindByName(dpy, children[i], name);
    if (children) XFree(children);
    return found;
}
