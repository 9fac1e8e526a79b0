// The motion-blur manager: each frame draws the previous frame's game image
// (pass 5's copy texture) over the whole game pass as its last primitive,
// with an alpha equal to the blur rate, so older frames fade geometrically.
// The rate follows a requested rate at a given speed per video frame. The
// game manager creates it for a game.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

class CBlurMgr : public VlTask {
public:
    explicit CBlurMgr(VlTask* parentTask);
    ~CBlurMgr() override;

    void Main() override;
    void Draw() override;

    void SetRate(PxFloat32 rate);
    void ReqRate(PxFloat32 rate, PxUint32 frames);   // speed from the previous request
    void ReqRate(PxFloat32 rate, PxFloat32 speed);   // speed per frame
    void Draw_Glare() {}
    PxFloat32 GetRate() const { return m_BlurRate; }
    PxFloat32 GetReqRate() const { return m_ReqBlurRate; }
    PxFloat32 GetReqSpeed() const { return m_ReqBlurSpd; }
    void SetDebug(PxBool enable, PxFloat32 rate) { m_DebugBlurEnable = enable, m_DebugBlurRate = rate; }

private:
    void Draw_Blur();

    PxFloat32 m_BlurRate;
    PxFloat32 m_ReqBlurRate;
    PxFloat32 m_ReqBlurSpd;
    PxBool    m_DebugBlurEnable;
    PxFloat32 m_DebugBlurRate;
};

extern CBlurMgr* pBlurMgr;

void new_BlurMgr(VlTask* parentTask);
void BlurMgr_SetRate(PxFloat32 rate);
// Rates outside 0..1 are clamped to it; a frame count of 0 sets the rate at once.
void BlurMgr_ReqRate(PxFloat32 rate, PxUint32 frames);
void BlurMgr_ReqRate(PxFloat32 rate, PxFloat32 speed);
void BlurMgr_OnGlare(int calc_type, int n, PxFloat32 threshold, PxFloat32 alpha);
void BlurMgr_OffGlare();
