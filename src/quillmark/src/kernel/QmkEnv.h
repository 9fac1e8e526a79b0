// QmkEnv: the render environment every renderable and effect module reads
// while it runs and draws: matrix stack, camera, light records and ambient
// colour, fog, background, screen size, projection, shadow-map pass settings
// and global draw switches. One environment is current at a time
// (QmkEnvSet/QmkEnvGet); the runtime makes a default one at start-up and the
// render system one per pass.
#pragma once
#include "QmValueTypes.h"
#include "QmkBase.h"

class QmkCamera;

typedef QmUint32 QmkLightType;

// One light record; its constructor sets nothing.
struct _qmkSpangleLightData {
    QmUint32     _LightSwitch;  // non-zero: in use
    QmSint32     _LightID;
    QmkLightType _LightType;
    QmFloat32    _Intensity;
    QmFloat32    _InnerRange;
    QmFloat32    _OuterRange;
    QmVector     _Position;
    QmVector     _Direction;
    QmColorReal  _Color;
};

// A stack of matrices on the runtime heap; level 0 is the bottom.
class _qmkMatrixStack : public QmkBase {
public:
    // n levels, level 0 current and identity. n <= 0 gives no levels; an
    // allocation failure too, with the error bit. Without levels every
    // operation answers null.
    explicit _qmkMatrixStack(QmSint32 n);
    ~_qmkMatrixStack() override;
    QmMatrix* Push();  // copies the current level up; null at the last level
    QmMatrix* Pop();   // null at level 0; the level left keeps its content
    QmMatrix* GetCurrent() { return _pCurrent; }
    QmSint32  GetNumMax() const { return _NumMax; }

private:
    QmMatrix* _pTop;
    QmMatrix* _pCurrent;
    QmSint32  _NumMax;
    QmSint32  _NoCurrent;
};

constexpr QmSint32 QMK_ENV_DEFAULT_MATRIX_LEVELS = 64;
constexpr QmUint64 QMK_ENV_SHADOW_DRAWOBJ_MASK   = 0x80000C80ull;
constexpr QmUint64 QMK_ENV_SHADOW_DRAWOBJ_ALWAYS = 0x40ull;

class QmkEnv : public QmkBase {
public:
    // levels < 0: 64. The stack and camera come from the runtime heap and the
    // light records from system memory; any of them missing sets the error bit.
    QmkEnv(QmSint32 levels, QmUint32 lights);
    ~QmkEnv() override;  // no longer current once deleted

    // ---- matrix stack (null/nothing without a stack) ----
    QmMatrix* PushMatrix();
    QmMatrix* PopMatrix();
    QmMatrix* GetCurrentMatrix();
    void      SetCurrentMatrix(const QmMatrix* m);

    // ---- camera ----
    QmkCamera* GetCamera() { return _pCamera; }
    QmUint32   IsUpdateCameraData();  // the camera's changed flag, then cleared
    // Set the whole camera, rebuild its view matrix and clear its changed flag;
    // nothing without a camera. The first folds roll into the up vector.
    void SetApplicationCamera(const QmVector* eye, const QmVector* target, QmAngle fovy, QmFloat32 znear,
                              QmFloat32 zfar, QmFloat32 aspect, QmAngle roll);
    void SetApplicationCamera(const QmVector* eye, const QmVector* target, const QmVector* up, QmAngle fovy,
                              QmFloat32 znear, QmFloat32 zfar, QmFloat32 aspect);

    // ---- lights ----
    _qmkSpangleLightData* GetEmptyLightData();  // first switched-off record, or null
    void                  ClearLightData();     // every record off
    void                  SetAmbientLightColor(const QmColorReal* c) { _LightAmbCol = *c; }
    QmColorReal*          GetAmbientLightColor() { return &_LightAmbCol; }
    _qmkSpangleLightData* GetLightData() { return _pLight; }
    QmUint32              GetLightDataNum() const { return _nLightNum; }

    // ---- fog ----
    void         SetCurrentFogSwitch(QmUint32 on) { _bFogOn = on; }
    void         SetCurrentFogColor(const QmColorReal* c) { _FogColor = *c; }
    void         SetCurrentFogRange(QmFloat32 znear, QmFloat32 zfar) { _fFogNear = znear; _fFogFar = zfar; }
    QmUint32     GetCurrentFogSwitch() const { return _bFogOn; }
    QmColorReal* GetCurrentFogColor() { return &_FogColor; }
    QmFloat32    GetCurrentFogNear() const { return _fFogNear; }
    QmFloat32    GetCurrentFogFar() const { return _fFogFar; }
    void         SetCurentFogParam();  // hands switch, colour and range to the binding's fog

    // ---- plain settings ----
    QmkEnv*   SetBackColor(const QmColor* packed);
    QmColor   GetBackColor() const { return _BackColor; }
    void      SetScreenSize(QmUint32 w, QmUint32 h) { _ScreenW = w; _ScreenH = h; }
    QmUint32  GetScreenSizeW() const { return _ScreenW; }
    QmUint32  GetScreenSizeH() const { return _ScreenH; }
    void      SetProjectionMatrix(const QmMatrix* m) { _ProjMatrix = *m; }
    QmMatrix* GetProjectionMatrix() { return &_ProjMatrix; }
    void      SetCurrentDrawShadowMapSwitch(QmUint32 v) { _bDrawShadowMap = v; }
    QmUint32  GetCurrentDrawShadowMapSwitch() const { return _bDrawShadowMap; }
    void      SetCurrentMapShadowMapSwitch(QmUint32 v) { _NumMapShadowMap = v; }
    QmUint32  GetCurrentMapShadowMapSwitch() const { return _NumMapShadowMap; }
    void      SetCurrentDrawShadowMapOffsetFactor(QmFloat32 v) { _fShadowPolygonOffsetFactor = v; }
    QmFloat32 GetCurrentDrawShadowMapOffsetFactor() const { return _fShadowPolygonOffsetFactor; }
    void      SetCurrentDrawShadowMapOffsetUnits(QmFloat32 v) { _fShadowPolygonOffsetUnits = v; }
    QmFloat32 GetCurrentDrawShadowMapOffsetUnits() const { return _fShadowPolygonOffsetUnits; }
    // Stores (flag AND 0x80000C80) OR 0x40.
    void      SetShadowDrawObjFlag(QmUint64 flag);
    QmUint64  GetShadowDrawObjFlag() const { return _lShadowDrawObjFlag; }
    void      SetTexLodBias(QmFloat32 v) { _tex_lod_bias = v; }
    QmFloat32 GetTexLodBias() const { return _tex_lod_bias; }
    void      SetAddObjectProfile(QmUint32 v) { _add_object_profile = v; }
    QmUint32  GetAddObjectProfile() const { return _add_object_profile; }
    void      SetObjectClippingEnable(QmUint32 v) { _bObjectClipEnable = v; }
    QmUint32  GetObjectClippingEnable() const { return _bObjectClipEnable; }
    void      SetForceFaceCulling(QmUint64 v) { _force_face_culling = v; }
    QmUint64  GetForceFaceCulling() const { return _force_face_culling; }
    void      SetHideUserSampleredObject(QmUint64 v) { _hide_usersamplered_object = v; }
    QmUint64  GetHideUserSampleredObject() const { return _hide_usersamplered_object; }
    void      SetDrawPrimitiveDisable(QmUint32 v) { _bDrawPrimitiveDisable = v; }
    QmUint32  GetDrawPrimitiveDisable() const { return _bDrawPrimitiveDisable; }

    // Whether a sphere lies at least partly on the screen, by the camera's
    // view and the screen size; 1 with its centre's pixel position (y down)
    // written where the pointers are not null, else 0.
    QmUint32 CheckInnerScreen(const QmVector* centre, QmFloat32 radius, QmFloat32* screen_x, QmFloat32* screen_y);

private:
    _qmkMatrixStack*      _pMatrixStack;
    QmkCamera*            _pCamera;
    QmColorReal           _LightAmbCol;  // users set it before use; starts at 0
    QmUint32              _nLightNum;
    _qmkSpangleLightData* _pLight;
    QmUint32              _bFogOn;
    QmColorReal           _FogColor;
    QmFloat32             _fFogNear;
    QmFloat32             _fFogFar;
    QmColor               _BackColor;
    QmUint32              _ScreenW;
    QmUint32              _ScreenH;
    QmMatrix              _ProjMatrix;
    QmUint32              _bDrawShadowMap;
    QmUint32              _NumMapShadowMap;
    QmFloat32             _fShadowPolygonOffsetFactor;
    QmFloat32             _fShadowPolygonOffsetUnits;
    QmUint64              _lShadowDrawObjFlag;
    QmFloat32             _tex_lod_bias;
    QmUint32              _add_object_profile;
    QmUint32              _bObjectClipEnable;
    QmUint64              _force_face_culling;
    QmUint64              _hide_usersamplered_object;
    QmUint32              _bDrawPrimitiveDisable;
};

// The current environment; not owned.
void    QmkEnvSet(QmkEnv* env);
QmkEnv* QmkEnvGet();
