// The render system's start configuration and frame services.
#pragma once
#include "PxTypes.h"

typedef struct _XDisplay Display;

enum DvFrameBufferMode {
    DV_FRAME_BUFFER_MODE_FRAME = 0,
    DV_FRAME_BUFFER_MODE_FIELD = 1,
};

struct DvSystemConfigure {
    PxFloat32 frame_per_second;
    PxUint32  frame_change_count;       // vertical counts per frame
    PxUint32  screen_width, screen_height;
    PxUint32  virtual_width, virtual_height;
    PxUint32  screen_offset_x, screen_offset_y;
    PxUint32  backbuffer_width, backbuffer_height;
    PxSint32  frame_buffer_mode;        // DvFrameBufferMode
    PxSint32  window_mode;
    PxSint32  device_mode;              // no effect on this platform
    PxUint32  shader_useruniform_num;   // capped at 256
    PxSint32  stack_buffer_size;
    PxSint32  object_buffer_size;
    PxSint32  texture_buffer_size;
    PxSint32  texture_manage_num;
    PxSint32  entry_buffer_size;
    PxSint32  store_buffer_size;
    PxSint32  system_heap_size;
    PxSint32  print_buffer_size;
    PxSint32  print_line_buffer_size;
    PxSint32  vtx_pool_size;
};

// The render system's defaults, as the application's constructor sets them.
void DvSystemConfigureDefaults(DvSystemConfigure* cfg, PxUint32 width, PxUint32 height);

PxBool   DvSystemInit(Display* display, unsigned long window, void* context, const DvSystemConfigure* cfg);
void     DvSystemFinish();
void     DvSystemBeginFrame();
void     DvSystemEndFrame();
void     DvSystemSetBackColor(const PxFloat32 rgba[4]);
Display* DvSystemGetDisplayHandle();
unsigned long DvSystemGetWindowHandle();
void*    DvSystemGetWindowContext();
PxFloat32 DvSystemGetDisplayWidth();
PxFloat32 DvSystemGetDisplayHeight();
