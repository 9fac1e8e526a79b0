// The CPU meter.
#include "DvDCpuMeter.h"
#include "DvCamera.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "PxTimer.h"
#include "QmkSystem.h"

// Turns elapsed timer ticks into lengths in pixels and draws them as coloured rectangles.
// DvDCpuMeterBeginFrame stores the start time, each DvDCpuMeterCheckFrame draws from the last
// stored position to the present one, and DvDCpuMeterEndFrame adds the closing bars and renders.
// The free functions work on one shared meter, screen and camera, created by DvDCpuMeterInit and
// deleted by DvDCpuMeterFinish. Without a usable meter the frame calls do nothing, so callers need
// not test for one.
const PxUint16 _disp_pos_table[DV_DCPU_POSITION_END] = {
    0x05, 0x25, 0x11, 0x09, 0x69, 0x34, 0x78, 0x46, 0x26, 0x52, 0x4A, 0x6A,
};

namespace {
_dvDCpuMeter* s_meter = nullptr;
DvScreen*     s_screen = nullptr;
// An orthographic camera over the meter's screen, so the bars land on their
// pixels whatever projection the last pass left.
DvCamera*     s_camera = nullptr;

bool Usable() { return s_meter && s_meter->_dv_dcpu_enable && !s_meter->CheckError(); }

// The meter's environment current for a call, the previous one back after.
struct CurrentEnv {
    DvEnv* previous = DvEnvGet();
    explicit CurrentEnv(DvEnv* env) { DvEnvSet(env); }
    ~CurrentEnv() { DvEnvSet(previous); }
};
}  // namespace

_dvDCpuMeter::_dvDCpuMeter()
    : DvEnv(64), _dv_dcpu_disp_type(0), _dv_dcpu_enable(true), _dv_dcpu_timer(0), _dv_dcpu_old_hcount(0),
      _dv_dcpu_height(0), _dv_dcpu_width(0), _dv_dcpu_sx(0), _dv_dcpu_sy(0), _dv_dcpu_w(6), _dv_dcpu_scale(0.5f),
      _dv_dcpu_vsync(1), _dv_dcpu_vsync_max(0), _dv_dcpu_tmp(1.0f), _dv_dcpu_reset_hcount(0)
{
    _restart();
    _setPosition(DV_DCPU_POSITION_UL1);
    _dv_dcpu_vsync = PxSint32(DvSystemGetFrameChangeCount());
    if (_dv_dcpu_vsync <= 0) _dv_dcpu_vsync = 1;
    // height pixels of meter length are one game-frame period.
    const PxFloat32 fps = DvSystemGetFramePerSecond();
    // Game frames per second: 60 display frames with a change count of 2 give 30.
    const PxFloat32 frames = fps > 0.0f ? fps / PxFloat32(_dv_dcpu_vsync) : 60.0f;
    // Timer ticks per pixel of meter length. With a 1,000,000 Hz timer, a height of 720 and 30
    // game frames a second it is 1000000 / (720 * 30), about 46.3.
    _dv_dcpu_tmp = PxFloat32(PxTimerSystemGetFrequency()) / (PxFloat32(_dv_dcpu_height > 0 ? _dv_dcpu_height : 1) * frames);
    // The negated test also catches NaN; _count divides by this value, so it must stay positive.
    if (!(_dv_dcpu_tmp > 0.0f)) _dv_dcpu_tmp = 1.0f;
}

void _dvDCpuMeter::_restart()
{
    _dv_dcpu_timer = PxTimerSystemGetCount();
    _dv_dcpu_vsync_max = 0;
    _dv_dcpu_old_hcount = 0;
}

void _dvDCpuMeter::_setPosition(PxSint32 position)
{
    if (position < 0 || position >= DV_DCPU_POSITION_END) position = DV_DCPU_POSITION_UL1;
    _dv_dcpu_disp_type = _disp_pos_table[position];
    _dv_dcpu_width = PxSint32(DvSystemGetDisplayWidth());
    _dv_dcpu_height = PxSint32(DvSystemGetDisplayHeight());
    const PxSint32 w = _dv_dcpu_width, h = _dv_dcpu_height;
    const PxUint16 f = _dv_dcpu_disp_type;
    _dv_dcpu_sx = _dv_dcpu_sy = 0;
    if (f & DV_DCPU_TOP) _dv_dcpu_sy = h / 20;
    if (f & DV_DCPU_BOTTOM) _dv_dcpu_sy = h - h / 10;
    if (f & DV_DCPU_LEFT) _dv_dcpu_sx = w / 20;
    if (f & DV_DCPU_RIGHT) _dv_dcpu_sx = w - w / 20;
    // MIDDLE needs an edge flag to tell which axis to centre. At 1280 x 720, TOP with LEFT gives
    // (64, 36), while TOP with MIDDLE gives (640, 36).
    if (f & DV_DCPU_MIDDLE) {
        if (f & (DV_DCPU_TOP | DV_DCPU_BOTTOM)) _dv_dcpu_sx = w / 2;
        if (f & (DV_DCPU_LEFT | DV_DCPU_RIGHT)) _dv_dcpu_sy = h / 2;
    }
}

PxUint32 _dvDCpuMeter::_count() const
{
    const PxUint32 ticks = PxUint32(PxTimerSystemGetCount() - _dv_dcpu_timer);
    return PxUint32(PxFloat32(ticks) / _dv_dcpu_tmp);
}

void _dvDCpuMeter::_rect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey, PxUint32 col)
{
    ZtPolygonVertex v[4] = {};
    const PxFloat32 xs[4] = {sx, ex, sx, ex}, ys[4] = {sy, sy, ey, ey};
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = -1.0f, v[i].col = col;
    if (!DvPrimitiveBegin()) return;
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, true);
    DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// Needs from and to no lower than k * H, because the subtraction is unsigned. With H 720, width 6
// and scale 0.5, the span 720 to 900 in column 1 lies 6 to 12 across and 0 to 90 along.
void _dvDCpuMeter::_span(PxUint32 k, PxUint32 from, PxUint32 to, PxUint32 col)
{
    const PxFloat32 sigma = (_dv_dcpu_disp_type & DV_DCPU_NEGATIVE) ? -1.0f : 1.0f;
    const PxUint32 H = PxUint32(_dv_dcpu_height);
    const PxFloat32 across0 = PxFloat32(PxSint32(k) * _dv_dcpu_w), across1 = PxFloat32(PxSint32(k + 1) * _dv_dcpu_w);
    const PxFloat32 along0 = sigma * PxFloat32(from - k * H) * _dv_dcpu_scale;
    const PxFloat32 along1 = sigma * PxFloat32(to - k * H) * _dv_dcpu_scale;
    const PxFloat32 sx = PxFloat32(_dv_dcpu_sx), sy = PxFloat32(_dv_dcpu_sy);
    if (_dv_dcpu_disp_type & DV_DCPU_ROWS) _rect(sx + along0, sy + across0, sx + along1, sy + across1, col);
    else _rect(sx + across0, sy + along0, sx + across1, sy + along1, col);
}

// Splits the bar where it crosses a column end. With H 720, going from 600 to 1500 draws 600 to
// 720 in column 0, all of column 1, then 1440 to 1500 in column 2.
PxUint32 _dvDCpuMeter::_check(PxUint32 col)
{
    const PxUint32 p = _count(), o = _dv_dcpu_old_hcount;
    const PxUint32 H = _dv_dcpu_height > 0 ? PxUint32(_dv_dcpu_height) : 1;
    const PxUint32 ko = o / H, kp = p / H;
    if (ko == kp) {
        _span(ko, o, p, col);
    } else {
        _span(ko, o, (ko + 1) * H, col);
        if (kp >= ko + 2) {
            // Every whole column in between as one rectangle.
            const PxFloat32 sigma = (_dv_dcpu_disp_type & DV_DCPU_NEGATIVE) ? -1.0f : 1.0f;
            const PxFloat32 a0 = PxFloat32(PxSint32(ko + 1) * _dv_dcpu_w), a1 = PxFloat32(PxSint32(kp) * _dv_dcpu_w);
            const PxFloat32 len = sigma * PxFloat32(H) * _dv_dcpu_scale;
            const PxFloat32 sx = PxFloat32(_dv_dcpu_sx), sy = PxFloat32(_dv_dcpu_sy);
            if (_dv_dcpu_disp_type & DV_DCPU_ROWS) _rect(sx, sy + a0, sx + len, sy + a1, col);
            else _rect(sx + a0, sy, sx + a1, sy + len, col);
        }
        _span(kp, kp * H, p, col);
    }
    _dv_dcpu_vsync_max = PxSint32(p / H);
    // The next bar starts exactly where this one ended, so the bars of a frame neither overlap nor
    // leave gaps.
    _dv_dcpu_old_hcount = p;
    return p;
}

void _dvDCpuMeter::_end()
{
    const PxFloat32 sigma = (_dv_dcpu_disp_type & DV_DCPU_NEGATIVE) ? -1.0f : 1.0f;
    const DvSystemStatus* st = DvSystemGetStatus();
    const PxUint32 r = st ? PxUint32(st->render_time) : 0;
    // The published render time as a share of the game-frame period: height 720, scale 0.5, one
    // change per frame and a time of 8333 give about 180 pixels.
    const PxFloat32 L = sigma * PxFloat32(_dv_dcpu_height) * _dv_dcpu_scale * PxFloat32(r) /
                        (PxFloat32(_dv_dcpu_vsync) * 16666.666f);
    const PxFloat32 sx = PxFloat32(_dv_dcpu_sx), sy = PxFloat32(_dv_dcpu_sy), w2 = PxFloat32(2 * _dv_dcpu_w);
    // The bar runs to the far side of the origin, away from the check bars, so the two do not
    // overlap.
    if (_dv_dcpu_disp_type & DV_DCPU_ROWS) _rect(sx, sy, sx + L, sy - w2, 0xFFFF0000u);
    else _rect(sx, sy, sx - w2, sy + L, 0xFFFF0000u);
    _dv_dcpu_reset_hcount = PxSint32(_check(0xFFFF0000u));
}

PxBool DvDCpuMeterInit(PxSint32 position)
{
    if (s_meter || s_screen) return PX_FALSE;
    // The environment's entries live in the scene runtime: without it there is no meter to make.
    if (!_gpQmkInit) return PX_FALSE;
    s_meter = new _dvDCpuMeter();
    s_screen = new DvScreen();
    if (s_meter->CheckError() || s_screen->CheckError()) {
        DvDCpuMeterFinish();
        return PX_FALSE;
    }
    s_meter->_setPosition(position);
    s_meter->SetScreen(s_screen);
    s_camera = new DvCamera();
    s_camera->SetQNFovy(0);
    s_camera->SetQNZNear(0.5f);
    s_camera->SetQNZFar(10.0f);
    s_meter->SetCamera(s_camera);
    return PX_TRUE;
}

PxBool DvDCpuMeterFinish()
{
    // The meter goes first because it was given the screen and camera. Deleting null does nothing,
    // so this also works after a failed start.
    delete s_meter;
    s_meter = nullptr;
    delete s_screen;
    s_screen = nullptr;
    delete s_camera;
    s_camera = nullptr;
    return PX_TRUE;
}

PxBool DvDCpuMeterBeginFrame()
{
    if (Usable()) s_meter->_restart();
    return PX_TRUE;
}

PxUint32 DvDCpuMeterCheckFrame(PxUint32 col)
{
    if (!Usable()) return 0;
    CurrentEnv keep(s_meter);
    return s_meter->_check(col);
}

PxBool DvDCpuMeterEndFrame()
{
    if (!Usable()) return PX_TRUE;
    CurrentEnv keep(s_meter);
    // The closing bars must be drawn before the render, or they would miss this frame.
    s_meter->_end();
    s_meter->Render(PX_TRUE);
    return PX_TRUE;
}

void DvDCpuMeterSetScale(PxFloat32 scale)
{
    if (s_meter) s_meter->_dv_dcpu_scale = scale;
}
void DvDCpuMeterSetWidth(PxSint32 w)
{
    if (s_meter) s_meter->_dv_dcpu_w = w;
}
void DvDCpuMeterSetPosition(PxSint32 position)
{
    if (s_meter) s_meter->_setPosition(position);
}
void DvDCpuMeterSetPosition(PxSint32 x, PxSint32 y)
{
    if (!s_meter) return;
    // The placement flags stay, so the bars keep their direction; only the origin moves, until a
    // preset is chosen again.
    s_meter->_dv_dcpu_sx = x;
    s_meter->_dv_dcpu_sy = y;
}
void DvDCpuMeterEnable()
{
    if (s_meter) s_meter->_dv_dcpu_enable = true;
}
void DvDCpuMeterDisable()
{
    if (s_meter) s_meter->_dv_dcpu_enable = false;
}
PxUint32 DvDCpuMeterGetCount() { return Usable() ? s_meter->_count() : 0; }
_dvDCpuMeter* _dvDCpuMeterGet() { return s_meter; }
