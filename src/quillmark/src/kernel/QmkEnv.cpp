// Render environment and its matrix stack.
#include "QmkEnv.h"
#include "QmkCamera.h"
#include "QmkMath.h"

#include <new>

namespace {

// ---- module state: the current environment ----
QmkEnv* _gpCurrentEnv;

}  // namespace

// Only the pointer is stored: the previous environment is not deleted, and null leaves none
// current.
void QmkEnvSet(QmkEnv* env) { _gpCurrentEnv = env; }
QmkEnv* QmkEnvGet() { return _gpCurrentEnv; }

// ---- _qmkMatrixStack -----------------------------------------------------------------
_qmkMatrixStack::_qmkMatrixStack(QmSint32 n) : _pTop(nullptr), _pCurrent(nullptr), _NumMax(0), _NoCurrent(0)
{
    SetTag(QMK_TAG('Q', 'P', 'M', 'S'));
    // Leaves _pTop and _pCurrent null and _NumMax 0 without an error; Push, Pop and GetCurrent
    // then answer null.
    if (n <= 0) return;
    _pTop = static_cast<QmMatrix*>(HeapAlloc(sizeof(QmMatrix) * size_t(n)));
    if (!_pTop) {
        SetError();
        return;
    }
    _NumMax = n;
    _pCurrent = _pTop;
    QmkMatrixUnit(_pCurrent);
}

_qmkMatrixStack::~_qmkMatrixStack()
{
    if (_pTop) HeapFree(_pTop);
}

QmMatrix* _qmkMatrixStack::Push()
{
    // Level _NumMax - 1 is the last, so 64 levels allow 63 pushes. A refused push leaves the level
    // as it was, so only a push that answered a matrix should be matched by a pop.
    if (!_pTop || _NoCurrent >= _NumMax - 1) return nullptr;
    // The copy is made before the index moves, so the new level starts with the transform below it
    // and a later Pop brings that one back untouched.
    _pTop[_NoCurrent + 1] = _pTop[_NoCurrent];
    _pCurrent = &_pTop[++_NoCurrent];
    return _pCurrent;
}

QmMatrix* _qmkMatrixStack::Pop()
{
    if (!_pTop || _NoCurrent == 0) return nullptr;
    _pCurrent = &_pTop[--_NoCurrent];
    return _pCurrent;
}

// ---- QmkEnv ------------------------------------------------------------------------------
QmkEnv::QmkEnv(QmSint32 levels, QmUint32 lights)
    : _pMatrixStack(nullptr), _pCamera(nullptr), _LightAmbCol{0, 0, 0, 0}, _nLightNum(0), _pLight(nullptr),
      _bFogOn(0), _FogColor{0, 0, 0, 0}, _fFogNear(300.0f), _fFogFar(1000.0f), _BackColor(0), _ScreenW(1024),
      _ScreenH(768), _bDrawShadowMap(0), _NumMapShadowMap(0), _fShadowPolygonOffsetFactor(0),
      _fShadowPolygonOffsetUnits(0), _lShadowDrawObjFlag(0x80000CC0ull), _tex_lod_bias(0), _add_object_profile(0),
      _bObjectClipEnable(0), _force_face_culling(0), _hide_usersamplered_object(0), _bDrawPrimitiveDisable(0)
{
    SetTag(QMK_TAG('Q', 'P', 'S', 'B'));
    ClearStatus();
    // Only a negative count selects the default; 0 is passed on and gives a stack object without
    // levels.
    _pMatrixStack = new _qmkMatrixStack(levels < 0 ? QMK_ENV_DEFAULT_MATRIX_LEVELS : levels);
    _pCamera = new QmkCamera();
    if (lights > 0) {
        _pLight = new (std::nothrow) _qmkSpangleLightData[lights];
        if (_pLight) {
            // The count is set only once the records exist, so the loops over _nLightNum do not
            // run on a null array.
            _nLightNum = lights;
            // Needed because new leaves the records unset, and GetEmptyLightData decides by
            // _LightSwitch.
            ClearLightData();
        } else {
            SetError();
        }
    }
    QmkMatrixUnit(&_ProjMatrix);
    if (!_pMatrixStack || !_pCamera) SetError();
}

QmkEnv::~QmkEnv()
{
    delete _pMatrixStack;
    delete _pCamera;
    delete[] _pLight;
    // Deleting an environment that is not current leaves the current one in place.
    if (_gpCurrentEnv == this) _gpCurrentEnv = nullptr;
}

QmMatrix* QmkEnv::PushMatrix() { return _pMatrixStack ? _pMatrixStack->Push() : nullptr; }
QmMatrix* QmkEnv::PopMatrix() { return _pMatrixStack ? _pMatrixStack->Pop() : nullptr; }
QmMatrix* QmkEnv::GetCurrentMatrix() { return _pMatrixStack ? _pMatrixStack->GetCurrent() : nullptr; }

void QmkEnv::SetCurrentMatrix(const QmMatrix* m)
{
    QmMatrix* current = GetCurrentMatrix();
    if (current) *current = *m;
}

QmUint32 QmkEnv::IsUpdateCameraData() { return _pCamera ? _pCamera->IsUpdateCamera() : 0; }

void QmkEnv::SetApplicationCamera(const QmVector* eye, const QmVector* target, QmAngle fovy, QmFloat32 znear,
                                  QmFloat32 zfar, QmFloat32 aspect, QmAngle roll)
{
    if (!_pCamera) return;
    _pCamera->SetPosition(eye);
    _pCamera->SetTarget(target);
    _pCamera->SetFovy(fovy);
    _pCamera->SetNearPlane(znear);
    _pCamera->SetFarPlane(zfar);
    _pCamera->SetAspectRatio(aspect);
    // SetRoll works from eye and target, so both must be stored before it. It replaces the up
    // vector the camera had.
    _pCamera->SetRoll(roll);
    _pCamera->UpdateMatrix();
    // Comes last because the setters above raise the flag; afterwards IsUpdateCameraData reports
    // only changes made after this call.
    _pCamera->SetUpdateCameraFlag(0);
}

void QmkEnv::SetApplicationCamera(const QmVector* eye, const QmVector* target, const QmVector* up, QmAngle fovy,
                                  QmFloat32 znear, QmFloat32 zfar, QmFloat32 aspect)
{
    if (!_pCamera) return;
    _pCamera->SetPosition(eye);
    _pCamera->SetTarget(target);
    // Here the caller's up vector is stored as given and no roll is folded in.
    _pCamera->SetUpVector(up);
    _pCamera->SetFovy(fovy);
    _pCamera->SetNearPlane(znear);
    _pCamera->SetFarPlane(zfar);
    _pCamera->SetAspectRatio(aspect);
    _pCamera->UpdateMatrix();
    _pCamera->SetUpdateCameraFlag(0);
}

// The record is not reserved: until the caller sets its _LightSwitch, the next call answers the
// same one.
_qmkSpangleLightData* QmkEnv::GetEmptyLightData()
{
    for (QmUint32 i = 0; i < _nLightNum; ++i) {
        if (_pLight[i]._LightSwitch == 0) return &_pLight[i];
    }
    return nullptr;
}

void QmkEnv::ClearLightData()
{
    for (QmUint32 i = 0; i < _nLightNum; ++i) _pLight[i]._LightSwitch = 0;
}

// The switch goes last: qn sends the stored range to GL when fog is switched
// on, so the range must be stored first.
void QmkEnv::SetCurentFogParam()
{
    QmkFogSetColor(&_FogColor);
    QmkFogSetRange(_fFogNear, _fFogFar);
    QmkFogSetSwitch(_bFogOn);
}

QmkEnv* QmkEnv::SetBackColor(const QmColor* packed)
{
    if (packed) _BackColor = *packed;
    return this;
}

void QmkEnv::SetShadowDrawObjFlag(QmUint64 flag)
{
    // For example 0xFFFFFFFF is stored as 0x80000CC0, the constructor's default, and 0 as 0x40.
    _lShadowDrawObjFlag = (flag & QMK_ENV_SHADOW_DRAWOBJ_MASK) | QMK_ENV_SHADOW_DRAWOBJ_ALWAYS;
}

QmUint32 QmkEnv::CheckInnerScreen(const QmVector* centre, QmFloat32 radius, QmFloat32* screen_x, QmFloat32* screen_y)
{
    if (!_pCamera) return 0;
    const QmFloat32 W = QmFloat32(_ScreenW), H = QmFloat32(_ScreenH);
    // Focal length in pixels; the half angle is truncated to whole angle units.
    const QmFloat32 f = H / (2.0f * QmkTan(_pCamera->GetFovy() / 2));
    QmVector v;
    // GetMatrix rebuilds a marked view matrix first, so a camera moved just before is tested at
    // its new place.
    QmkMatrixCalcPoint(&v, _pCamera->GetMatrix(), centre);
    // Both scales use the depth of the sphere's nearest point.
    const QmFloat32 d = v.z - radius;
    // Guards the two divisions below; the output pointers are not written on this or the other 0
    // answers.
    if (d == 0.0f) return 0;
    const QmFloat32 sy = f / d;
    // The scales have opposite signs: with d below zero, sy is negative and sx positive, so a
    // larger view y gives a smaller pixel y.
    const QmFloat32 sx = -f / d;
    // Rejects only when the whole extent is past an edge. With f 1000, d -1000 and H 768, sy is
    // -1: a sphere at y 500 with radius 10 gives -490 + 384 = -106, so it is off the top.
    if ((v.y - radius) * sy + H / 2 < 0.0f || (v.y + radius) * sy + H / 2 > H) return 0;
    if ((v.x + radius) * sx + W / 2 < 0.0f || (v.x - radius) * sx + W / 2 > W) return 0;
    // The centre itself may lie outside the screen: with sx 1, W 1024, x 517 and radius 10, the
    // near edge is at 1019 and passes, yet 1029 is written.
    if (screen_x) *screen_x = v.x * sx + W / 2;
    if (screen_y) *screen_y = v.y * sy + H / 2;
    return 1;
}
