// The CPU meter (debug configuration): a render environment of its own that
// draws, at each check point of a frame, a coloured bar from the previous
// check point to the present moment, one game-frame period filling one
// column (or row), overruns wrapping into further columns; at frame end a red
// segment to the end of the frame and a red bar for the published render
// time, then the environment is rendered. One meter in the process.
#pragma once
#include "DvEnv.h"

class DvScreen;

enum DV_DCPU_POSITION : PxSint32 {
    DV_DCPU_POSITION_UL1 = 0, DV_DCPU_POSITION_UL2, DV_DCPU_POSITION_UM, DV_DCPU_POSITION_UR1,
    DV_DCPU_POSITION_UR2, DV_DCPU_POSITION_ML, DV_DCPU_POSITION_MR, DV_DCPU_POSITION_DL1,
    DV_DCPU_POSITION_DL2, DV_DCPU_POSITION_DM, DV_DCPU_POSITION_DR1, DV_DCPU_POSITION_DR2,
    DV_DCPU_POSITION_END,
};

// Placement flags of _disp_pos_table.
enum : PxUint16 {
    DV_DCPU_TOP = 0x01, DV_DCPU_BOTTOM = 0x02, DV_DCPU_LEFT = 0x04, DV_DCPU_RIGHT = 0x08,
    DV_DCPU_MIDDLE = 0x10, DV_DCPU_ROWS = 0x20, DV_DCPU_NEGATIVE = 0x40,
};
extern const PxUint16 _disp_pos_table[DV_DCPU_POSITION_END];

class _dvDCpuMeter : public DvEnv {
public:
    _dvDCpuMeter();
    void     _restart();
    void     _setPosition(PxSint32 position);   // outside 0..11: UL1
    PxUint32 _count() const;                    // meter position now, in pixels of meter length
    // The bar from the last check point to now; the meter position.
    PxUint32 _check(PxUint32 col);
    void     _end();
    // One rectangle of the meter, (sx, sy) to (ex, ey), in the colour.
    void     _rect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey, PxUint32 col);

    PxUint16  _dv_dcpu_disp_type;
    bool      _dv_dcpu_enable;
    PxUint64  _dv_dcpu_timer;
    PxUint32  _dv_dcpu_old_hcount;
    PxSint32  _dv_dcpu_height;
    PxSint32  _dv_dcpu_width;
    PxSint32  _dv_dcpu_sx, _dv_dcpu_sy;
    PxSint32  _dv_dcpu_w;
    PxFloat32 _dv_dcpu_scale;
    PxSint32  _dv_dcpu_vsync;
    PxSint32  _dv_dcpu_vsync_max;
    PxFloat32 _dv_dcpu_tmp;
    PxSint32  _dv_dcpu_reset_hcount;

private:
    // One column's span [from, to) of meter positions in column k.
    void _span(PxUint32 k, PxUint32 from, PxUint32 to, PxUint32 col);
};

PxBool   DvDCpuMeterInit(PxSint32 position);   // 0 when one exists or creation fails
PxBool   DvDCpuMeterFinish();
PxBool   DvDCpuMeterBeginFrame();
PxUint32 DvDCpuMeterCheckFrame(PxUint32 col);  // 0 without an enabled meter
PxBool   DvDCpuMeterEndFrame();
void     DvDCpuMeterSetScale(PxFloat32 scale);
void     DvDCpuMeterSetWidth(PxSint32 w);
void     DvDCpuMeterSetPosition(PxSint32 position);
void     DvDCpuMeterSetPosition(PxSint32 x, PxSint32 y);
void     DvDCpuMeterEnable();
void     DvDCpuMeterDisable();
PxUint32 DvDCpuMeterGetCount();
_dvDCpuMeter* _dvDCpuMeterGet();   // null when none
