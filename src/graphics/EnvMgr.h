// The render pass manager: the 36 render passes of every frame, each a render
// environment picked by id during the Draw pass and rendered in id order at
// the end of the frame, with the off-screen targets of the passes that have
// them, the game screen rendered at the game render width and magnified over
// the display, the after-copy and curtain after pass 32, and per-pass timing.
#pragma once
#include "PxTypes.h"
#include "ZtTypes.h"

class DvEnv;
class DvFBOFrameBuffer;
class DvTextureSurface;
class QmkEnv;

enum : int {
    ENV_ID_REFLECT0 = 0, ENV_ID_REFLECT1, ENV_ID_SHADOW0, ENV_ID_SHADOW1, ENV_ID_GAMEPRE, ENV_ID_GAME,
    ENV_ID_SURROUND, ENV_ID_PARTICLE, ENV_ID_GAMEPOST,
    ENV_ID_POSTEFFECT0, ENV_ID_POSTEFFECT1, ENV_ID_POSTEFFECT2, ENV_ID_POSTEFFECT3, ENV_ID_POSTEFFECT_OUT,
    ENV_ID_GLARE_BRIGHT, ENV_ID_GLARE_GAUSS_H, ENV_ID_GLARE_GAUSS_V, ENV_ID_GLARE_OUT,
    ENV_ID_BLOOM_BRIGHT, ENV_ID_BLOOM_GAUSS,   // 19 .. 28
    ENV_ID_BLOOM_COMPOSE = 29, ENV_ID_BLOOM_OUT, ENV_ID_POSTMARK, ENV_ID_SPRITE, ENV_ID_OVERLAY, ENV_ID_CAPTURE,
    ENV_ID_DEBUG, ENV_ID_MAX,
};
static_assert(ENV_ID_MAX == 36 && ENV_ID_SPRITE == 32);

struct ENV_TABLE_ROW {
    const char* label;     // the render-time display's name of the pass
    PxSint32    entries;   // entry capacity of its environment
    PxUint32    colour;    // texture format codes of its targets; 0 none
    PxUint32    depth;
};
extern const ENV_TABLE_ROW renderEnvTable[ENV_ID_MAX];

class CEnvElement {
public:
    CEnvElement() = default;
    virtual ~CEnvElement();   // the environment, every texture present, the framebuffer object
    CEnvElement(const CEnvElement&) = delete;
    CEnvElement& operator=(const CEnvElement&) = delete;

    DvEnv*            m_pEnv = nullptr;
    DvFBOFrameBuffer* m_pFBO = nullptr;
    DvTextureSurface* m_ptsRenderTex[2] = {};
    DvTextureSurface* m_ptsRenderDepth[2] = {};
    DvTextureSurface* m_ptsRenderCopyTex = nullptr;
    DvTextureSurface* m_ptsRenderCopyDepth = nullptr;
    PxUint32          m_BufferID = 0;
    PxUint32          m_Param = 0;
    PxUint32          m_PingPong = 0;
};

struct ENV_RENDER_PERF {
    PxUint64 time;    // timer counts of the last render
    PxUint32 entry;   // entries then
};

class CEnvMgr {
public:
    CEnvMgr();
    ~CEnvMgr();

    DvEnv*            SetEnv(int id);
    int               GetCurrEnv() const { return m_CurrEnv; }
    DvEnv*            GetEnvPtr(int id);      // negative: the current environment
    QmkEnv*           GetQmkEnvPtr(int id);
    void              SetQmkCamera(int id);   // negative: every pass
    DvFBOFrameBuffer* GetFBOPtr(int id);
    void              RenderEnv(int id);      // negative: every pass in id order
    PxBool            IsEnableRender(int id);   // 0 for an id outside 0..35
    PxBool            SetRenderTex(int id, PxUint32 width, PxUint32 height, int pingpong);
    PxBool            SetRenderCopyTex(int id, PxUint32 width, PxUint32 height);
    PxBool            ClearRenderTex(int id, int pingpong, PxBool forceClear);
    PxBool            ClearRenderCopyTex(int id, PxBool forceClear);
    // The pass's targets; null for an id outside 0..35.
    DvTextureSurface* GetRenderTex(int id, int pingpong);   // slot pingpong & 1
    DvTextureSurface* GetRenderDepth(int id, int pingpong);
    DvTextureSurface* GetRenderCopyTex(int id);
    DvTextureSurface* GetRenderCopyDepth(int id);
    void              SetAfterCopy(PxBool sw) { m_bAfterCopy = sw; }
    PxBool            IsAfterCopy() const { return m_bAfterCopy; }
    void              SetCurtain(PxBool sw, DvColor col) { m_Curtain = {sw, col}; }
    PxBool            IsCurtain() const { return m_Curtain.bSwitch; }
    DvColor           GetCurtainColor() const { return m_Curtain.col; }
    void              InitGameScreenMag();
    void              DrawGameScreenMag();
    // This frame's post-effect output pass draws an opaque picture over the
    // whole display: the magnified game picture under it is not drawn.
    void              SetGameScreenCovered() { m_bGameScreenCovered = PX_TRUE; }
    PxSint32          GetCurrentRenderEnvID() const { return m_CurrentRenderEnv; }
    const ENV_RENDER_PERF& GetRenderPerf(int id) const { return m_RenderPerf[id]; }
    PxUint32          GetPingPong(int id) const { return id >= 0 && id < ENV_ID_MAX ? m_Env[id].m_PingPong : 0; }
    void              DispPerf(PxUint32 x, PxUint32 y);
    void              DrawDebugRenderTex();

private:
    void RenderOne(int id);
    bool IsGameScreenHidden() const;
    void AfterCopy();
    void DrawCurtain();

    int         m_CurrEnv;
    CEnvElement m_Env[ENV_ID_MAX];
    PxBool      m_bAfterCopy;
    PxBool      m_bGameScreenCovered;
    struct { PxBool bSwitch; DvColor col; } m_Curtain;
    PxSint32        m_CurrentRenderEnv;
    ENV_RENDER_PERF m_RenderPerf[ENV_ID_MAX];
    int             m_StackPointer;
    [[maybe_unused]] int m_Stack[32];
};

extern CEnvMgr* g_EnvMgr;

// The debug draw settings applied to every pass but the last (the debug menu edits them).
struct DEBUG_ENV_DRAW {
    PxSint32 maskType;       // index into debugEnvMaskTable
    PxBool   dispNode;
    PxSint32 modifySurface;  // 0..7
    PxSint32 addVector;      // 0..3
};
extern DEBUG_ENV_DRAW gDebugEnvDraw;
extern const PxUint32 debugEnvMaskTable[3];   // "TRANSPARENT", "OPAQUE", "NONE"
extern PxBool         g_DispMeasure;
extern PxBool         g_debugPerf;

// The "Env" debug menu (start-up, after the debug menu) and its removal (shutdown).
void EnvMgrSetDebugMenu();
void EnvMgrDeleteDebugMenu();
void setDebugEnvTexFlush(void*);   // the menu's "TexFlush"

// Full-screen 2-D set-up of the display: projection, screen and clip rectangle.
void EnvMgrSetFullScreen2D(PxUint32 w, PxUint32 h);

// ---- facade over g_EnvMgr (which exists from EnvMgrInit to EnvMgrExit) ----
void              EnvMgrInit();
void              EnvMgrExit();
DvEnv*            EnvMgr_SetEnv(int id);
int               EnvMgr_GetCurrEnv();
DvEnv*            EnvMgr_GetEnvPtr(int id);
QmkEnv*           EnvMgr_GetQmkEnvPtr(int id);
void              EnvMgr_RenderEnv(int id);
void              EnvMgr_SetQmkCamera(int id);
PxBool            EnvMgr_IsEnableRender(int id);
DvFBOFrameBuffer* EnvMgr_GetFBOPtr(int id);
PxBool            EnvMgr_SetRenderTex(int id, PxUint32 width, PxUint32 height, int pingpong);
DvTextureSurface* EnvMgr_GetRenderTex(int id, int pingpong);
DvTextureSurface* EnvMgr_GetRenderDepth(int id, int pingpong);
PxBool            EnvMgr_SetRenderCopyTex(int id, PxUint32 width, PxUint32 height);
DvTextureSurface* EnvMgr_GetRenderCopyTex(int id);
DvTextureSurface* EnvMgr_GetRenderCopyDepth(int id);   // reports "not implemented" first
PxBool            EnvMgr_ClearRenderTex(int id);
PxBool            EnvMgr_ClearRenderCopyTex(int id);
void              EnvMgr_SetAfterCopy(PxBool sw);
PxBool            EnvMgr_IsAfterCopy();
void              EnvMgr_SetCurtain(PxBool sw, DvColor col);
PxBool            EnvMgr_IsCurtain();
DvColor           EnvMgr_GetCurtainColor();
PxSint32          EnvMgr_GetCurrentRenderEnvID();
void              EnvMgr_InitGameScreenMag();
void              EnvMgr_DrawGameScreenMag();
void              EnvMgr_SetGameScreenCovered();
void              EnvMgr_DispPerf(PxUint32 x, PxUint32 y);
PxBool            EnvMgr_SetUIEnvOffset(PxFloat32 h, PxFloat32 v);

// How the passes make and release their target surfaces: texture surfaces of
// the texture classes unless other operations are set before EnvMgrInit.
struct EnvMgrSurfaceOps {
    DvTextureSurface* (*create)(PxUint32 width, PxUint32 height, PxUint32 format);
    void (*destroy)(DvTextureSurface* surface);
};
void EnvMgrSetSurfaceOps(const EnvMgrSurfaceOps* ops);
// A surface made and released through the same operations, for the managers
// that render into targets of their own (null without operations).
DvTextureSurface* EnvMgr_CreateSurface(PxUint32 width, PxUint32 height, PxUint32 format);
void              EnvMgr_DestroySurface(DvTextureSurface* surface);
