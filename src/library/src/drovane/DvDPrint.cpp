// The render engine's debug print settings and frame hooks.
#include "DvDPrint.h"
#include "DvNotify.h"
#include "DvSystem.h"
#include "ZtPrint.h"

namespace {

struct _dvDPrintStack {
    _dvDPrintStack* _dv_prev;   // the record below
    DvColor         _dv_color;
    PxSint32        _dv_size_x;
    PxSint32        _dv_size_y;
};

// ---- module state: the stack lives in one frame's entry work ----
_dvDPrintStack* _dv_dprint_stack_current;
PxFloat32       _dv_dprint_screen_center_x, _dv_dprint_screen_center_y;
PxFloat32       _dv_dprint_screen_aspect_x = 1.0f, _dv_dprint_screen_aspect_y = 1.0f;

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
    _dv_dprint_stack_current = rec->_dv_prev;
    return PX_TRUE;
}

PxBool _dvDPrintOpenLibrary()
{
    ZtInitPrint();
    _dv_dprint_stack_current = nullptr;
    DvDPrintSetCenter(0.0f, 0.0f);
    DvDPrintSetAspect(1.0f, 1.0f);
    return PX_TRUE;
}

void _dvDPrintCloseLibrary()
{
    ZtFinishPrint();
    _dv_dprint_stack_current = nullptr;
}

void _dvDPrintBeginFrame() { _dv_dprint_stack_current = nullptr; }

void _dvDPrintEndFrame()
{
    if (_dv_dprint_stack_current) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_DPRINT_REMAIN_STACK);
    ZtFlushPrint();
}
