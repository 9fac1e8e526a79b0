// The geometry behind the shadow maps: light-camera placement and projection
// fitting per shadow-map kind, the light-space perspective warp, the
// orthographic fit of the shadow area, the texture matrix of the game pass,
// three matrix builders and box, plane and point-set utilities.
// Sections: [builders] [fitting] [warp] [orthographic fit] [utilities] [debug]
#include "ShadowMgr.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#include "EnvMgr.h"
#include "Math/qnMath.h"
#include "PxError.h"
#include "PxMatrix.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Slot number handed to CamMgr_GetCameraPtr for the game camera; the light cameras use slots ID +
// 2.
constexpr int kGameCamera = 5;

// Sub and Cross set w to 1 even though their results are directions. Dot leaves w out, so lengths
// and angles are not affected by it.
PxVector Sub(const PxVector& a, const PxVector& b) { return PxVector(a.x - b.x, a.y - b.y, a.z - b.z, 1); }
PxVector Cross(const PxVector& a, const PxVector& b)
{
    return PxVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1);
}
float Dot(const PxVector& a, const PxVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back as zero instead of dividing by zero, so a caller that needs a real axis
// has to rule out parallel or coincident input first.
PxVector Unit(const PxVector& v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? PxVector(v.x / l, v.y / l, v.z / l, 1) : PxVector(0, 0, 0, 1);
}

// A full 4x4 point transform (no divide).
void Transform4(float out[4], const PxMatrix& m, float x, float y, float z, float w)
{
    // Elements 0-3 are the image of the x axis and 12-14 the translation. The matrix literals in
    // this file are written in that order, four numbers per axis.
    for (int r = 0; r < 4; ++r) out[r] = m.m[r] * x + m.m[4 + r] * y + m.m[8 + r] * z + m.m[12 + r] * w;
}
// Drops the fourth component without dividing, so it suits only matrices that keep w at 1, such as
// the rigid camera and warp frames below.
PxVector TransformPoint(const PxMatrix& m, const PxVector& p)
{
    float o[4];
    Transform4(o, m, p.x, p.y, p.z, 1.0f);
    return PxVector(o[0], o[1], o[2], 1);
}

// "a then b": the product that applies a first.
PxMatrix Then(const PxMatrix& a, const PxMatrix& b)
{
    PxMatrix out;
    // The multiply takes the later transform first, so the arguments are swapped here. Chains such
    // as Then(Then(V, proj), M) can then be read from left to right.
    PxMatrixMul4x4(&out, &b, &a);
    return out;
}

// A failed invariant of the warp: stops in the debug configuration with the
// warp's own text.
bool WarpCheck(bool ok, const char* expr, int line)
{
#if PX_DEBUG
    if (!ok) _pxErrorAssertStop(expr, "graphics/shadowmgr", line);
#else
    (void)expr, (void)line;
#endif
    // The result is returned in both configurations, so a caller can still bail out where nothing
    // stops the program.
    return ok;
}
// A macro so that __LINE__ is the line of the check itself and not one inside WarpCheck.
#define WARP_CHECK(expr, text) WarpCheck((expr), text, __LINE__)

}  // namespace

// ---- [builders] ---------------------------------------------------------------------
PxMatrix* MatrixLookAt(PxMatrix* out, const PxVector* eye, const PxVector* at, const PxVector* up)
{
    // The rows of the rotation are right, up and forward, with +z running from eye to target. The
    // eye must differ from the target and up must not be parallel to the view, or Unit returns a
    // zero axis and the matrix cannot be inverted.
    const PxVector z = Unit(Sub(*at, *eye));
    const PxVector x = Unit(Cross(*up, z));
    const PxVector y = Unit(Cross(z, x));
    *out = PxMatrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, *eye), -Dot(y, *eye), -Dot(z, *eye), 1);
    return out;
}

// fovY is in radians and w receives the view depth. With zn 30 and zf 130, q is 1.3 and the offset
// -39: depth 30 gives 39 - 39 = 0, and depth 130 gives 169 - 39 = 130, which is 1 after the divide
// by 130.
PxMatrix* MatrixPerspectiveFov(PxMatrix* out, float fovY, float aspect, float zn, float zf)
{
    const float ys = 1.0f / std::tan(fovY / 2.0f);
    const float xs = ys / aspect;
    const float q = zf / (zf - zn);
    *out = PxMatrix(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
    return out;
}

// w and h are full extents, so x = w / 2 lands on 1. Depth is linear: with zn 9 and zf 11, a depth
// of 10 gives 5 - 4.5 = 0.5. Neither extent may be zero, and zn must differ from zf.
void MatrixOrthoProjection(PxMatrix* out, float w, float h, float zn, float zf)
{
    const float q = 1.0f / (zf - zn);
    *out = PxMatrix(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, q, 0, 0, 0, -zn * q, 1);
}

void CalcShadowMapMatrix(float* out, const PxMatrix* view, const PxMatrix* lview, const PxMatrix* lproj)
{
    // The game pass supplies positions in eye space, so the chain first undoes the game camera's
    // view, then applies the light's view and projection, and last the shift into texture range.
    PxMatrix inv;
    qnInvertMatrix(reinterpret_cast<QNS_MATRIX*>(&inv), reinterpret_cast<const QNS_MATRIX*>(view));
    PxMatrix m;
    qnMultiplyMatrix(reinterpret_cast<QNS_MATRIX*>(&m), reinterpret_cast<const QNS_MATRIX*>(lview),
                     reinterpret_cast<const QNS_MATRIX*>(&inv));
    m = Then(m, *lproj);
    // x' = 0.5x + 0.5w, y' = 0.5y + 0.5w, z' = z + w.
    const PxMatrix bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 1, 1);
    // The bias must come last, as it works on clip coordinates: x = -w becomes 0 and x = w becomes
    // w, which is 1 once the reader divides.
    m = Then(m, bias);
    std::memcpy(out, &m, sizeof m);
}

// ---- [fitting] ---------------------------------------------------------------------------
PxBool CShadowMgr::CalcShadowParam(PxSint32 ID, const ShadowParam* Param)
{
    // Each refusal up to the camera check comes before anything is written, so a failed call
    // leaves the map and its light camera as they were.
    if (!CheckID(ID) || !Param) return 0;
    DvCamera* light = CamMgr_GetCameraPtr(ID + 2);
    DvCamera* game = CamMgr_GetCameraPtr(kGameCamera);
    if (!light || !game) return 0;
    ShadowWork& w = Work[ID];
    if (m_shadow_alg_kind == SHADOW_TRV) {
        // For this kind Dir is an offset from the light's position, so the target is one Dir ahead
        // of Pos. The up vector is perpendicular to Dir by construction, being a cross product
        // with it.
        const PxVector tgt(Param->Pos.x + Param->Dir.x, Param->Pos.y + Param->Dir.y, Param->Pos.z + Param->Dir.z, 1);
        const PxVector up = Unit(Cross(Param->Pos, Param->Dir));
        light->SetQNAspect(1.0f);
        light->SetLookAt(&Param->Pos, &tgt, 0);
        light->SetUpVector(&up);
        light->SetQNFovy(Param->FoV);
        light->SetQNZNear(Param->zNear);
        light->SetQNZFar(Param->zFar);
    } else {
        // For the fitted kinds Dir itself is the point looked at, not an offset from Pos.
        const PxVector tgt(Param->Dir.x, Param->Dir.y, Param->Dir.z, 1);
        PxVector up = Cross(*game->GetPosition(), Param->Dir);
        // When the camera position and Dir are parallel, or one of them is zero, the cross product
        // vanishes and world up stands in. Only x, y and z are tested because Cross sets w to 1.
        up = (up.x == 0.0f && up.y == 0.0f && up.z == 0.0f) ? PxVector(0, 1, 0, 1) : Unit(up);
        if (m_shadow_alg_kind == SHADOW_PSM) {
            light->SetPosition(&Param->Pos);
            light->SetTarget(&tgt);
            light->SetUpVector(&up);
        }
    }
    // Plain perspective needs no fitting: the view comes from the light camera and the projection
    // from the parameters. This return skips the code below, so the stored Type, Dir, zNear and
    // zFar keep their values.
    if (w.Type == SHADOWMGR_SHADOW_SPOT || m_shadow_alg_kind == SHADOW_TRV) {
        light->GetMatrix(&w.LightView);
        qnMakePerspectiveMatrix(reinterpret_cast<QNS_MATRIX44*>(&w.LightProj), Param->FoV, 1.0f, Param->zNear,
                                Param->zFar);
        return 1;
    }
    w.Type = Param->Type;
    // The same number selects the pass's environment here and its screen in the orthographic fit.
    const int p = ENV_ID_SHADOW0 + ID;
    DvEnv* env = EnvMgr_GetEnvPtr(p);
    const PxVector origin(0, 0, 0, 1);
    if (m_shadow_alg_kind == SHADOW_LISPSM) {
        PxVector c = *game->GetPosition(), t = *game->GetTarget();
        // A half turn about the y axis for both eye and target. CalcLispsmShadowMapMatrix gives
        // Dir the matching turn: its Y axis comes out as (-x, y, -z) of Dir, so camera and light
        // agree in the turned space.
        c.x = -c.x, c.z = -c.z, t.x = -t.x, t.z = -t.z;
        // Angles are stored with 65536 units to a full turn; 16384 becomes pi / 2 radians.
        const float fovY = float(game->GetQNFovy()) * 3.1415927f / 32768.0f;
        PxMatrix V, proj, U;
        // A warp that finds no frustum keeps the map's previous matrices.
        if (CalcLispsmShadowMapMatrix(&V, &proj, &U, &c, &t, fovY, -3.0f, 1000.0f, game->GetQNAspect(), -100.0f,
                                      500.0f, &Param->Dir)) {
            // Stretches y to 1.5y - 0.5, so the band from -1/3 to 1 fills -1 to 1 and the rest
            // falls outside the map. Since y carries the warp's depth, this drops the nearest
            // third of the warped range. Depth is negated from 0..1 to 0..-1, which the z + w of
            // CalcShadowMapMatrix turns into 1..0.
            const PxMatrix M(1, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, -1, 0, 0, -0.5f, 0, 1);
            w.LightProj = Then(Then(V, proj), M);
            if (env) {
                env->SetProjectionMatrix(&w.LightProj);
                env->SetControl(0, 0x10000);
            }
            // LightProj already holds the whole transform, so the light camera is put at the
            // origin with a fixed direction. Its view then adds no light placement when
            // CalcShadowMapMatrix multiplies the two.
            const PxVector ahead(0, 0, 1, 1);
            light->SetLookAt(&origin, &ahead, 0);
            light->GetMatrix(&w.LightView);
        }
    } else {
        PxMatrix proj;
        // Needs the light camera placed above, because the fit measures the area through that
        // camera's view. It also fills ViewFrustum, which DrawViewFrustum draws, and ClipArea. On
        // failure LightView and LightProj keep their previous values.
        if (OptimizeParaLightShadowDrawArea(&proj, light, CamMgr_GetScreenPtr(p), game, &Param->Dir, &ShadowArea, 0,
                                            nullptr, &ViewFrustum, &ClipArea.ClipAreaMax, &ClipArea.ClipAreaMin)) {
            PxMatrix lv;
            // The light's view has to be read before SetLookAt below resets the camera, or the
            // fitted projection would be joined to the wrong view.
            light->GetMatrix(&lv);
            w.LightProj = Then(lv, proj);
            const PxVector behind(0, 0, -1, 1);
            light->SetLookAt(&origin, &behind, 0);
            if (env) {
                env->SetProjectionMatrix(&w.LightProj);
                env->SetControl(0, 0x10000);
            }
            light->GetMatrix(&w.LightView);
        }
    }
    // Reached even when a fit failed, so these fields follow the latest parameters while the
    // matrices may still be from an earlier call.
    w.zFar = Param->zFar, w.zNear = Param->zNear;
    w.Dir = Param->Dir;
    return 1;
}

// ---- [warp] --------------------------------------------------------------------------------
PxBool CalcLispsmShadowMapMatrix(PxMatrix* shadowView, PxMatrix* shadowProj, PxMatrix* shadowUV,
                                 const PxVector* camPos, const PxVector* camTgt, float fovY, float camNear,
                                 float camFar, float aspect, float clipMinY, float clipMaxY, const PxVector* lightDir)
{
    // Builds the warp frame: Y runs along the light axis, X is perpendicular to both light and
    // view, and Z is the view direction with its part along the light removed. Perspective along Z
    // therefore leaves the light axis perpendicular to the warp's line of sight. This needs a view
    // direction that is not parallel to the light.
    const PxVector L = Unit(PxVector(lightDir->x, -lightDir->y, lightDir->z, 1));
    const PxVector D = Unit(Sub(*camTgt, *camPos));
    const PxVector Y(-L.x, -L.y, -L.z, 1);
    const PxVector X = Unit(Cross(Y, D));
    const PxVector Z = Unit(Cross(X, Y));
    const PxMatrix warpToWorld(X.x, X.y, X.z, 0, Y.x, Y.y, Y.z, 0, Z.x, Z.y, Z.z, 0, camPos->x, camPos->y, camPos->z, 1);
    PxMatrix worldToWarp;
    PxMatrixInvert(worldToWarp, warpToWorld);

    PxMatrix camView, camInv;
    const PxVector up(0, 1, 0, 1);
    MatrixLookAt(&camView, camPos, camTgt, &up);
    PxMatrixInvert(camInv, camView);

    const float th = std::tan(fovY / 2.0f);
    const float ny = th * camNear, nx = ny * aspect, fy = th * camFar, fx = fy * aspect;
    // Corner index bits: bit 0 flips x, bit 1 flips y and bit 2 selects the camFar end.
    // CalcShadowParam passes camNear as -3, which puts the first four corners behind the eye with
    // x and y mirrored.
    const PxVector local[8] = {{-nx, ny, camNear, 1},  {nx, ny, camNear, 1},  {-nx, -ny, camNear, 1},
                               {nx, -ny, camNear, 1},  {-fx, fy, camFar, 1},  {fx, fy, camFar, 1},
                               {-fx, -fy, camFar, 1},  {fx, -fy, camFar, 1}};
    PxVector P[8];
    for (int i = 0; i < 8; ++i) P[i] = TransformPoint(camInv, local[i]);

    // The twelve frustum edges. Each pair differs in exactly one index bit, so a change to the
    // corner order above needs a matching change here.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {0, 4}, {1, 5},
                                          {3, 7}, {2, 6}, {4, 5}, {5, 7}, {7, 6}, {6, 4}};
    // Twelve edges with two ends each, the most the loop below can store.
    constexpr int DISPPOS_MAX = 24;
    PxVector pts[DISPPOS_MAX];
    int DispPosCnt = 0;
    // Slides an end along its edge onto the height limit it exceeds. With ends at y -300 and 100
    // and a minimum of -100, k is 200 / 400 = 0.5 and the end moves to y -100. The divisor is not
    // zero, because the loop has already skipped edges with both ends beyond the same limit.
    auto clipEnd = [&](PxVector* pVec1, const PxVector& other) {
        if (pVec1->y < clipMinY) {
            const float k = (clipMinY - pVec1->y) / (other.y - pVec1->y);
            pVec1->x += (other.x - pVec1->x) * k, pVec1->y += (other.y - pVec1->y) * k;
            pVec1->z += (other.z - pVec1->z) * k;
            WARP_CHECK(std::fabs(pVec1->y - clipMinY) < 0.1f, "SM_ABS(pVec1->y - ClipMinY) < 0.1f");
        }
        if (pVec1->y > clipMaxY) {
            const float k = (clipMaxY - pVec1->y) / (other.y - pVec1->y);
            pVec1->x += (other.x - pVec1->x) * k, pVec1->y += (other.y - pVec1->y) * k;
            pVec1->z += (other.z - pVec1->z) * k;
            WARP_CHECK(std::fabs(pVec1->y - clipMaxY) < 0.1f, "SM_ABS(pVec1->y - ClipMaxY) < 0.1f");
        }
    };
    for (const auto& e : kEdges) {
        PxVector a = P[e[0]], b = P[e[1]];
        // Must run before the clipping: an edge wholly above or below the slab has no point on the
        // limit to slide to.
        if ((a.y < clipMinY && b.y < clipMinY) || (a.y > clipMaxY && b.y > clipMaxY)) continue;
        clipEnd(&a, b);
        clipEnd(&b, a);
        for (const PxVector* end : {&a, &b}) {
            if (!WARP_CHECK(DispPosCnt < DISPPOS_MAX, "DispPosCnt < DISPPOS_MAX")) return 0;
            // Ends are clipped by world height but stored in the warp frame, where the fitting
            // works. Corners shared by several edges are stored repeatedly, which does not change
            // the extremes or the fit.
            pts[DispPosCnt++] = TransformPoint(worldToWarp, *end);
        }
    }
    // No edge touches the height slab, so there is nothing to fit.
    if (DispPosCnt == 0) return 0;
    const PxVector* pNear = &pts[0];
    const PxVector* pFar = &pts[0];
    for (int i = 1; i < DispPosCnt; ++i) {
        if (pts[i].z < pNear->z) pNear = &pts[i];
        if (pts[i].z > pFar->z) pFar = &pts[i];
    }
    WARP_CHECK(pFar->z >= pNear->z, "pFar->z >= pNear->z");
    const float nearZ = pNear->z;
    // The warp's eye is placed 30 units in front of the nearest point. With z running from 50 to
    // 150, the eye is at 20, the near plane at 30 and warpFar is 130.
    const float warpFar = pFar->z - nearZ + 30.0f;
    float d[DISPPOS_MAX];
    // Each distance is measured from the warp's eye and is at least 30, so the divisions in fit
    // have a positive divisor.
    for (int i = 0; i < DispPosCnt; ++i) d[i] = pts[i].z - nearZ + 30.0f;

    // The axis position from which every point is seen within the smallest angle.
    auto fit = [&](int axis, float* centre, float* fov) {
        auto coord = [&](int i) { return axis == 0 ? pts[i].x : pts[i].y; };
        for (int i = 0; i < DispPosCnt; ++i)
            for (int j = i + 1; j < DispPosCnt; ++j) {
                // Splits the gap in proportion to the distances. For coordinates 0 and 40 at
                // distances 30 and 50, X0 is 40 * 30 / 80 = 15; the offsets 15 / 30 and 25 / 50
                // are both 0.5, about 53 degrees in full.
                const float X0 = coord(i) + (coord(j) - coord(i)) * d[i] / (d[i] + d[j]);
                const float f = 2.0f * std::atan(std::fabs(coord(i) - X0) / d[i]);
                bool ok = true;
                // The small tolerance keeps rounding from rejecting the very pair that defines the
                // angle.
                for (int k = 0; k < DispPosCnt && ok; ++k)
                    ok = 2.0f * std::atan(std::fabs(coord(k) - X0) / d[k]) <= f + 0.0001f;
                if (ok) {
                    *centre = X0, *fov = f;
                    return true;
                }
            }
        return false;
    };
    // The two axes are fitted separately, as the perspective can have a different opening in x and
    // y.
    float cx, fovX, cy, fovYw;
    if (!fit(0, &cx, &fovX)) return 0;
    if (!fit(1, &cy, &fovYw)) return 0;

    // Eye and target differ only along Z, so the warp looks straight along that axis, and its near
    // plane passes through the nearest point.
    const PxVector warpPos = TransformPoint(warpToWorld, PxVector(cx, cy, nearZ - 30.0f, 1));
    const PxVector warpTgt = TransformPoint(warpToWorld, PxVector(cx, cy, nearZ, 1));
    const PxVector negL(-L.x, -L.y, -L.z, 1);
    PxMatrix warpView, warpProj;
    MatrixLookAt(&warpView, &warpPos, &warpTgt, &negL);
    // The aspect is the ratio of the half-angle tangents. The builder divides by it, which makes
    // the x scale exactly 1 / tan(fovX / 2).
    MatrixPerspectiveFov(&warpProj, fovYw, std::tan(fovX / 2.0f) / std::tan(fovYw / 2.0f), 30.0f, warpFar);
    const PxMatrix warp = Then(warpView, warpProj);

    PxMatrix top;
    // Looks down the y axis onto the warped volume, with up along +z. Warped depth z becomes map
    // height z - 0.5, and warped y becomes view depth 10 - y.
    const PxVector eye(0, 10, 0.5f, 1), at(0, 0, 0.5f, 1), topUp(0, 0, 1, 1);
    MatrixLookAt(&top, &eye, &at, &topUp);
    *shadowView = Then(warp, top);
    // These limits match the warped volume exactly: x spans 2, warped depth spans 1, and y from 1
    // to -1 lies at view depths 9 to 11.
    MatrixOrthoProjection(shadowProj, 2, 1, 9, 11);
    *shadowUV = PxMatrix(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    return 1;
}

// ---- [orthographic fit] ----------------------------------------------------------------------
PxBool OptimizeParaLightShadowDrawArea(PxMatrix* lightProj, DvCamera* lightCam, DvScreen*, DvCamera*,
                                       const PxVector*, const BoundingBoxType* area, PxBool, const BoundingBoxType*,
                                       CubeVectorType* corners, PxVectorXYZ* boxMax, PxVectorXYZ* boxMin)
{
    // Wraps the light camera's view of the area in the tightest orthographic box. The light camera
    // must already be placed. Returning 0 means lightProj was not written, though corners may have
    // been.
    if (!lightProj || !lightCam || !area || !corners) return 0;
    ConvBoundingBoxCubeVector(corners, area);
    ObjectType obj = {nullptr, 0};
    ConvCubeVectorObject(&obj, corners);
    PointArrayType list = {nullptr, 0};
    ConvObjectPointArray(&list, &obj);
    // The point list is used after this release, so it must not share storage with the object.
    ReleaseObject(&obj);
    if (list.num == 0) {
        ReleasePointArray(&list);
        return 0;
    }
    // Has to come before TranlatePointArray, which changes the list from world space to light
    // space. The caller's box is in world space.
    if (boxMax && boxMin) GetMinMaxPxVectorArray(boxMin, boxMax, list.points, list.num);
    PxMatrix view;
    lightCam->GetMatrix(&view);
    TranlatePointArray(&list, &view);
    PxVectorXYZ mn, mx;
    GetMinMaxPxVectorArray(&mn, &mx, list.points, list.num);
    ReleasePointArray(&list);
    if (mn.x == mx.x && mn.y == mx.y) return 0;
    // The camera looks along -z, so near and far are negated and swapped. Light-space z from -120
    // to -20 gives near 20 and far 120.
    qnMakeOrthoMatrix(reinterpret_cast<QNS_MATRIX44*>(lightProj), mn.x, mx.x, mn.y, mx.y, -mx.z, -mn.z);
    if (-mn.z < 1.0f) lightCam->SetQNZFar(1.0f);
    lightCam->SetQNAspect(1.0f);
    return 1;
}

// ---- [utilities] -------------------------------------------------------------------------------
void ConvBoundingBoxCubeVector(CubeVectorType* cube, const BoundingBoxType* box)
{
    // Corners 0-3 go round the min.z face and 4-7 round the max.z face in the same order.
    // DrawViewFrustum's line table and face centres rely on this order.
    const PxVectorXYZ& a = box->min;
    const PxVectorXYZ& b = box->max;
    cube->vector[0] = PxVector(a.x, a.y, a.z, 1);
    cube->vector[1] = PxVector(b.x, a.y, a.z, 1);
    cube->vector[2] = PxVector(b.x, b.y, a.z, 1);
    cube->vector[3] = PxVector(a.x, b.y, a.z, 1);
    cube->vector[4] = PxVector(a.x, a.y, b.z, 1);
    cube->vector[5] = PxVector(b.x, a.y, b.z, 1);
    cube->vector[6] = PxVector(b.x, b.y, b.z, 1);
    cube->vector[7] = PxVector(a.x, b.y, b.z, 1);
}

void ConvBoundingBoxPlanes(PlaneArrayType* planes, const BoundingBoxType* box)
{
    // Each normal points out of the box, and the fourth value is the normal's dot product with a
    // point on that face. A min.y of -5 gives normal (0, -1, 0) and value 5.
    if (!planes) return;
    ResizePlaneArray(planes, 6);
    SetPlane(&planes->planes[0], 0, -1, 0, -box->min.y);
    SetPlane(&planes->planes[1], 0, 1, 0, box->max.y);
    SetPlane(&planes->planes[2], -1, 0, 0, -box->min.x);
    SetPlane(&planes->planes[3], 1, 0, 0, box->max.x);
    SetPlane(&planes->planes[4], 0, 0, -1, -box->min.z);
    SetPlane(&planes->planes[5], 0, 0, 1, box->max.z);
}

void PxVectorMinMax(PxVectorXYZ* min, PxVectorXYZ* max, const PxVector* v)
{
    const float p[3] = {v->x, v->y, v->z};
    float* lo[3] = {&min->x, &min->y, &min->z};
    float* hi[3] = {&max->x, &max->y, &max->z};
    // The else is valid only while min does not exceed max. Starting from inverted extremes, the
    // first point would set min and leave max untouched, so seed both from a real point as
    // GetMinMaxPxVectorArray does.
    for (int i = 0; i < 3; ++i) {
        if (*lo[i] > p[i]) *lo[i] = p[i];
        else if (p[i] > *hi[i]) *hi[i] = p[i];
    }
}

void GetMinMaxPxVectorArray(PxVectorXYZ* min, PxVectorXYZ* max, const PxVector* points, int n)
{
    // An empty set leaves min and max as the caller had them.
    if (n <= 0) return;
    *min = *max = {points[0].x, points[0].y, points[0].z};
    for (int i = 1; i < n; ++i) PxVectorMinMax(min, max, &points[i]);
}

void ClipObjectBoundingBox(ObjectType* obj, const BoundingBoxType* box)
{
    if (!obj) return;
    PlaneArrayType planes = {nullptr, 0};
    ConvBoundingBoxPlanes(&planes, box);
    // Cuts by one face at a time, each cut working on the previous result. The old object is
    // released only after the new one has been built from it, and the caller owns the one left at
    // the end.
    for (int i = 0; i < planes.num; ++i) {
        ObjectType out = {nullptr, 0};
        ClipObjectByPlane(&out, *obj, planes.planes[i]);
        ReleaseObject(obj);
        *obj = out;
    }
    ReleasePlaneArray(&planes);
}

// Narrows the range t0..t1 to the values of t with p0 * t <= p1, and returns 0 once it is empty. A
// negative p0 raises t0 and a positive one lowers t1. With p0 zero the line is parallel to the
// face, and the sign of p1 tells which side it is on.
PxBool IsBoundboxClip1(float p0, float p1, float* t0, float* t1)
{
    if (!t0 || !t1) return 0;
    if (p0 < 0.0f) {
        const double m = double(p1) / double(p0);
        if (m > double(*t1)) return 0;
        if (m > double(*t0)) *t0 = float(m);
        return 1;
    }
    if (p0 > 0.0f) {
        const double m = double(p1) / double(p0);
        if (m < double(*t0)) return 0;
        if (m < double(*t1)) *t1 = float(m);
        return 1;
    }
    return p1 >= 0.0f ? 1 : 0;
}

PxBool IsIntersectLineBoundingBox(PxVector* v, const PxVector* p, const PxVector* dir, const BoundingBoxType* box)
{
    // Starting t0 at 0 limits the test to points ahead of p, in multiples of dir. For p.x = -4,
    // dir.x = 2 and a box from 0 to 10, the x tests give t0 = 2 and t1 = 7. The result is the
    // entry point, or p itself when p is inside; on a miss v is not written.
    float t0 = 0.0f, t1 = FLT_MAX;
    if (IsBoundboxClip1(-dir->z, p->z - box->min.z, &t0, &t1) && IsBoundboxClip1(dir->z, box->max.z - p->z, &t0, &t1) &&
        IsBoundboxClip1(-dir->y, p->y - box->min.y, &t0, &t1) && IsBoundboxClip1(dir->y, box->max.y - p->y, &t0, &t1) &&
        IsBoundboxClip1(-dir->x, p->x - box->min.x, &t0, &t1) && IsBoundboxClip1(dir->x, box->max.x - p->x, &t0, &t1)) {
        *v = PxVector(p->x + dir->x * t0, p->y + dir->y * t0, p->z + dir->z * t0, 1);
        return 1;
    }
    return 0;
}

void CalcViewFrustum(CubeVectorType* cube, const PxMatrix* inv)
{
    // The corners of the -1..1 clip cube, carried through inv. Given the inverse of a
    // view-projection matrix, they become the frustum's corners, in the order set by
    // ConvBoundingBoxCubeVector.
    const BoundingBoxType unit = {{-1, -1, -1}, {1, 1, 1}};
    ConvBoundingBoxCubeVector(cube, &unit);
    PxMatrix m = *inv;
    for (PxVector& v : cube->vector) CalcPoint4x4(&v, &m, &v);
}

void AddLightVolumeObject(PointArrayType* dst, const ObjectType* obj, const PxVector* light, const BoundingBoxType* area)
{
    if (!dst) return;
    ConvObjectPointArray(dst, obj);
    // The count is fixed first because the loop appends to the same list; otherwise it would also
    // visit the points it adds.
    const int n = dst->num;
    const PxVector back(-light->x, -light->y, -light->z, 1);
    for (int i = 0; i < n; ++i) {
        // Copied by value, so the point does not depend on the list's storage while another one is
        // appended.
        const PxVector from = dst->points[i];
        PxVector hit;
        if (IsIntersectLineBoundingBox(&hit, &from, &back, area)) AddPointPointArray(dst, &hit);
    }
}

CubeVectorType CreateLightVolumePoints(PointArrayType* dst, const PxMatrix* inv, const PxVector* light,
                                       const BoundingBoxType* area, const CubeVectorType* clip)
{
    CubeVectorType corners;
    // A given clip volume replaces the frustum, and inv is then not read. The returned corners are
    // the unclipped ones; only the points in dst are limited to the area.
    if (clip) corners = *clip;
    else CalcViewFrustum(&corners, inv);
    ObjectType obj = {nullptr, 0};
    ConvCubeVectorObject(&obj, &corners);
    ClipObjectBoundingBox(&obj, area);
    AddLightVolumeObject(dst, &obj, light, area);
    ReleaseObject(&obj);
    return corners;
}

void ShadowMgr_CalcPointsOfViewBolume(PxVector* points, float fnear, float ffar)
{
    DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
    DvCamera* cam = env ? env->GetCamera() : nullptr;
    if (!cam) return;
    const float a = cam->GetQNAspect();
    // Dividing by 65536 instead of 32768 gives half the angle in radians. A stored 16384 has
    // tangent 1, so at z = 100 with aspect 1.5 the half height is 100 and the half width 150.
    const float t = std::tan(float(cam->GetQNFovy()) * 3.1415927f / 65536.0f);
    PxMatrix inv;
    PxMatrixInvert(inv, *cam->GetMatrix());
    const float d[2] = {fnear, ffar};
    for (int k = 0; k < 2; ++k) {
        const float z = d[k];
        const PxVector local[4] = {{-t * z * a, -t * z, z, 1}, {t * z * a, -t * z, z, 1},
                                   {t * z * a, t * z, z, 1},   {-t * z * a, t * z, z, 1}};
        // points must hold eight entries: 0-3 at fnear and 4-7 at ffar. Without a camera none of
        // them is written.
        for (int i = 0; i < 4; ++i) PxMatrixCalcPoint(points[4 * k + i], inv, local[i]);
    }
}

void ShadowMgr_CalcPointVCamToWorld(PxVector* to, const PxVector* from)
{
    DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    DvCamera* cam = env ? env->GetCamera() : nullptr;
    // Without a game camera the output is left alone. ShadowMgr_VCamAABBToWorld passes the same
    // vector as input and output.
    if (!cam) return;
    PxMatrix inv;
    PxMatrixInvert(inv, *cam->GetMatrix());
    PxMatrixCalcPoint(*to, inv, *from);
}

// The world box around the view-space box's eight corners.
void ShadowMgr_VCamAABBToWorld(PxVector* wmax, PxVector* wmin, const PxVector* vmax, const PxVector* vmin)
{
    const BoundingBoxType box = {{vmin->x, vmin->y, vmin->z}, {vmax->x, vmax->y, vmax->z}};
    CubeVectorType c;
    ConvBoundingBoxCubeVector(&c, &box);
    // All eight corners are needed, since under a rotated camera a different corner may set each
    // world limit.
    for (PxVector& v : c.vector) ShadowMgr_CalcPointVCamToWorld(&v, &v);
    PxVectorXYZ mn, mx;
    GetMinMaxPxVectorArray(&mn, &mx, c.vector, 8);
    *wmin = PxVector(mn.x, mn.y, mn.z, 1);
    *wmax = PxVector(mx.x, mx.y, mx.z, 1);
}

// Reads exactly eight points, such as those from ShadowMgr_CalcPointsOfViewBolume. Front receives
// the largest z and back the smallest.
void ShadowMgr_CreateAABB(float& bottom, float& top, float& left, float& right, float& back, float& front,
                          const PxVector* points)
{
    left = right = points[0].x;
    bottom = top = points[0].y;
    back = front = points[0].z;
    for (int i = 1; i < 8; ++i) {
        const PxVector& p = points[i];
        if (p.x > right) right = p.x;
        else if (p.x < left) left = p.x;
        if (p.y > top) top = p.y;
        else if (p.y < bottom) bottom = p.y;
        if (p.z > front) front = p.z;
        else if (p.z < back) back = p.z;
    }
}

// ---- [debug] --------------------------------------------------------------------------------------
void CShadowMgr::DrawViewFrustum()
{
    // Draws the corners last stored in ViewFrustum, which the orthographic fit fills from
    // ShadowArea.
    DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
    if (!env) return;
    DvMatrixUnit();
    const PxVector* v = ViewFrustum.vector;
    // The four sides of each z face with both diagonals, then the four lines joining the faces.
    static constexpr int kLines[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // The lines change the pass's primitive colour, so it is saved here and put back after them.
    const PxUint32 kept = env->GetPrimitiveColor();
    env->SetPrimitiveColor(0);
    for (const auto& l : kLines) DvLine3DDraw(&v[l[0]], &v[l[1]], false);
    env->SetPrimitiveColor(kept);
    auto centre = [&](int first) {
        return PxVector((v[first].x + v[first + 1].x + v[first + 2].x + v[first + 3].x) / 4,
                        (v[first].y + v[first + 1].y + v[first + 2].y + v[first + 3].y) / 4,
                        (v[first].z + v[first + 1].z + v[first + 2].z + v[first + 3].z) / 4, 1);
    };
    const PxVector n = centre(0), f = centre(4);
    // Distance between the two face centres. It scales the far markers: at 500 units their radius
    // is 10, while the near marker stays at 0.02.
    const float s = std::sqrt(Dot(Sub(f, n), Sub(f, n)));
    // A wire sphere of 6 x 6 divisions in one colour, moved to its centre.
    auto sphere = [&](const PxVector& at, float radius, PxUint32 colour) {
        DvSphereData d{};
        d.rad = PxVector(radius, radius, radius, 1);
        d.col = colour;
        d.div_l = 6;
        d.div_s = 6;
        PxMatrix m = PX_UNIT_MATRIX;
        m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
        // If the push fails, nothing is drawn, as setting the matrix without a saved copy would
        // leave the pass's own matrix overwritten.
        if (!env->PushMatrix()) return;
        env->SetCurrentMatrix(&m);
        DvLine3DDrawSphere(&d, false);
        env->PopMatrix();
    };
    sphere(f, 0.02f * s, 0xFFFF00FFu);
    sphere(n, 0.02f, 0xFF00FFFFu);
    for (int i = 4; i < 8; ++i) sphere(v[i], 0.02f * s, 0xFF00FF00u);
}
