// The shadow manager: the game's two shadow maps, the depth textures of passes
// 2 and 3 seen from camera slots 2 and 3. Each frame it places every enabled
// map's light camera, fits its projection to the area that carries shadows
// (plain perspective, orthographic fit or light-space perspective warp),
// builds the texture matrix from the game camera's eye space into the map and
// hands the map, matrix and shadow colour to the game pass (pass 5). One
// instance, pShadowMgr; the ShadowMgr_ facade does nothing (0 or null) while
// there is none, except where noted.
// Sections: [types] [manager] [module state] [facade] [projection] [utilities]
#pragma once
#include "LightingPeers.h"
#include "PxMathTypes.h"
#include "task/VlTask.h"
#include "trvmath.h"

class DvCamera;
class DvEnv;
class DvScreen;
class DvTextureSurface;

// ---- [types] --------------------------------------------------------------------
enum ShadowType : PxSint32 { SHADOWMGR_SHADOW_PARAREL = 0, SHADOWMGR_SHADOW_SPOT = 1 };
enum SHADOW_KIND : PxSint32 { SHADOW_NONE = -1, SHADOW_TRV = 0, SHADOW_PSM = 1, SHADOW_LISPSM = 2 };
enum eShadowClipMode : PxSint32 {
    SHADOWMGR_CLIP_NONE = 0,
    SHADOWMGR_CLIP_AUTO,
    SHADOWMGR_CLIP_CAMERA_OFFSET,
    SHADOWMGR_CLIP_CAMERA_CUBE,
    SHADOWMGR_CLIP_CAMERA_CUBE2,
    SHADOWMGR_CLIP_WORLD_CUBE,
    SHADOWMGR_CLIP_WORLD_CUBE2,
};
constexpr int SHADOW_MAX = 2;

using ShadowParam = LightingPeer::ShadowParam;

struct BoundingBoxType {
    PxVectorXYZ min, max;
};
struct ShadowClipArea {
    PxVectorXYZ ClipAreaMax, ClipAreaMin;
};

struct ShadowWork {
    PxBool    Enable;
    PxSint32  Type;        // ShadowType
    PxMatrix  LightView;
    PxMatrix  LightProj;   // fitted kinds: the whole world-to-clip transform
    float     ShadowCalc[16];   // game-camera eye space to shadow-map texture space
    PxUint32  TexName;     // GL name of the pass's depth texture; 0 after destruction
    PxFloat32 SR, SG, SB;
    PxVector  Pos, Dir;
    PxFloat32 zFar, zNear;
    PxBool    AutoClipShadow;
};

// ---- [manager] ------------------------------------------------------------------
class CShadowMgr : public VlTask {
public:
    explicit CShadowMgr(VlTask* parent);   // becomes pShadowMgr; sleeping until the first Enable
    ~CShadowMgr() override;

    void Main() override;   // setup once, shadow-map count of pass 5, clip area, debug settings
    void Draw() override;   // light cameras, fitted projections, texture matrices, pass 5's maps

    PxBool       IsReady() const { return !Sleeping; }
    PxBool       IsEnable(PxSint32 ID);
    PxBool       Enable(PxSint32 ID);
    PxBool       Disable(PxSint32 ID);
    const float* GetMatrix(PxSint32 ID);   // the map must be enabled
    void         SetShadowMatrix(const PxMatrix* mat);
    PxBool       SetShadowParam(PxSint32 ID, const ShadowParam* Param);   // 0 without the cameras
    void         SetShadowColor(PxSint32 ID, PxFloat32 r, PxFloat32 g, PxFloat32 b);
    void         GetShadowColor(PxSint32 ID, PxFloat32* r, PxFloat32* g, PxFloat32* b);
    PxBool       CalcShadowParam(PxSint32 ID, const ShadowParam* Param);   // 0 without the cameras
    PxBool       SetShaderConstant();
    void         calcActiveShadowNum();
    PxUint32     GetDvControlShadow() const { return DvControlShadow; }
    DvEnv*       GetEnv(PxSint32 ID);
    void         Setup();
    void         SetShadowOffset();
    void         SetShadowKind(PxSint32 kind);
    void         SetClipNearFar(PxFloat32 fnear, PxFloat32 ffar);
    void         SetLightParam(const PxVector* dir, const PxVector* pos);
    void         ConvBoundingBox(CubeVectorType* cube, const ShadowClipArea* area) const;
    void         DrawClipBox();
    void         DrawViewFrustum();

    // For tests and the debug views.
    const ShadowWork&     Work_(PxSint32 ID) const { return Work[ID]; }
    PxUint32              GetActiveShadowNum() const { return ActiveShadowNum; }
    PxSint32              GetKind() const { return m_shadow_alg_kind; }
    const ShadowClipArea& GetClipArea() const { return ClipArea; }
    const PxMatrix&       GetShadowTgtMat() const { return m_ShadowTgtMat; }
    PxBool                IsSetupComplete() const { return SetupComplete; }

private:
    bool CheckID(PxSint32 ID) const;

    PxBool         Sleeping;
    PxBool         SetupComplete;
    PxUint32       ActiveShadowNum;
    PxUint32       DvControlShadow;
    ShadowWork     Work[SHADOW_MAX];
    ShadowClipArea ClipArea;
    CubeVectorType ViewFrustum;
    PxMatrix       m_ShadowTgtMat;
    PxSint32       m_shadow_alg_kind;

};

extern CShadowMgr* pShadowMgr;

// ---- [module state] -------------------------------------------------------------
extern int             SHADOWMAP_SIZE;   // 1024; set before the manager exists
extern BoundingBoxType ShadowArea;       // world box the fitted kinds cover
extern PxSint32        ShadowClipMode;   // eShadowClipMode
extern PxFloat32       ShadowClipSize, ShadowClipOffset;
extern BoundingBoxType ShadowClipParam;
constexpr PxFloat32    MIN_CLIP_LEGNTH = 10.0f;
constexpr PxFloat32    ADD_CLIP_LENGTH = 30.0f;

// The settings record: the values last set, read back by the lighting-scene
// capture and edited by the debug menu.
extern PxBool    g_DebugShadow_DebugEnable, g_DebugShadow_ShadowEnable;
extern PxFloat32 g_DebugShadow_OffsetFactor, g_DebugShadow_OffsetUnits;
extern PxFloat32 g_DebugShadow_BoundingBox_TOP, g_DebugShadow_BoundingBox_BTM, g_DebugShadow_BoundingBox_LFT,
    g_DebugShadow_BoundingBox_RIT, g_DebugShadow_BoundingBox_BAK, g_DebugShadow_BoundingBox_FRT;
extern PxBool    g_DebugShadow_BoundingBoxDisp;
extern PxFloat32 g_DebugShadow_BoundingBoxSize, g_DebugShadow_BoundingBoxOffset;
extern PxFloat32 g_DebugShadow_Near, g_DebugShadow_Far, g_DebugShadow_fov;
extern PxFloat32 g_DebugShadow_PosX, g_DebugShadow_PosY, g_DebugShadow_PosZ;
extern PxAngle   g_DebugShadow_RotX, g_DebugShadow_RotY;
extern PxFloat32 g_DebugShadow_SR, g_DebugShadow_SG, g_DebugShadow_SB;
extern PxSint32  g_DebugShadow_ClipMode, g_DebugShadow_kind;

// The side of the maps made at setup: the size asked for, within the driver's
// render-target limit (0: none known) and at least 1.
int ShadowMapSizeFor(int requested, int driverMax);

// ---- [facade] -------------------------------------------------------------------
void              new_ShadowMgr(VlTask* parentTask);   // nothing when one exists
PxBool            ShadowMgr_Startup();
PxBool            ShadowMgr_IsEnable(PxSint32 ID);
PxBool            ShadowMgr_Enable(PxSint32 ID);
PxBool            ShadowMgr_Disable(PxSint32 ID);
PxBool            ShadowMgr_IsReady(PxSint32 ID);
DvTextureSurface* ShadowMgr_GetTexture(PxSint32 ID);
const float*      ShadowMgr_GetMatrix(PxSint32 ID);
DvEnv*            ShadowMgr_GetEnv(PxSint32 ID);   // null outside 0..1
void              ShadowMgr_SetShadowMatrix(const PxMatrix* mat);
PxBool            ShadowMgr_SetParam(const ShadowParam* Param, PxSint32 ID);
void              ShadowMgr_SetShadowColor(PxSint32 ID, PxFloat32 r, PxFloat32 g, PxFloat32 b);
void              ShadowMgr_GetShadowColor(PxSint32 ID, PxFloat32* r, PxFloat32* g, PxFloat32* b);
PxBool            ShadowMgr_SetShaderConstant();
PxBool            ShadowMgr_SetShadowOffset();
// The render-control bits of a draw (1 with or without a manager).
PxBool ShadowMgr_SetShadowCast(DvEnv* env);     // receive the enabled maps (only when ready)
PxBool ShadowMgr_ClearShadowCast(DvEnv* env);
PxBool ShadowMgr_SetDrawShadow(DvEnv* env);     // the pass renders casters into a map
PxBool ShadowMgr_ClearDrawShadow(DvEnv* env);
// These work without a manager too.
PxBool    ShadowMgr_SetShadowPolygonOffsetFactor(PxFloat32 factor);
PxBool    ShadowMgr_SetShadowPolygonOffsetUnits(PxFloat32 units);
PxFloat32 ShadowMgr_GetShadowPolygonOffsetFactor();
PxFloat32 ShadowMgr_GetShadowPolygonOffsetUnits();
void      ShadowMgr_InitShadowTextureSize(int size);   // only while the manager does not exist
void      ShadowMgr_InitAABox(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                              PxFloat32 back);
void      ShadowMgr_SetShadowMapKind(PxSint32 kind);
void      ShadowMgr_SetClipMode(PxSint32 mode);
void      ShadowMgr_SetClipParam(PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front,
                                 PxFloat32 back);
void      ShadowMgr_SetClipSize(PxFloat32 size);
void      ShadowMgr_SetClipCamOffset(PxFloat32 offset);
void      ShadowMgr_SetClipNearFar(PxFloat32 fnear, PxFloat32 ffar);
void      ShadowMgr_SetLightParam(const PxVector* dir, const PxVector* pos);
void      ShadowMgr_GetShadowBoundingBox(PxFloat32* top, PxFloat32* bottom, PxFloat32* left, PxFloat32* right,
                                         PxFloat32* back, PxFloat32* front, PxSint32* debugDisp, PxFloat32* size,
                                         PxFloat32* offset);
PxFloat32 ShadowMgr_GetShadowNear();
PxFloat32 ShadowMgr_GetShadowFar();
PxFloat32 ShadowMgr_GetShadowFov();
PxFloat32 ShadowMgr_GetShadowPositionX();
PxFloat32 ShadowMgr_GetShadowPositionY();
PxFloat32 ShadowMgr_GetShadowPositionZ();
PxFloat32 ShadowMgr_GetShadowRotateX();
PxFloat32 ShadowMgr_GetShadowRotateY();
PxSint32  ShadowMgr_GetShadowKind();
PxSint32  ShadowMgr_GetShadowClipMode();

// Registers the facade with the lighting code's peer table.
void ShadowMgr_RegisterPeers();

// ---- [projection] -----------------------------------------------------------------
// Left-handed builders, depth 0..1 after the divide.
PxMatrix* MatrixLookAt(PxMatrix* out, const PxVector* eye, const PxVector* at, const PxVector* up);
PxMatrix* MatrixPerspectiveFov(PxMatrix* out, float fovY, float aspect, float zn, float zf);
void      MatrixOrthoProjection(PxMatrix* out, float w, float h, float zn, float zf);
// Game-camera eye space to the map's texture coordinates (before the divide).
void CalcShadowMapMatrix(float* out, const PxMatrix* view, const PxMatrix* lview, const PxMatrix* lproj);
PxBool CalcLispsmShadowMapMatrix(PxMatrix* shadowView, PxMatrix* shadowProj, PxMatrix* shadowUV,
                                 const PxVector* camPos, const PxVector* camTgt, float fovY, float camNear,
                                 float camFar, float aspect, float clipMinY, float clipMaxY, const PxVector* lightDir);
PxBool OptimizeParaLightShadowDrawArea(PxMatrix* lightProj, DvCamera* lightCam, DvScreen* lightScreen,
                                       DvCamera* gameCam, const PxVector* lightDir, const BoundingBoxType* area,
                                       PxBool lightPerspective, const BoundingBoxType* clip, CubeVectorType* corners,
                                       PxVectorXYZ* boxMax, PxVectorXYZ* boxMin);

// ---- [utilities] --------------------------------------------------------------------
void   ConvBoundingBoxCubeVector(CubeVectorType* cube, const BoundingBoxType* box);
void   ConvBoundingBoxPlanes(PlaneArrayType* planes, const BoundingBoxType* box);
void   PxVectorMinMax(PxVectorXYZ* min, PxVectorXYZ* max, const PxVector* v);
void   GetMinMaxPxVectorArray(PxVectorXYZ* min, PxVectorXYZ* max, const PxVector* points, int n);
void   ClipObjectBoundingBox(ObjectType* obj, const BoundingBoxType* box);
PxBool IsBoundboxClip1(float p0, float p1, float* t0, float* t1);   // 0 for null t0 or t1
PxBool IsIntersectLineBoundingBox(PxVector* v, const PxVector* p, const PxVector* dir, const BoundingBoxType* box);
void   CalcViewFrustum(CubeVectorType* cube, const PxMatrix* inv);
void   AddLightVolumeObject(PointArrayType* dst, const ObjectType* obj, const PxVector* light,
                            const BoundingBoxType* area);
CubeVectorType CreateLightVolumePoints(PointArrayType* dst, const PxMatrix* inv, const PxVector* light,
                                       const BoundingBoxType* area, const CubeVectorType* clip);
void ShadowMgr_CalcPointsOfViewBolume(PxVector* points, float fnear, float ffar);
void ShadowMgr_CalcPointVCamToWorld(PxVector* to, const PxVector* from);
void ShadowMgr_VCamAABBToWorld(PxVector* wmax, PxVector* wmin, const PxVector* vmax, const PxVector* vmin);
void ShadowMgr_CreateAABB(float& bottom, float& top, float& left, float& right, float& back, float& front,
                          const PxVector* points);
