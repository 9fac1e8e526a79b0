// The load measure: fence and CPU-load meter.
#include "AppMeasureLoad.h"

#include "DvDCpuMeter.h"
#include "System/qnSystemGL.h"

#include <GL/glx.h>

PxUint32 LoadFenceBuf = 0;

namespace {
typedef void (*GenFencesNV)(GLsizei n, GLuint* fences);
}  // namespace

void AppMeasureLoadInit()
{
    // The driver hands out a stub for an absent function: only the extension
    // string says whether the fence exists.
    if (qngGLCaps.filled && qngGLCaps.NV_fence) {
        if (auto gen = reinterpret_cast<GenFencesNV>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGenFencesNV")))) {
            GLuint fence = 0;
            gen(1, &fence);
            LoadFenceBuf = fence;
        }
    }
    DvDCpuMeterInit(DV_DCPU_POSITION_UR1);
}

void AppMeasureLoadFinish() { DvDCpuMeterFinish(); }

void AppMeasureLoadExec(int) {}
