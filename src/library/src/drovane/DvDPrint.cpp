// The render engine's debug print settings and frame hooks.
#include "DvDPrint.h"
#include "DvNotify.h"
#include "DvSystem.h"
#include "ZtPrint.h"
#include "Prim/qnPrint.h"
#include "System/qnSystem.h"

#include <GL/gl.h>

#include <cmath>

namespace {

struct _dvDPrintStack {
    _dvDPrintStack* _dv_prev;   // the record below
    DvColor         _dv_color;
    PxSint32        _dv_size_x;
    PxSint32        _dv_size_y;
    PxFloat32       _dv_space_w;
    PxFloat32       _dv_space_h;
};

// ---- module state: the stack lives in one frame's entry work ----
_dvDPrintStack* _dv_dprint_stack_current;
PxFloat32       _dv_dprint_screen_center_x, _dv_dprint_screen_center_y;
PxFloat32       _dv_dprint_screen_aspect_x = 1.0f, _dv_dprint_screen_aspect_y = 1.0f;
PxFloat32       _dv_dprint_space_w, _dv_dprint_space_h;   // 0: the display's pixels

// The display's size over that of the space, per axis; 1 for the display's
// own space or a side that is not a positive number.
PxFloat32 SpaceScale(PxFloat32 display, PxFloat32 space)
{
    return std::isfinite(space) && space > 0.0f && display > 0.0f ? display / space : 1.0f;
}

// The queue was placed in display pixels (or scaled there from its own
// space): it is drawn over the whole display, not through the screen of
// the last pass, which may be a sprite space or a part of the display.
void FlushOverDisplay()
{
    if (qnGetPrintCount() <= 0) {
        ZtFlushPrint();
        return;
    }
    const QNS_SCREEN kept = qngScreen;
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const PxFloat32 w = DvSystemGetDisplayWidth(), h = DvSystemGetDisplayHeight();
    qngScreen.w = w;
    qngScreen.h = h;
    qngScreen.cx = w * 0.5f;
    qngScreen.cy = h * 0.5f;
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glScissor(0, 0, GLsizei(w), GLsizei(h));
    ZtFlushPrint();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    qngScreen = kept;
}

}  // namespace

void DvDPrintEnable() { ZtSetPrintEnable(); }
void DvDPrintDisable() { ZtSetPrintDisable(); }
PxBool DvDPrintGetEnable() { return ZtCheckPrintEnable() ? PX_TRUE : PX_FALSE; }
void DvDPrintSetColor(DvColor col) { ZtSetPrintColor(col); }
DvColor DvDPrintGetColor() { return ZtGetPrintColor(); }
void DvDPrintSetSize(PxSint32 size) { ZtSetPrintSize(size); }
void DvDPrintSetWidth(PxSint32 size) { ZtSetPrintWidth(size); }
void DvDPrintSetHeight(PxSint32 size) { ZtSetPrintHeight(size); }
PxSint32 DvDPrintGetWidth() { return ZtGetPrintWidth(); }
PxSint32 DvDPrintGetHeight() { return ZtGetPrintHeight(); }

void DvDPrintSetCenter(PxFloat32 cx, PxFloat32 cy)
{
    _dv_dprint_screen_center_x = cx;
    _dv_dprint_screen_center_y = cy;
}

void DvDPrintGetCenter(PxFloat32* cx, PxFloat32* cy)
{
    *cx = _dv_dprint_screen_center_x;
    *cy = _dv_dprint_screen_center_y;
}

void DvDPrintSetAspect(PxFloat32 ax, PxFloat32 ay)
{
    _dv_dprint_screen_aspect_x = ax;
    _dv_dprint_screen_aspect_y = ay;
}

void DvDPrintGetAspect(PxFloat32* ax, PxFloat32* ay)
{
    *ax = _dv_dprint_screen_aspect_x;
    *ay = _dv_dprint_screen_aspect_y;
}

void DvDPrintSetSpace(PxFloat32 w, PxFloat32 h)
{
    _dv_dprint_space_w = w;
    _dv_dprint_space_h = h;
    ZtSetPrintScale(SpaceScale(DvSystemGetDisplayWidth(), w), SpaceScale(DvSystemGetDisplayHeight(), h));
}

void DvDPrintGetSpace(PxFloat32* w, PxFloat32* h)
{
    *w = _dv_dprint_space_w;
    *h = _dv_dprint_space_h;
}

PxBool DvDPrintPush()
{
    auto* rec = static_cast<_dvDPrintStack*>(DvSystemGetEntryWork(sizeof(_dvDPrintStack)));
    if (!rec) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_DPRINT_STACK_FAIL);
        return PX_FALSE;
    }
    rec->_dv_prev = _dv_dprint_stack_current;
    rec->_dv_color = ZtGetPrintColor();
    rec->_dv_size_x = ZtGetPrintWidth();
    rec->_dv_size_y = ZtGetPrintHeight();
    rec->_dv_space_w = _dv_dprint_space_w;
    rec->_dv_space_h = _dv_dprint_space_h;
    _dv_dprint_stack_current = rec;
    return PX_TRUE;
}

PxBool DvDPrintPop()
{
    _dvDPrintStack* rec = _dv_dprint_stack_current;
    if (!rec) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_DPRINT_STACK_UNDER);
        return PX_FALSE;
    }
    ZtSetPrintColor(rec->_dv_color);
    ZtSetPrintWidth(rec->_dv_size_x);
    ZtSetPrintHeight(rec->_dv_size_y);
    DvDPrintSetSpace(rec->_dv_space_w, rec->_dv_space_h);
    _dv_dprint_stack_current = rec->_dv_prev;
    return PX_TRUE;
}

PxBool _dvDPrintOpenLibrary()
{
    ZtInitPrint();
    _dv_dprint_stack_current = nullptr;
    DvDPrintSetCenter(0.0f, 0.0f);
    DvDPrintSetAspect(1.0f, 1.0f);
    DvDPrintSetSpace(0.0f, 0.0f);
    return PX_TRUE;
}

void _dvDPrintCloseLibrary()
{
    ZtFinishPrint();
    _dv_dprint_stack_current = nullptr;
}

void _dvDPrintBeginFrame()
{
    _dv_dprint_stack_current = nullptr;
    DvDPrintSetSpace(0.0f, 0.0f);
}

void _dvDPrintEndFrame()
{
    if (_dv_dprint_stack_current) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_DPRINT_REMAIN_STACK);
    FlushOverDisplay();
}
