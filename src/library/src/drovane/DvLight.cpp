// Light containers, light packs and the light system.
#include "DvLight.h"
#include "DvNotify.h"
#include "Light/qnLight.h"
#include "Math/qnMath.h"
#include "PxNumber.h"

#include <cmath>

namespace {

const PxVector kDefaultPosition(0.0f, 0.0f, -1.0f);
const DvColorReal kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const DvColorReal kZeroColor(0.0f, 0.0f, 0.0f, 0.0f);

PxFloat32 Clamp01(PxFloat32 v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }
PxFloat32 NotNegative(PxFloat32 v) { return v < 0.0f ? 0.0f : v; }

ZtLight Record(ZtUint32 kind, const PxVector& vec, const PxVector& param, const DvColorReal& diffuse,
               const DvColorReal& specular)
{
    ZtLight l{};
    l.flag = kind;
    l.vec = vec;
    l.vec2 = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    l.param = param;
    l.diffuse = diffuse;
    l.specolor = specular;
    // Every record starts at full intensity, so a caller that wants another value has to set it
    // after the record has become the light's handle.
    l.intensity = 1.0f;
    return l;
}

// Callers pass the direction the light travels, while the handle holds the opposite vector,
// pointing back towards the light: (0, -1, 0) is stored as (0, 1, 0).
PxVector Reversed(const PxVector* v) { return PxVector(-v->x, -v->y, -v->z, 1.0f); }
PxVector Point(const PxVector* v) { return PxVector(v->x, v->y, v->z, 1.0f); }
// Packs the squared ranges first and the plain ones after them; near 10 and far 20 give (100, 400,
// 10, 20).
PxVector PointRange(PxFloat32 n, PxFloat32 f) { return PxVector(n * n, f * f, n, f); }

// Counts upwards from the ambient slot, so that slot must stay the lowest value of the enum for
// every slot to be reached.
void SwitchAllSlots(ZtBool on)
{
    for (ZtSint32 slot = ZT_LIGHT_SLOT_AMBIENT; slot < ZT_LIGHT_SLOT_MAX; ++slot) ZtSetLightSwitch(ZtLightSlot(slot), on);
}

}  // namespace

// ---- DvLight --------------------------------------------------------------------

DvLight::DvLight() : DvContainer(nullptr)
{
    // Runs ahead of the error check so that even a container in error has an initialised handle
    // and a known type. Such a light never becomes ready here, and the destructor then leaves its
    // handle alone.
    _initialize();
    if (CheckError()) return;
    SetTTL(0);
    SetReady();
}

DvLight::DvLight(void* image, PxUint32 size, DvLightType) : DvContainer(image, size)
{
    _initialize();
    if (CheckError()) return;
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    SetTTL(0);
    SetReady();
}

DvLight::~DvLight()
{
    if (CheckReady()) ZtlDestroyLightHandle(&_dv_handle);
}

void DvLight::_initialize()
{
    SetTag(PX_TAG('D', 'L', 'I', 'T'));
    ResetReady();
    // The handle must be initialised before the setters below, because each of them writes into
    // it.
    ZtlInitLightHandle(&_dv_handle);
    _dv_handle_enable = PX_FALSE;
    _dv_light_type = DV_LIGHT_TYPE_PARALLEL;
    SetPoint(&kDefaultPosition);
    SetColor(&kWhite);
    SetSpecular(&kWhite);
    SetRange(10.0f, 20.0f);
    SetIntensity(1.0f);
}

// Swaps the whole handle instead of editing it. Colour, specular, range and intensity set earlier
// through the single setters are therefore lost and come from the record. The ready test keeps a
// handle that was merely initialised from being destroyed.
void DvLight::_replace(const ZtLight& record, DvLightType type)
{
    if (CheckReady()) ZtlDestroyLightHandle(&_dv_handle);
    ZtlCreateLightHandle(&_dv_handle, &record);
    _dv_light_type = type;
}

void DvLight::SetLightParallel(const PxVector* direction, const DvColorReal* colour)
{
    _replace(Record(ZT_LIGHT_KIND_PARALLEL, Reversed(direction), PxVector(0, 0, 0, 1), *colour, kZeroColor),
             DV_LIGHT_TYPE_PARALLEL);
}

void DvLight::SetLightParallelSpecular(const PxVector* direction, const DvColorReal* colour,
                                       const DvColorReal* specular)
{
    _replace(Record(ZT_LIGHT_KIND_PARALLEL, Reversed(direction), PxVector(0, 0, 0, 1), *colour, *specular),
             DV_LIGHT_TYPE_PARALLEL_SPECULAR);
}

void DvLight::SetLightAmbient(const DvColorReal* colour)
{
    // An ambient light has no position or direction; its colour travels in the diffuse field of a
    // record of kind none.
    _replace(Record(ZT_LIGHT_KIND_NONE, PxVector(0, 0, 0, 1), PxVector(0, 0, 0, 1), *colour, kZeroColor),
             DV_LIGHT_TYPE_AMBIENT);
}

void DvLight::SetLightPoint(const PxVector* point, const DvColorReal* colour, PxFloat32 rnear, PxFloat32 rfar)
{
    _replace(Record(ZT_LIGHT_KIND_POINT, Point(point), PointRange(rnear, rfar), *colour, kZeroColor),
             DV_LIGHT_TYPE_POINT);
}

void DvLight::SetLightPseudoPoint(const PxVector* point, const DvColorReal* colour, PxFloat32 rnear, PxFloat32 rfar)
{
    _replace(Record(ZT_LIGHT_KIND_PSEUDO_POINT, Point(point), PointRange(rnear, rfar), *colour, kZeroColor),
             DV_LIGHT_TYPE_PSEUDO_POINT);
}

void DvLight::SetLightPointSpecular(const PxVector* point, const DvColorReal* colour, const DvColorReal* specular,
                                    PxFloat32 rnear, PxFloat32 rfar)
{
    _replace(Record(ZT_LIGHT_KIND_POINT, Point(point), PointRange(rnear, rfar), *colour, *specular),
             DV_LIGHT_TYPE_POINT_SPECULAR);
}

void DvLight::SetLightTargetSpot(const PxVector* point, const PxVector* target, const DvColorReal* colour,
                                 PxFloat32 rnear, PxFloat32 rfar, PxAngle inner, PxAngle outer)
{
    // The first two parameters form a linear ramp over distance d, d * x + y, which is 1 at rnear
    // and 0 at rfar. Near 10 and far 20 give -0.1 and 2, so distance 15 yields 0.5. The two ranges
    // must differ, since span divides both terms.
    const PxFloat32 span = rfar - rnear;
    ZtLight l = Record(ZT_LIGHT_KIND_TARGET_SPOT, Point(point), PxVector(-1.0f / span, rfar / span, rnear, rfar),
                       *colour, kZeroColor);
    l.vec2 = Point(target);
    l.ang1 = inner;
    l.ang2 = outer;
    _replace(l, DV_LIGHT_TYPE_TARGET_SPOT);
}

void DvLight::SetColor(const DvColorReal* c) { ZtlSetLightDiffuseColor(&_dv_handle, c); }
void DvLight::GetColor(DvColorReal* c) const { ZtlGetLightDiffuseColor(c, &_dv_handle); }

// Limits each channel to 0..1 before storing it; SetColor passes its values on unlimited, so
// brighter colours have to go through that one.
void DvLight::SetColorRGBA(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 a)
{
    const DvColorReal c(Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a));
    SetColor(&c);
}

void DvLight::SetSpecular(const DvColorReal* c) { ZtlSetLightSpecularColor(&_dv_handle, c); }
void DvLight::GetSpecular(DvColorReal* c) const { ZtlGetLightSpecularColor(c, &_dv_handle); }

void DvLight::SetSpecularRGBA(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 a)
{
    const DvColorReal c(Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a));
    SetSpecular(&c);
}

void DvLight::SetVector(const PxVector* v) { ZtlSetLightVector(&_dv_handle, v); }

void DvLight::GetVector(PxVector* v) const
{
    PxVector d;
    ZtlGetLightVector(&d, &_dv_handle);
    v->Set(&d);
}

void DvLight::SetPoint(const PxVector* p) { ZtlSetLightPosition(&_dv_handle, p); }

void DvLight::GetPoint(PxVector* p) const
{
    PxVector d;
    ZtlGetLightPosition(&d, &_dv_handle);
    p->Set(&d);
}

void DvLight::SetTarget(const PxVector* t) { ZtlSetLightTarget(&_dv_handle, t); }

void DvLight::GetTarget(PxVector* t) const
{
    PxVector d;
    ZtlGetLightTarget(&d, &_dv_handle);
    t->Set(&d);
}

// Negative distances become zero, but the order of near and far is not checked.
void DvLight::SetRange(PxFloat32 rnear, PxFloat32 rfar)
{
    ZtlSetLightRange(&_dv_handle, NotNegative(rnear), NotNegative(rfar));
}
void DvLight::SetRangeNear(PxFloat32 rnear) { ZtlSetLightRangeNear(&_dv_handle, NotNegative(rnear)); }
void DvLight::SetRangeFar(PxFloat32 rfar) { ZtlSetLightRangeFar(&_dv_handle, NotNegative(rfar)); }

void DvLight::GetRange(PxFloat32* rnear, PxFloat32* rfar) const
{
    *rnear = GetRangeNear();
    *rfar = GetRangeFar();
}

PxFloat32 DvLight::GetRangeNear() const { return ZtlGetLightRangeNear(&_dv_handle); }
PxFloat32 DvLight::GetRangeFar() const { return ZtlGetLightRangeFar(&_dv_handle); }

// Switches the slot on and binds this light's handle to it; turning off slots left from an earlier
// setup is up to the caller.
void DvLight::_setup(ZtLightSlot slot) const
{
    ZtSetLightSwitch(slot, 1);
    ZtSetLight(slot, &_dv_handle);
}

// ---- light motions ----------------------------------------------------------------

PxBool DvLight::ExecMotion(DvLightMotion* motion)
{
    // False means that one side is not ready or that the motion gave a light with non-finite
    // values. A motion without any light counts as success and changes nothing.
    if (!CheckReady() || !motion || !motion->CheckReady()) return PX_FALSE;
    return _execQnMotion(motion->GetMotion(), motion->GetFrame()) ? PX_TRUE : PX_FALSE;
}

bool DvLight::_execQnMotion(const DvQnLightMotion* motion, PxFloat32 frame)
{
    if (!motion || !motion->m_pLightPtr || !motion->m_pLightPtr->pLight) return true;   // no light in the image
    // The typed pointer and the largest record fit on the stack: no heap work block.
    alignas(8) unsigned char work[sizeof(QNS_LIGHTPTR) + sizeof(QNS_LIGHT_STANDARD_GL)];
    auto* light = reinterpret_cast<QNS_LIGHTPTR*>(work);
    // The evaluated light lives in the local work block, so _setQnLight has to take its values out
    // before this method returns.
    qnCalcLightMotion(light, motion->m_pLightPtr, motion->m_pMotion, frame);
    return _setQnLight(light);
}

namespace {
// The values a motion's light would set: a NaN or an infinity from the file
// kept in the light would reach every shader it is bound to, frame after frame.
bool FiniteLight(const PxVector& v, const DvColorReal& c, PxFloat32 intensity, PxFloat32 a = 0.0f, PxFloat32 b = 0.0f)
{
    // The last two values are the falloff distances; kinds without falloff leave them at zero,
    // which passes the test.
    return PxAllFinite(v.x, v.y, v.z, c.r, c.g, c.b, c.a, intensity, a, b);
}
}  // namespace

// A light that is no finite light changes nothing and yields false.
bool DvLight::_setQnLight(const QNS_LIGHTPTR* light)
{
    auto colour = [](const QNS_RGBA& c) { return DvColorReal(c.r, c.g, c.b, c.a); };
    auto vector = [](const QNS_VECTOR& v) { return PxVector(v.x, v.y, v.z, 1.0f); };
    PxFloat32 intensity;
    // Each case checks its values before calling a setter, because the setter replaces the handle.
    // A refused light thus leaves the previous one fully in place.
    switch (light->fType) {
    case QNF_LIGHTTYPE_PARALLEL: {
        const auto* l = static_cast<const QNS_LIGHT_PARALLEL*>(light->pLight);
        const PxVector d = vector(l->Direction);
        const DvColorReal c = colour(l->Color);
        if (!FiniteLight(d, c, l->Intensity)) return false;
        SetLightParallel(&d, &c);
        intensity = l->Intensity;
        break;
    }
    case QNF_LIGHTTYPE_POINT: {
        const auto* l = static_cast<const QNS_LIGHT_POINT*>(light->pLight);
        const PxVector p = vector(l->Position);
        const DvColorReal c = colour(l->Color);
        if (!FiniteLight(p, c, l->Intensity, l->FallOffStart, l->FallOffEnd)) return false;
        SetLightPoint(&p, &c, l->FallOffStart, l->FallOffEnd);
        intensity = l->Intensity;
        break;
    }
    case QNF_LIGHTTYPE_TARGET_SPOT: {
        const auto* l = static_cast<const QNS_LIGHT_TARGET_SPOT*>(light->pLight);
        const PxVector p = vector(l->Position), t = vector(l->Target);
        const DvColorReal c = colour(l->Color);
        if (!FiniteLight(p, c, l->Intensity, l->FallOffStart, l->FallOffEnd) || !PxAllFinite(t.x, t.y, t.z))
            return false;
        SetLightTargetSpot(&p, &t, &c, l->FallOffStart, l->FallOffEnd, l->InnerAngle, l->OuterAngle);
        intensity = l->Intensity;
        break;
    }
    case QNF_LIGHTTYPE_TARGET_DIRECTIONAL: {
        const auto* l = static_cast<const QNS_LIGHT_TARGET_DIRECTIONAL*>(light->pLight);
        // The direction runs from the position to the target and is not normalised here: position
        // (0, 10, 0) and target (0, 0, 0) give (0, -10, 0), which SetLightParallel stores as (0,
        // 10, 0).
        const PxVector d(l->Target.x - l->Position.x, l->Target.y - l->Position.y, l->Target.z - l->Position.z, 1.0f);
        const DvColorReal c = colour(l->Color);
        if (!FiniteLight(d, c, l->Intensity)) return false;
        SetLightParallel(&d, &c);
        intensity = l->Intensity;
        break;
    }
    case QNF_LIGHTTYPE_ROTATION_DIRECTIONAL: {
        const auto* l = static_cast<const QNS_LIGHT_ROTATION_DIRECTIONAL*>(light->pLight);
        Float sx, cx, sy, cy, sz, cz;
        qnSinCos(l->Rotation.x, &sx, &cx);
        qnSinCos(l->Rotation.y, &sy, &cy);
        qnSinCos(l->Rotation.z, &sz, &cz);
        PxVector d;
        // Each branch is the +Z axis turned by the three angles in the order of its name, the last
        // one being X, Y, Z. A quarter turn about X alone gives (0, -1, 0) in all three, a light
        // shining straight down. In the ZXY case the Z angle drops out, since turning Z about
        // itself does nothing.
        if (l->RotType == QNE_ROTATETYPE_XZY) {
            d = PxVector(cy * sz * sx + sy * cx, -cz * sx, cy * cx - sy * sz * sx, 1.0f);
        } else if (l->RotType == QNE_ROTATETYPE_ZXY) {
            d = PxVector(sy * cx, -sx, cy * cx, 1.0f);
        } else {
            d = PxVector(cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx, 1.0f);
        }
        const PxFloat32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The division removes rounding error from a vector that is already about unit length. A
        // NaN length fails the comparison, so the vector goes on unchanged and FiniteLight refuses
        // it.
        if (len > 0.0f) d = PxVector(d.x / len, d.y / len, d.z / len, 1.0f);
        const DvColorReal c = colour(l->Color);
        if (!FiniteLight(d, c, l->Intensity)) return false;
        SetLightParallel(&d, &c);
        intensity = l->Intensity;
        break;
    }
    // Returning here also skips SetIntensity, so an unsupported kind leaves the intensity alone
    // too.
    default: return true;   // rotation spots and other kinds change nothing
    }
    // This has to come after the switch: the setters build a new handle from a record with
    // intensity 1, which would overwrite a value set earlier.
    SetIntensity(intensity);
    return true;
}

// ---- DvLightMotion ----------------------------------------------------------------

DvLightMotion::DvLightMotion(void* image, PxUint32 size) : DvContainer(image, size), _dv_handle(nullptr), _dv_frame(0.0f)
{
    SetTag(PX_TAG('D', 'L', 'M', 'T'));
    // Without a usable chunk the object stays not ready with a null handle, and the frame getters
    // then answer 0.
    if (CheckError() || !GetChunk()) return;
    _dv_handle = new DvQnLightMotion(GetChunk(), DvQnGetResourceSize(GetChunk(), size));
    SetTTL(0);
    SetReady();
}

DvLightMotion::~DvLightMotion()
{
    if (CheckReady()) delete _dv_handle;
    _dv_handle = nullptr;
}

PxFloat32 DvLightMotion::GetMinMotionFrame() const
{
    // A light without animation has no motion data; start and end both read 0, an empty frame
    // range.
    return CheckReady() && _dv_handle->m_pMotion ? _dv_handle->m_pMotion->StartFrame : 0.0f;
}

PxFloat32 DvLightMotion::GetMaxMotionFrame() const
{
    return CheckReady() && _dv_handle->m_pMotion ? _dv_handle->m_pMotion->EndFrame : 0.0f;
}

// ---- DvLightPack ---------------------------------------------------------------

void DvLightPack::_setLight(PxSint32 id, DvLight* light)
{
    if (id < 0 || id >= 8) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_BAD_LIGHT_ID);
        return;
    }
    // A null light clears the entry. Slots are not assigned here, so _updateLightSlot has to run
    // after the lights change and before _setup uses them.
    _dv_light[id] = light;
    if (!light) return;
    ZtLightHandle* lh = light->_getHandle();
    switch (light->_getLightType()) {
    case DV_LIGHT_TYPE_PARALLEL:
        // Kinds without specular get a zero specular colour written into the light's own handle,
        // so a colour given through SetSpecular is overwritten, also for any other user of the
        // same light. The specular kinds below keep theirs.
        ZtlSetLightSpecularColor(lh, &kZeroColor);
        ZtlSetLightType(lh, ZT_LIGHT_TYPE_PARALLEL);
        break;
    case DV_LIGHT_TYPE_PARALLEL_SPECULAR: ZtlSetLightType(lh, ZT_LIGHT_TYPE_PARALLEL); break;
    case DV_LIGHT_TYPE_POINT:
        ZtlSetLightSpecularColor(lh, &kZeroColor);
        ZtlSetLightType(lh, ZT_LIGHT_TYPE_POINT);
        break;
    case DV_LIGHT_TYPE_POINT_SPECULAR: ZtlSetLightType(lh, ZT_LIGHT_TYPE_POINT); break;
    case DV_LIGHT_TYPE_PSEUDO_POINT:
        ZtlSetLightSpecularColor(lh, &kZeroColor);
        ZtlSetLightType(lh, ZT_LIGHT_TYPE_PSEUDO_POINT);
        break;
    case DV_LIGHT_TYPE_TARGET_SPOT: ZtlSetLightType(lh, ZT_LIGHT_TYPE_TARGET_SPOT); break;
    case DV_LIGHT_TYPE_AMBIENT:
    case DV_LIGHT_TYPE_EMISSION: break;
    }
}

// Gives the lights consecutive slots in id order, passing over empty entries and types outside the
// parallel to target spot range. Lights at ids 0, 3 and 5 get the first three slots. The range
// test relies on the order of the type enum.
void DvLightPack::_updateLightSlot()
{
    ZtSint32 slot = ZT_LIGHT_SLOT_0;
    for (PxSint32 id = 0; id < 8; ++id) {
        const DvLight* l = _dv_light[id];
        if (!l) continue;
        const DvLightType type = l->_getLightType();
        if (type < DV_LIGHT_TYPE_PARALLEL || type > DV_LIGHT_TYPE_TARGET_SPOT) continue;
        _dv_slot[id] = ZtLightSlot(slot++);
    }
}

void DvLightPack::_setup(const PxMatrix* lightMatrix, PxUint32 mask) const
{
    // The code below only switches slots on, so lights of the previous pack would stay lit without
    // this.
    SwitchAllSlots(0);
    qnSetLightMatrix(lightMatrix ? lightMatrix->QNGLCast() : nullptr);
    const PxUint32 on = mask & _dv_light_switch;
    if (_dv_ambient && (on & 1u)) _dv_ambient->_setup(ZT_LIGHT_SLOT_AMBIENT);
    // Bit 0 stands for the ambient light and bits 2 to 9 for lights 0 to 7; bit 1 is not read
    // here. A combined mask of 13 (binary 1101) turns on the ambient light and lights 0 and 1.
    PxUint32 b = on >> 2;
    for (PxSint32 id = 0; id < 8; ++id, b >>= 1) {
        if (_dv_light[id] && (b & 1u)) _dv_light[id]->_setup(_dv_slot[id]);
    }
}

// Changes which slots are lit without binding handles or the light matrix again, so it relies on
// an earlier _setup having bound the same lights to the same slots. The mask bits are laid out as
// in _setup.
void DvLightPack::_setupLightMask(PxUint32 mask) const
{
    SwitchAllSlots(0);
    const PxUint32 on = mask & _dv_light_switch;
    if (_dv_ambient && (on & 1u)) ZtSetLightSwitch(ZT_LIGHT_SLOT_AMBIENT, 1);
    PxUint32 b = on >> 2;
    for (PxSint32 id = 0; id < 8; ++id, b >>= 1) {
        if (_dv_light[id] && (b & 1u)) ZtSetLightSwitch(_dv_slot[id], 1);
    }
}

// ---- light system ----------------------------------------------------------------

PxBool _dvLightSystemOpenLibrary()
{
    // Starts from a known state in which no slot is lit until a pack is set up.
    SwitchAllSlots(0);
    return PX_TRUE;
}

PxBool _dvLightSystemCloseLibrary() { return PX_TRUE; }
