// GLX swap control of the render system.
#include "harw/DvGlxSwap.h"

#include <GL/glx.h>

#include <cstring>

namespace {

// Whole-word search: one extension name may be the start of another.
bool HasExtension(const char* list, const char* name)
{
    const size_t len = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += len) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[len] == ' ' || p[len] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

}  // namespace

PxBool _dvGlxSetSwapInterval(Display* display, PxSint32 interval)
{
    if (!display) return PX_FALSE;
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    // The driver hands out an entry point for absent functions too: the
    // extension list decides.
    if (!HasExtension(list, "GLX_SGI_swap_control")) return PX_FALSE;
    using SwapIntervalSGI = int (*)(int);
    auto fn = reinterpret_cast<SwapIntervalSGI>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
    return fn && fn(interval) == 0 ? PX_TRUE : PX_FALSE;
}
