// The render system's start-up and frame services. Until the render system
// proper exists, start-up records the handles and the configuration, the back
// colour becomes the GL clear colour, and the frame services have no buffers
// to service.
#include "DvSystem.h"

#include <GL/gl.h>

namespace {

// ---- module state: set by DvSystemInit, cleared by DvSystemFinish ----
Display*          s_display;
unsigned long     s_window;
void*             s_context;
DvSystemConfigure s_cfg;
bool              s_running;

}  // namespace

void DvSystemConfigureDefaults(DvSystemConfigure* cfg, PxUint32 width, PxUint32 height)
{
    *cfg = DvSystemConfigure{};
    cfg->frame_per_second = 59.94f;
    cfg->frame_change_count = 1;
    cfg->screen_width = width;
    cfg->screen_height = height;
    cfg->virtual_width = 640;
    cfg->virtual_height = 480;
    cfg->frame_buffer_mode = DV_FRAME_BUFFER_MODE_FRAME;
    cfg->window_mode = 1;
    cfg->device_mode = 0;
    cfg->object_buffer_size = 1 << 20;
    cfg->texture_buffer_size = 16 << 20;
    cfg->texture_manage_num = 4096;
    cfg->entry_buffer_size = 1 << 20;
    cfg->store_buffer_size = 2 << 20;
    cfg->system_heap_size = 1 << 20;
    cfg->print_buffer_size = 1024;
    cfg->print_line_buffer_size = 256;
    cfg->vtx_pool_size = 16 << 10;
}

PxBool DvSystemInit(Display* display, unsigned long window, void* context, const DvSystemConfigure* cfg)
{
    if (!cfg) return PX_FALSE;
    s_display = display;
    s_window = window;
    s_context = context;
    s_cfg = *cfg;
    s_running = true;
    return PX_TRUE;
}

void DvSystemFinish()
{
    s_running = false;
    s_display = nullptr;
    s_window = 0;
    s_context = nullptr;
}

void DvSystemBeginFrame() {}
void DvSystemEndFrame() {}

void DvSystemSetBackColor(const PxFloat32 rgba[4])
{
    if (s_running && s_window) glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

Display* DvSystemGetDisplayHandle() { return s_display; }
unsigned long DvSystemGetWindowHandle() { return s_window; }
void* DvSystemGetWindowContext() { return s_context; }
PxFloat32 DvSystemGetDisplayWidth() { return PxFloat32(s_cfg.screen_width); }
PxFloat32 DvSystemGetDisplayHeight() { return PxFloat32(s_cfg.screen_height); }
