// Light slots, record loading and the GL upload with the shader's tables.
// Sections: [slots] [records] [upload]
#include "Light/qnLight.h"
#include "GL/qnGL.h"
#include "PxNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

// Holds the light slots and turns them into GL lights and the fall-off tables. The setters and
// qnSetLight only write to qngLight, and nothing reaches GL until qnPutLightSettings runs. That
// call packs the enabled slots into consecutive GL lights ordered parallel, point, spot, then the
// rest, so a slot number is not a GL light number. Several setters write the same fields (angle
// and spot effect, fall-off and attenuation, rotation and direction), so the later call wins.
QNS_GL_LIGHT qngLight;
// Loaded as the modelview matrix for the upload, so it transforms the light positions and spot
// directions sent to GL.
QNS_MATRIX   qngLightMtx = qngUnitMatrix;
// Written by qnPutLightSettings: the counts describe the last upload, not later changes to the
// slots.
Sint32 qngNumParallelLight = 0, qngNumPointLight = 0, qngNumSpotLight = 0;
// Indexed by a light's place within its own group, 0 to 3. Entries at or beyond the group's count
// keep older values and must not be read as live.
Float  qngPointLightFallOffEnd[4], qngPointLightFallOffScale[4];
Float  qngSpotLightFallOffEnd[4], qngSpotLightFallOffScale[4], qngSpotLightAngleScale[4];

namespace {
QNS_GL_LIGHT_DATA* Slot(QNE_LIGHT no)
{
    // An index outside the table gives null, and the setters then change nothing.
    return (no >= 0 && no < QNE_LIGHT_MAX) ? &qngLight.LightData[no] : nullptr;
}
}  // namespace

// ---- [slots] ---------------------------------------------------------------------
void qnSetLightSwitch(QNE_LIGHT no, QNE_BOOL on_off)
{
    if (auto* l = Slot(no)) l->bEnable = on_off;
}
void qnSetLightType(QNE_LIGHT no, QNF_LIGHTTYPE type)
{
    if (auto* l = Slot(no)) l->fType = type;
}
void qnSetLightAmbientGL(QNE_LIGHT no, Float r, Float g, Float b)
{
    // The alpha stays as it was, here and in the diffuse and specular setters.
    if (auto* l = Slot(no)) l->Ambient.r = r, l->Ambient.g = g, l->Ambient.b = b;
}
void qnSetLightDiffuseGL(QNE_LIGHT no, Float r, Float g, Float b)
{
    if (auto* l = Slot(no)) l->Diffuse.r = r, l->Diffuse.g = g, l->Diffuse.b = b;
}
void qnSetLightSpecularGL(QNE_LIGHT no, Float r, Float g, Float b)
{
    if (auto* l = Slot(no)) l->Specular.r = r, l->Specular.g = g, l->Specular.b = b;
}
void qnSetLightColor(QNE_LIGHT no, Float r, Float g, Float b)
{
    // Ambient is left alone; qnSetLight clears it separately for the record types that carry one
    // colour.
    qnSetLightDiffuseGL(no, r, g, b);
    qnSetLightSpecularGL(no, r, g, b);
}
void qnSetLightAlpha(QNE_LIGHT no, Float a)
{
    // Only diffuse has its alpha set; the intensity does not scale it at upload.
    if (auto* l = Slot(no)) l->Diffuse.a = a;
}
void qnSetLightIntensity(QNE_LIGHT no, Float intensity)
{
    // Kept apart from the colours and multiplied in at upload, so changing it repeatedly does not
    // degrade them.
    if (auto* l = Slot(no)) l->Intensity = intensity;
}
void qnSetLightDirection(QNE_LIGHT no, Float x, Float y, Float z)
{
    // Points the way the light travels and is stored without normalising; the upload negates it
    // for parallel lights.
    if (auto* l = Slot(no)) l->Direction = {x, y, z};
}
void qnSetLightTarget(QNE_LIGHT no, Float x, Float y, Float z)
{
    // The upload uses the target only for the two target types, and takes their direction from it
    // instead of from Direction.
    if (auto* l = Slot(no)) l->Target = {x, y, z};
}
void qnSetLightPosition(QNE_LIGHT no, Float x, Float y, Float z)
{
    // The 1 in w makes it a position; the upload puts a direction with w = 0 in its place for the
    // parallel group.
    if (auto* l = Slot(no)) l->Position = {x, y, z, 1.0f};
}

void qnSetLightRotation(QNE_LIGHT no, QNE_ROTATETYPE rottype, Angle32 rotx, Angle32 roty, Angle32 rotz)
{
    auto* l = Slot(no);
    if (!l) return;
    l->RotType = rottype;
    // The angles are only recorded. The upload reads Direction, which is worked out below, so a
    // later qnSetLightDirection overrides the rotation.
    l->Rotation = {rotx, roty, rotz};
    Float sx, cx, sy, cy, sz, cz;
    qnSinCos(rotx, &sx, &cx);
    qnSinCos(roty, &sy, &cy);
    qnSinCos(rotz, &sz, &cz);
    // (0, 0, -1) turned about the axes in the type's order.
    switch (rottype) {
    // With all angles 0 each order gives (0, 0, -1), and a quarter turn about X alone gives (0, 1,
    // 0).
    case QNE_ROTATETYPE_XZY: l->Direction = {-cy * sz * sx - sy * cx, sx * cz, sy * sz * sx - cy * cx}; break;
    // The Z turn comes first in this order and leaves (0, 0, -1) where it is, so rotz has no part
    // in the result.
    case QNE_ROTATETYPE_ZXY: l->Direction = {-sy * cx, sx, -cy * cx}; break;
    // Any other type is treated as X, then Y, then Z.
    default: l->Direction = {-cx * sy * cz - sz * sx, -sz * sy * cx + sx * cz, -cy * cx}; break;
    }
}

void qnSetLightAngle(QNE_LIGHT no, Angle32 innerangle, Angle32 outerangle)
{
    auto* l = Slot(no);
    if (!l) return;
    l->InnerAngle = innerangle;
    l->OuterAngle = outerangle;
    // No GL exponent, so GL does not dim the light towards the cone's edge; the inner angle enters
    // only through the angle scale table.
    l->SpotExponent = 0.0f;
    // The factor is 360 / 65536, which turns angle units into the degrees GL expects: 0x2000 gives
    // 45.
    l->SpotCutoff = Float(outerangle) * 0.0054931640625f;
}

void qnSetLightSpotEffectGL(QNE_LIGHT no, Float exp, Float cutoff)
{
    // Overrides what qnSetLightAngle derived for GL, but leaves the inner and outer angles, from
    // which the angle scale table is still computed.
    if (auto* l = Slot(no)) l->SpotExponent = exp, l->SpotCutoff = cutoff;
}
void qnSetLightRange(QNE_LIGHT no, Float innerrange, Float outerrange)
{
    if (auto* l = Slot(no)) l->InnerRange = innerrange, l->OuterRange = outerrange;
}
void qnSetLightAttenuationGL(QNE_LIGHT no, Float cnst, Float lin, Float quad)
{
    // Replaces the factors derived by qnSetLightFallOff; the fall-off start and end remain for the
    // tables.
    if (auto* l = Slot(no))
        l->ConstantAttenuation = cnst, l->LinearAttenuation = lin, l->QuadraticAttenuation = quad;
}

void qnSetLightFallOff(QNE_LIGHT no, Float falloffstart, Float falloffend)
{
    auto* l = Slot(no);
    if (!l) return;
    l->FallOffStart = falloffstart;
    l->FallOffEnd = falloffend;
    l->ConstantAttenuation = 1.0f;
    l->LinearAttenuation = 0.0f;
    // Makes GL's attenuation 1 / (1 + (d / start)^2), which is one half at the start distance: a
    // start of 10 gives 0.01, and at 10 units 1 / (1 + 0.01 * 100) = 0.5. A start of nearly 0 or
    // below gets a large constant instead of a division by zero. The end distance does not enter
    // here, only in the tables.
    l->QuadraticAttenuation = falloffstart > 1e-12f ? 1.0f / (falloffstart * falloffstart) : 1e12f;
}

void qnSetAmbientColor(Float r, Float g, Float b)
{
    qngLight.AmbientColor.r = r;
    qngLight.AmbientColor.g = g;
    qngLight.AmbientColor.b = b;
}

// The matrix is copied, so the caller's may go away; null restores the unit matrix.
void qnSetLightMatrix(const QNS_MATRIX* mtx) { qngLightMtx = mtx ? *mtx : qngUnitMatrix; }

void qnInitLight()
{
    // Resets the ambient colour and the slots but not qngLightMtx, which keeps the last matrix
    // set.
    qngLight.AmbientColor = {0.2f, 0.2f, 0.2f, 1.0f};
    for (QNS_GL_LIGHT_DATA& l : qngLight.LightData) {
        // Every slot starts switched off, so a light set up afterwards also needs qnSetLightSwitch
        // to show.
        l.bEnable = QNE_FALSE;
        l.fType = QNF_LIGHTTYPE_PARALLEL;
        l.Intensity = 1.0f;
        l.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
        l.Diffuse = l.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
        l.Direction = {0.0f, 0.0f, -1.0f};
        l.Position = {0.0f, 0.0f, 0.0f, 1.0f};
        l.Target = {0.0f, 0.0f, 0.0f};
        l.RotType = QNE_ROTATETYPE_XYZ;
        l.Rotation = {0, 0, 0};
        // A quarter turn in these angle units, 90 degrees.
        l.InnerAngle = l.OuterAngle = 0x4000;
        l.InnerRange = l.OuterRange = 1e12f;
        // So distant that the fall-off has practically no effect until qnSetLightFallOff is
        // called.
        l.FallOffStart = l.FallOffEnd = 1e12f;
        l.ConstantAttenuation = 1.0f;
        l.LinearAttenuation = l.QuadraticAttenuation = 0.0f;
    }
}

// ---- [records] -------------------------------------------------------------------
void qnSetUpParallelLight(QNS_LIGHT_PARALLEL* l, const QNS_RGBA* color, Float inten, const QNS_VECTOR* dir)
{
    // The record builders copy through every pointer unchecked, so none may be null. They touch no
    // slot; the record takes effect when it is passed to qnSetLight.
    l->Color = *color, l->Intensity = inten, l->Direction = *dir;
}
void qnSetUpPointLight(QNS_LIGHT_POINT* l, const QNS_RGBA* color, Float inten, const QNS_VECTOR* pos, Float fs, Float fe)
{
    l->Color = *color, l->Intensity = inten, l->Position = *pos, l->FallOffStart = fs, l->FallOffEnd = fe;
}
void qnSetUpTargetSpotLight(QNS_LIGHT_TARGET_SPOT* l, const QNS_RGBA* color, Float inten, const QNS_VECTOR* pos,
                            const QNS_VECTOR* target, Angle32 ia, Angle32 oa, Float fs, Float fe)
{
    l->Color = *color, l->Intensity = inten, l->Position = *pos, l->Target = *target;
    l->InnerAngle = ia, l->OuterAngle = oa, l->FallOffStart = fs, l->FallOffEnd = fe;
}
void qnSetUpRotationSpotLight(QNS_LIGHT_ROTATION_SPOT* l, const QNS_RGBA* color, Float inten, const QNS_VECTOR* pos,
                              QNE_ROTATETYPE rt, const QNS_ROTATE_A32* rot, Angle32 ia, Angle32 oa, Float fs, Float fe)
{
    l->Color = *color, l->Intensity = inten, l->Position = *pos, l->RotType = rt, l->Rotation = *rot;
    l->InnerAngle = ia, l->OuterAngle = oa, l->FallOffStart = fs, l->FallOffEnd = fe;
}
void qnSetUpTargetDirectionalLight(QNS_LIGHT_TARGET_DIRECTIONAL* l, const QNS_RGBA* color, Float inten,
                                   const QNS_VECTOR* pos, const QNS_VECTOR* target, Float ir, Float orr, Float fs,
                                   Float fe)
{
    l->Color = *color, l->Intensity = inten, l->Position = *pos, l->Target = *target;
    l->InnerRange = ir, l->OuterRange = orr, l->FallOffStart = fs, l->FallOffEnd = fe;
}
void qnSetUpRotationDirectionalLight(QNS_LIGHT_ROTATION_DIRECTIONAL* l, const QNS_RGBA* color, Float inten,
                                     const QNS_VECTOR* pos, QNE_ROTATETYPE rt, const QNS_ROTATE_A32* rot, Float ir,
                                     Float orr, Float fs, Float fe)
{
    l->Color = *color, l->Intensity = inten, l->Position = *pos, l->RotType = rt, l->Rotation = *rot;
    l->InnerRange = ir, l->OuterRange = orr, l->FallOffStart = fs, l->FallOffEnd = fe;
}
void qnSetUpStandardLightGL(QNS_LIGHT_STANDARD_GL* l, const QNS_RGBA* ambient, const QNS_RGBA* diffuse,
                            const QNS_RGBA* specular, const QNS_VECTOR4D* position, const QNS_VECTOR* direction,
                            Float expornent, Float cutoff, Float cnstattn, Float linattn, Float quadattn)
{
    l->Ambient = *ambient, l->Diffuse = *diffuse, l->Specular = *specular, l->Position = *position;
    l->SpotDirection = *direction, l->SpotExponent = expornent, l->SpotCutoff = cutoff;
    l->ConstantAttenuation = cnstattn, l->LinearAttenuation = linattn, l->QuadraticAttenuation = quadattn;
}

Uint32 qnEstimateLightBufferSize(QNF_LIGHTTYPE type)
{
    switch (type & QNF_LIGHTTYPE_MASK) {
    case QNF_LIGHTTYPE_PARALLEL: return sizeof(QNS_LIGHT_PARALLEL);
    case QNF_LIGHTTYPE_POINT: return sizeof(QNS_LIGHT_POINT);
    case QNF_LIGHTTYPE_TARGET_SPOT: return sizeof(QNS_LIGHT_TARGET_SPOT);
    case QNF_LIGHTTYPE_TARGET_DIRECTIONAL: return sizeof(QNS_LIGHT_TARGET_DIRECTIONAL);
    case QNF_LIGHTTYPE_ROTATION_SPOT: return sizeof(QNS_LIGHT_ROTATION_SPOT);
    case QNF_LIGHTTYPE_ROTATION_DIRECTIONAL: return sizeof(QNS_LIGHT_ROTATION_DIRECTIONAL);
    // Types not listed get the size of the standard GL record.
    default: return sizeof(QNS_LIGHT_STANDARD_GL);
    }
}

void qnSetLight(QNE_LIGHT no, const void* light, QNF_LIGHTTYPE type)
{
    auto* s = Slot(no);
    // Tested before the first write, so a bad slot or a null record leaves the slot complete.
    if (!s || !light) return;
    // The type also decides how the untyped record is cast below, so it must be the type the
    // record was built as.
    s->fType = type;
    // The record's alpha is not taken over; the slot keeps its own diffuse and specular alpha.
    auto colour = [&](const QNS_RGBA& c, Float inten) {
        qnSetLightColor(no, c.r, c.g, c.b);
        s->Intensity = inten;
    };
    auto position = [&](const QNS_VECTOR& p) { qnSetLightPosition(no, p.x, p.y, p.z); };
    switch (type & QNF_LIGHTTYPE_MASK) {
    case QNF_LIGHTTYPE_PARALLEL: {
        const auto* l = static_cast<const QNS_LIGHT_PARALLEL*>(light);
        colour(l->Color, l->Intensity);
        s->Direction = l->Direction;
        break;
    }
    case QNF_LIGHTTYPE_POINT: {
        const auto* l = static_cast<const QNS_LIGHT_POINT*>(light);
        colour(l->Color, l->Intensity);
        position(l->Position);
        // Also derives the GL attenuation factors, replacing any the slot had.
        qnSetLightFallOff(no, l->FallOffStart, l->FallOffEnd);
        break;
    }
    case QNF_LIGHTTYPE_TARGET_SPOT: {
        const auto* l = static_cast<const QNS_LIGHT_TARGET_SPOT*>(light);
        colour(l->Color, l->Intensity);
        position(l->Position);
        // Direction is not updated for a target light; the upload works it out from the target and
        // the position.
        s->Target = l->Target;
        qnSetLightAngle(no, l->InnerAngle, l->OuterAngle);
        qnSetLightFallOff(no, l->FallOffStart, l->FallOffEnd);
        break;
    }
    case QNF_LIGHTTYPE_ROTATION_SPOT: {
        const auto* l = static_cast<const QNS_LIGHT_ROTATION_SPOT*>(light);
        colour(l->Color, l->Intensity);
        position(l->Position);
        // Turns the record's angles into Direction, which the upload sends as the spot direction.
        qnSetLightRotation(no, l->RotType, l->Rotation.x, l->Rotation.y, l->Rotation.z);
        qnSetLightAngle(no, l->InnerAngle, l->OuterAngle);
        qnSetLightFallOff(no, l->FallOffStart, l->FallOffEnd);
        break;
    }
    case QNF_LIGHTTYPE_TARGET_DIRECTIONAL: {
        const auto* l = static_cast<const QNS_LIGHT_TARGET_DIRECTIONAL*>(light);
        colour(l->Color, l->Intensity);
        position(l->Position);
        s->Target = l->Target;
        qnSetLightRange(no, l->InnerRange, l->OuterRange);
        break;
    }
    case QNF_LIGHTTYPE_ROTATION_DIRECTIONAL: {
        const auto* l = static_cast<const QNS_LIGHT_ROTATION_DIRECTIONAL*>(light);
        colour(l->Color, l->Intensity);
        position(l->Position);
        // The resulting Direction is all the upload needs here; it ignores the position for this
        // type.
        qnSetLightRotation(no, l->RotType, l->Rotation.x, l->Rotation.y, l->Rotation.z);
        qnSetLightRange(no, l->InnerRange, l->OuterRange);
        break;
    }
    case QNF_LIGHTTYPE_STANDARD_GL: {
        const auto* l = static_cast<const QNS_LIGHT_STANDARD_GL*>(light);
        // The GL record has no intensity, so 1 sends its colours unscaled whatever the slot held
        // before.
        s->Intensity = 1.0f;
        s->Ambient = l->Ambient;
        s->Diffuse = l->Diffuse;
        s->Specular = l->Specular;
        // Copied with its own w, unlike the other types: a w of 0 makes this a directional light
        // for GL.
        s->Position = l->Position;
        s->Direction = l->SpotDirection;
        s->SpotExponent = l->SpotExponent;
        s->SpotCutoff = l->SpotCutoff;
        s->ConstantAttenuation = l->ConstantAttenuation;
        s->LinearAttenuation = l->LinearAttenuation;
        s->QuadraticAttenuation = l->QuadraticAttenuation;
        // Returns instead of breaking, since the line after the switch would wipe the ambient
        // colour just copied.
        return;
    }
    default: return;
    }
    // These records carry no ambient colour, so one left by an earlier light in the slot must not
    // stay.
    s->Ambient.r = s->Ambient.g = s->Ambient.b = 0.0f;
}

// ---- [upload] --------------------------------------------------------------------
namespace {
// The order is also the order of the GL light numbers, and the values index the counters in
// qnPutLightSettings.
enum Group { kParallel, kPoint, kSpot, kOther };

Group GroupOf(QNF_LIGHTTYPE t)
{
    switch (t) {
    case QNF_LIGHTTYPE_PARALLEL:
    case QNF_LIGHTTYPE_TARGET_DIRECTIONAL:
    case QNF_LIGHTTYPE_ROTATION_DIRECTIONAL: return kParallel;
    case QNF_LIGHTTYPE_POINT: return kPoint;
    case QNF_LIGHTTYPE_TARGET_SPOT:
    case QNF_LIGHTTYPE_ROTATION_SPOT: return kSpot;
    // The standard GL type lands here: it is uploaded, but gets no place in the fall-off tables
    // and no share of the four-light limit.
    default: return kOther;
    }
}

QNS_RGBA Scaled(QNS_RGBA c, Float k)
{
    // The alpha is not scaled. The colour is a copy, so the slot keeps its unscaled value for the
    // next upload.
    if (k != 1.0f) c.r *= k, c.g *= k, c.b *= k;
    return c;
}

QNS_VECTOR Normalized(QNS_VECTOR v)
{
    QNS_VECTOR n;
    qnNormalizeVector(&n, &v);
    return n;
}

Float FallOffScale(Float start, Float end)
{
    const Float d = end - start;
    // A start of 10 and an end of 30 give 1 / 20 = 0.05. An end at or before the start gives the
    // large constant instead of an infinity or a negative scale.
    return d > 1e-12f ? 1.0f / d : 1e12f;
}

// 1 / (cos outer - cos inner): negative for a spot whose outer cone is the
// wider. Equal angles (or an outer cone narrower than the inner) send the
// sentinel instead of an infinity.
Float AngleScale(Angle32 inner, Angle32 outer)
{
    // An inner angle of 0x2000 (45 degrees) and an outer of 0x4000 (90 degrees) give 0 - 0.707, so
    // the scale is about -1.414.
    const double d = double(qnCos(outer)) - double(qnCos(inner));
    return d < -1e-12 ? Float(1.0 / d) : -1e12f;
}

// GL takes a cutoff of 0 to 90 degrees or exactly 180, and an exponent of 0
// to 128; anything else would be refused with an error, and a value that is
// not a number would be kept. Such a value sends no cone and no exponent.
Float GLCutoff(Float c) { return c == 180.0f ? c : PxClampFinite(c, 0.0f, 90.0f, 180.0f); }
Float GLExponent(Float e) { return PxClampFinite(e, 0.0f, 128.0f, 0.0f); }
// GL refuses a negative attenuation (the GL light would keep what it had) and
// keeps one that is not a number; those send 0, respectively `plain`.
Float GLAttenuation(Float a, Float plain)
{
    // The upper bound is infinite, so a finite factor is only ever limited from below.
    return PxClampFinite(a, 0.0f, std::numeric_limits<Float>::infinity(), plain);
}
}  // namespace

void qnPutLightSettings()
{
    glMatrixMode(GL_MODELVIEW);
    // Must come before the lights are sent: GL transforms a position or spot direction by the
    // modelview matrix current at the call. The matrix stays loaded on return, so drawing code has
    // to load its own.
    glLoadMatrixf(qngLightMtx.m);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &qngLight.AmbientColor.r);

    Sint32 count[4] = {0, 0, 0, 0};
    // First pass: counts the groups, since a group's first GL light number depends on the size of
    // those before it.
    for (QNS_GL_LIGHT_DATA& l : qngLight.LightData) {
        if (!l.bEnable) continue;
        const Group g = GroupOf(l.fType);
        if (g == kOther) continue;
        // The tables hold four entries a group, so the fifth enabled light of a group, in slot
        // order, is dropped. The slot itself is switched off and stays off in later uploads until
        // qnSetLightSwitch turns it on again.
        if (count[g] == 4) l.bEnable = QNE_FALSE;
        else ++count[g];
    }
    qngNumParallelLight = count[kParallel];
    qngNumPointLight = count[kPoint];
    qngNumSpotLight = count[kSpot];

    // First GL light number of each group. Two parallel, one point and one spot light give 0, 2, 3
    // and 4, so the counts alone tell where a group begins.
    Sint32 next[4] = {0, count[kParallel], count[kParallel] + count[kPoint],
                      count[kParallel] + count[kPoint] + count[kSpot]};
    Sint32 enabled = 0;
    // Second pass, in slot order, so lights of one group keep their relative order.
    for (const QNS_GL_LIGHT_DATA& l : qngLight.LightData) {
        if (!l.bEnable) continue;
        ++enabled;
        const Group g = GroupOf(l.fType);
        // Place within the group: its GL number less the group's first, so the spot at 3 above
        // gets 3 - (2 + 1) = 0. It is taken before the next line advances the counter.
        const Sint32 index = next[g] - (g == kParallel ? 0 : g == kPoint ? count[kParallel]
                                                         : g == kSpot ? count[kParallel] + count[kPoint] : 0);
        const GLenum light = GL_LIGHT0 + GLenum(next[g]++);
        glEnable(light);
        const QNS_RGBA a = Scaled(l.Ambient, l.Intensity), d = Scaled(l.Diffuse, l.Intensity),
                       s = Scaled(l.Specular, l.Intensity);
        glLightfv(light, GL_AMBIENT, &a.r);
        glLightfv(light, GL_DIFFUSE, &d.r);
        glLightfv(light, GL_SPECULAR, &s.r);

        QNS_VECTOR4D pos = l.Position;
        if (l.fType == QNF_LIGHTTYPE_PARALLEL || l.fType == QNF_LIGHTTYPE_ROTATION_DIRECTIONAL) {
            // A w of 0 tells GL this is a direction, and GL wants it pointing towards the light,
            // hence the negation: a light shining along (0, 0, -1) is sent as (0, 0, 1, 0).
            pos = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
        } else if (l.fType == QNF_LIGHTTYPE_TARGET_DIRECTIONAL) {
            // Position minus target already points towards the light, so it is not negated: from
            // (0, 10, 0) to the origin gives (0, 1, 0).
            const QNS_VECTOR v = Normalized({l.Position.x - l.Target.x, l.Position.y - l.Target.y,
                                             l.Position.z - l.Target.z});
            pos = {v.x, v.y, v.z, 0.0f};
        }
        glLightfv(light, GL_POSITION, &pos.x);
        QNS_VECTOR dir = l.Direction;
        // The reverse difference of the one above, because a spot direction points away from the
        // light.
        if (l.fType == QNF_LIGHTTYPE_TARGET_SPOT)
            dir = Normalized({l.Target.x - l.Position.x, l.Target.y - l.Position.y, l.Target.z - l.Position.z});
        glLightfv(light, GL_SPOT_DIRECTION, &dir.x);
        // The others are sent neutral values, because the same GL light may have been a spot in
        // the previous upload and GL keeps its state. A cutoff of 180 means no cone.
        const bool spotLike = g == kSpot || l.fType == QNF_LIGHTTYPE_STANDARD_GL;
        glLightf(light, GL_SPOT_EXPONENT, spotLike ? GLExponent(l.SpotExponent) : 0.0f);
        glLightf(light, GL_SPOT_CUTOFF, spotLike ? GLCutoff(l.SpotCutoff) : 180.0f);
        // Parallel lights do not weaken with distance, so they get the neutral factors 1, 0, 0.
        const bool attenuated = g == kPoint || spotLike;
        glLightf(light, GL_CONSTANT_ATTENUATION, attenuated ? GLAttenuation(l.ConstantAttenuation, 1.0f) : 1.0f);
        glLightf(light, GL_LINEAR_ATTENUATION, attenuated ? GLAttenuation(l.LinearAttenuation, 0.0f) : 0.0f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, attenuated ? GLAttenuation(l.QuadraticAttenuation, 0.0f) : 0.0f);

        // Parallel and standard GL lights have no table entries; for the latter index is not a
        // table place.
        if (g == kPoint) {
            qngPointLightFallOffEnd[index] = l.FallOffEnd;
            qngPointLightFallOffScale[index] = FallOffScale(l.FallOffStart, l.FallOffEnd);
        } else if (g == kSpot) {
            qngSpotLightFallOffEnd[index] = l.FallOffEnd;
            qngSpotLightFallOffScale[index] = FallOffScale(l.FallOffStart, l.FallOffEnd);
            qngSpotLightAngleScale[index] = AngleScale(l.InnerAngle, l.OuterAngle);
        }
    }
    // The lights in use are numbered 0 to enabled - 1 without gaps, so this switches off exactly
    // those left over from an earlier, larger upload.
    for (Sint32 i = enabled; i < QNE_LIGHT_MAX; ++i) glDisable(GL_LIGHT0 + GLenum(i));
}
