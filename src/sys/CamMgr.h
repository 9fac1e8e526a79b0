// Camera slots: a fixed set of numbered camera and screen pairs shared with
// the render passes (pass n draws through slot n). Made once right after the
// render-pass manager, filled with the same 3-D defaults; the last slots are
// 2-D layers measured in sprite pixels and stretched over the display. The
// manager only hands out pointers: its users move the cameras.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

class DvCamera;
class DvEnv;
class DvScreen;

#if PX_DEBUG
constexpr int CAMMGR_SLOT_NUM = 36;   // the last one for the debug overlays
#else
constexpr int CAMMGR_SLOT_NUM = 35;
#endif
constexpr int CAMMGR_SLOT_2D_FIRST = 31;   // 31 to the last slot are 2-D layers

class CCamMgr {
public:
    CCamMgr();
    ~CCamMgr();   // every camera, then its screen, in slot order
    CCamMgr(const CCamMgr&) = delete;
    CCamMgr& operator=(const CCamMgr&) = delete;

    // Null, or 0, for an id outside the slots.
    DvCamera* GetCameraPtr(int cam);
    DvScreen* GetScreenPtr(int cam);
    // The environment keeps the slot's pointers, so later changes show in the pass.
    PxBool SetCam(DvEnv* env, int cam);
    int    getCamID(int cam) const { return cam; }

private:
    void MakeAllCamera();
    void InitAllCamera();
    static bool ValidId(int cam) { return cam >= 0 && cam < CAMMGR_SLOT_NUM; }

    DvCamera* m_CameraPtr[CAMMGR_SLOT_NUM] = {};
    DvScreen* m_ScreenPtr[CAMMGR_SLOT_NUM] = {};
};

extern CCamMgr* g_CamMgr;

// ---- facade: without a manager there is no slot (null, 0) ----
void      CamMgrInit();   // a second call keeps the slots as they are
void      CamMgrExit();
DvCamera* CamMgr_GetCameraPtr(int cam);
DvScreen* CamMgr_GetScreenPtr(int cam);
PxBool    CamMgr_SetCam(DvEnv* env, int cam);
// Where the slot's camera stands and the unit direction it looks in;
// without a camera, or one whose target is its position, the origin and -z.
void CamMgr_GetView(int cam, PxVector* eye, PxVector* ahead);
// pos seen by the slot's camera, as a fraction of the slot's draw rectangle
// (0..1 inside a rectangle starting at the origin), z 0. 0 when the slot is
// missing or the point lies outside near..far or the rectangle; out is then
// not to be used.
PxBool CamMgr_GetScreenPos(ZtVectorQNGL& out, const ZtVectorQNGL& pos, int cam);
// pos seen by camera on the screen `scene`, placed in the rectangle of the
// screen `layer`; both rectangles cover the whole display. Projected onto
// the scene's screen (its rectangle has the camera's aspect), then scaled
// from that rectangle into the layer's: a 2-D layer's rectangle is in sprite
// pixels, at the wide sizes other than 1360 x 768 not of the display's
// aspect, and a projection straight onto it lands off the point. 0 (x, y
// untouched) when a screen is missing or has no extent or the point lies
// outside near..far; *inside, when given: the point falls on the scene.
PxBool CamMgr_ProjectOnLayer(DvCamera* camera, const DvScreen* scene, const DvScreen* layer, const PxVector& pos,
                             PxFloat32* x, PxFloat32* y, PxBool* inside = nullptr);
