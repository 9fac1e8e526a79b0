// Debug shapes over the primitive entries.
// Sections: [helpers] [lines, arrows, grids] [circles] [boxes] [spheres] [capsules]
#include "DvPrimitiveShape.h"
#include "DvEnv.h"
#include "DvMathUtil.h"
#include "DvPrimitiveEntry.h"
#include "DvSystem.h"
#include "ZtMath.h"
#include "ZtScalar.h"

#include <cmath>

// Builds wire and solid debug shapes as vertex arrays and hands them to the DvLine3D, DvPolyLine3D
// and DvPolygon3D strip and list calls. Short overloads pack their arguments, and where needed the
// current primitive colour, into a data struct and pass it to the struct overload, which checks it
// and fills the vertices. Wire shapes take their colour from the environment, set for the length
// of a scope, while solid shapes carry it in each vertex. Shapes that need placing or turning
// borrow the environment's matrix stack through a scope object, so the colour and matrix are put
// back on every return path.
const DvColor _dv_prim3d_color_default_xyz[3] = {0xFFFF3333u, 0xFF33FF33u, 0xFF3333FFu};

// ---- [helpers] --------------------------------------------------------------------
namespace {
// Raw work memory for n elements: nothing is constructed or freed here, so the caller must write
// each element before reading it. A count of zero or less gives null, which callers report as
// PX_FALSE. Widening n to size_t first keeps the byte count from overflowing in 32 bits.
template <class T> T* Work(PxSint32 n)
{
    return n > 0 ? static_cast<T*>(DvSystemGetEntryWork(sizeof(T) * size_t(n))) : nullptr;
}

// The primitive colour set for a call and restored after it.
struct PrimColour {
    // May be null; both the constructor and the destructor then do nothing.
    DvEnv* env;
    DvColor kept;
    PrimColour(DvEnv* e, DvColor c) : env(e), kept(e ? e->GetPrimitiveColor() : 0)
    {
        if (env && c != kept) env->SetPrimitiveColor(c);
    }
    ~PrimColour()
    {
        // Compares with the colour in force now, not the one set above, so a change made inside
        // the scope is undone as well.
        if (env && env->GetPrimitiveColor() != kept) env->SetPrimitiveColor(kept);
    }
};

// The environment matrix pushed, moved to pos and turned by rot; popped after.
struct LocalFrame {
    DvEnv* env;
    // True only after a successful push, so the destructor never pops a matrix that belongs to
    // someone else.
    bool pushed;
    LocalFrame(DvEnv* e, const PxVector* pos, const PxRotation* rot) : env(e), pushed(false)
    {
        if (!env || !env->PushMatrix()) return;
        pushed = true;
        PxMatrix* m = env->GetCurrentMatrix();
        // The move comes before the turn because pos is given in the outer space; the shape then
        // turns about pos, which becomes its local origin.
        if (pos) ZtTranslateMatrix(m, m, pos);
        if (rot) ZtRotateMatrixZXY(m, m, rot->x, rot->y, rot->z);
    }
    ~LocalFrame()
    {
        if (pushed) env->PopMatrix();
    }
};

ZtVectorQNGL P(PxFloat32 x, PxFloat32 y, PxFloat32 z) { return ZtVectorQNGL(x, y, z, 1.0f); }
ZtPolygonVertex PV(PxFloat32 x, PxFloat32 y, PxFloat32 z, DvColor c)
{
    // Value-initialised so that a field SetXYZC does not write holds zero rather than garbage.
    ZtPolygonVertex v{};
    v.SetXYZC(x, y, z, c);
    return v;
}
}  // namespace

// ---- [lines, arrows, grids] -------------------------------------------------------
PxBool DvLine3DDraw(const PxVector* p0, const PxVector* p1, bool trans)
{
    if (!p0 || !p1) return PX_FALSE;
    const ZtVectorQNGL v[2] = {P(p0->x, p0->y, p0->z), P(p1->x, p1->y, p1->z)};
    return DvLine3DDrawStrip(v, 2, trans);
}

PxBool DvLine3DDraw(const PxVector* p0, const PxVector* p1, PxFloat32 fLength, bool trans)
{
    if (!p0 || !p1) return PX_FALSE;
    PxVector end;
    // Only the direction is taken from p1; the drawn end lies fLength away from p0.
    _DvVectorCalcPoint2Length(&end, p0, p1, fLength);
    return DvLine3DDraw(p0, &end, trans);
}

// Draws the shaft, then a four-sided open pyramid as the head, sized from the shaft: a length of
// 10 gives a head 2 long with base corners 1.5 from the axis.
PxBool DvLine3DDrawArrow(const PxVector* p0, const PxVector* p1, bool trans)
{
    // This call also does the null check for both points, so it has to stay ahead of the code
    // below that reads them.
    if (!DvLine3DDraw(p0, p1, trans)) return PX_FALSE;
    DvEnv* env = DvEnvGet();
    const PxFloat32 len = _DvVectorToLength(p0, p1);
    PxRotation rot(0, 0, 0);
    DvVectorToRotation(&rot, p0, p1);
    const DvColor col = env ? env->GetPrimitiveColor() : 0xFFFFFFFFu;
    ZtPolygonVertex v[10];
    // Angles run 65536 to the full turn, so 16384 is a quarter. Each step pairs the tip at the
    // local origin with one base corner behind it on negative Z.
    for (int i = 0; i < 4; ++i) {
        const ZtAngle32 a = i * 16384;
        v[2 * i] = PV(0, 0, 0, col);
        v[2 * i + 1] = PV(ZtSin(a) * 0.15f * len, ZtCos(a) * 0.15f * len, -0.2f * len, col);
    }
    // Repeating the first pair closes the strip with the fourth face.
    v[8] = v[0];
    v[9] = v[1];
    // Puts the local origin, and so the tip, at p1. The head's shape counts on rot carrying local
    // +Z onto the direction from p0 to p1.
    LocalFrame frame(env, p1, &rot);
    return DvPolygon3DDrawStrip(v, 10, trans);
}

PxBool DvLine3DDrawArrow(const PxVector* p0, const PxVector* p1, PxFloat32 fLength, bool trans)
{
    if (!p0 || !p1) return PX_FALSE;
    PxVector end;
    _DvVectorCalcPoint2Length(&end, p0, p1, fLength);
    return DvLine3DDrawArrow(p0, &end, trans);
}

namespace {
// Axes a and b (0 x, 1 y, 2 z) of the plane; the third coordinate stays vPos's.
PxBool Square(const PxVector* vPos, int a, int b, PxSint32 nA, PxSint32 nB, PxFloat32 off, bool trans, bool centre)
{
    if (!vPos || nA <= 0 || nB <= 0) return PX_FALSE;
    // There are nB + 1 lines along a and nA + 1 along b, two vertices each. For nA = 2 and nB = 3
    // that is 4 + 3 = 7 lines and 14 vertices, exactly what the two loops write.
    const PxSint32 n = 2 * (nA + nB) + 4;
    ZtVectorQNGL* v = Work<ZtVectorQNGL>(n);
    if (!v) return PX_FALSE;
    const PxFloat32 sA = PxFloat32(nA) * off, sB = PxFloat32(nB) * off;
    PxFloat32 o[3] = {vPos->x, vPos->y, vPos->z};
    // Without centre, vPos is the corner with the lowest a and b when off is positive; with it,
    // the grid is shifted back by half its size on both axes.
    if (centre) o[a] -= sA / 2.0f, o[b] -= sB / 2.0f;
    PxSint32 k = 0;
    auto put = [&](PxFloat32 ca, PxFloat32 cb) {
        PxFloat32 c[3] = {o[0], o[1], o[2]};
        c[a] = ca, c[b] = cb;
        v[k++] = P(c[0], c[1], c[2]);
    };
    // The bounds are inclusive so that the far border line is drawn too.
    for (PxSint32 i = 0; i <= nB; ++i) put(o[a], o[b] + PxFloat32(i) * off), put(o[a] + sA, o[b] + PxFloat32(i) * off);
    for (PxSint32 i = 0; i <= nA; ++i) put(o[a] + PxFloat32(i) * off, o[b]), put(o[a] + PxFloat32(i) * off, o[b] + sB);
    return DvLine3DDrawList(v, n, 2, trans);
}
}  // namespace

PxBool DvLine3DDrawSquareXY(const PxVector* p, PxSint32 a, PxSint32 b, PxFloat32 off, bool trans, bool centre)
{
    return Square(p, 0, 1, a, b, off, trans, centre);
}
PxBool DvLine3DDrawSquareXZ(const PxVector* p, PxSint32 a, PxSint32 b, PxFloat32 off, bool trans, bool centre)
{
    return Square(p, 0, 2, a, b, off, trans, centre);
}
PxBool DvLine3DDrawSquareYZ(const PxVector* p, PxSint32 a, PxSint32 b, PxFloat32 off, bool trans, bool centre)
{
    return Square(p, 1, 2, a, b, off, trans, centre);
}

// Draws the three coordinate planes' grids, each in its own colour. A col that is not null must
// point to three colours.
PxBool DvLine3DDrawSquare(const PxVector* vPos, PxSint32 nx, PxSint32 ny, PxSint32 nz, PxFloat32 off,
                          const DvColor* col, bool trans, bool centre)
{
    const DvColor* c = col ? col : _dv_prim3d_color_default_xyz;
    DvEnv* env = DvEnvGet();
    PxBool ok = PX_TRUE;
    {
        PrimColour pc(env, c[0]);
        // The call stands before && ok so that it runs even when an earlier plane failed; the
        // other way round, one refusal would skip the rest. The same order is used in the loops
        // further down.
        ok = DvLine3DDrawSquareXY(vPos, nx, ny, off, trans, centre) && ok;
    }
    {
        PrimColour pc(env, c[1]);
        ok = DvLine3DDrawSquareXZ(vPos, nx, nz, off, trans, centre) && ok;
    }
    {
        PrimColour pc(env, c[2]);
        ok = DvLine3DDrawSquareYZ(vPos, ny, nz, off, trans, centre) && ok;
    }
    return ok;
}

PxBool DvLine3DDrawCoordinateAxis(const PxVector* vPos, PxFloat32 fLength, const DvColor* col, bool trans)
{
    if (!vPos) return PX_FALSE;
    const DvColor* c = col ? col : _dv_prim3d_color_default_xyz;
    DvEnv* env = DvEnvGet();
    PxBool ok = PX_TRUE;
    for (int i = 0; i < 3; ++i) {
        // A fresh copy each time, so only one coordinate differs from vPos and the arrow stays
        // parallel to its axis.
        PxVector end = *vPos;
        (i == 0 ? end.x : i == 1 ? end.y : end.z) += fLength;
        PrimColour pc(env, c[i]);
        ok = DvLine3DDrawArrow(vPos, &end, trans) && ok;
    }
    return ok;
}
PxBool DvLine3DDrawCoordinateAxis(const PxVector* vPos, PxFloat32 fLength, bool trans)
{
    return DvLine3DDrawCoordinateAxis(vPos, fLength, nullptr, trans);
}

// ---- [circles] --------------------------------------------------------------------
namespace {
// One outline for both line kinds, in the local XY plane around the origin, starting at +Y. Fewer
// than three divisions or a zero radius is refused before any memory is asked for.
template <bool Poly>
PxBool WireCircle(const DvCircleData* d, bool trans)
{
    if (!d || d->div <= 2 || d->w_out == 0.0f || d->h_out == 0.0f) return PX_FALSE;
    ZtVectorQNGL* v = Work<ZtVectorQNGL>(d->div + 1);
    if (!v) return PX_FALSE;
    // Integer division drops the remainder: div = 3 gives 21845, and three steps reach 65535, not
    // 65536. The closing vertex is therefore copied from the first instead of being computed.
    const ZtAngle32 step = 65536 / d->div;
    for (PxSint32 i = 0; i < d->div; ++i) v[i] = P(ZtSin(i * step) * d->w_out, ZtCos(i * step) * d->h_out, 0);
    v[d->div] = v[0];
    PrimColour pc(DvEnvGet(), d->col_out);
    return Poly ? DvPolyLine3DDrawStrip(v, d->div + 1, trans) : DvLine3DDrawStrip(v, d->div + 1, trans);
}

// Both colours are the current primitive colour, or white without an environment. A null r becomes
// zero radii, which WireCircle refuses.
DvCircleData ShortCircle(const PxVector* r, PxSint32 div)
{
    DvEnv* env = DvEnvGet();
    const DvColor c = env ? env->GetPrimitiveColor() : 0xFFFFFFFFu;
    return {r ? r->x : 0.0f, r ? r->y : 0.0f, c, 0.0f, 0.0f, c, div};
}
}  // namespace

PxBool DvLine3DDrawCircle(const DvCircleData* d, bool trans) { return WireCircle<false>(d, trans); }
PxBool DvLine3DDrawCircle(const PxVector* r, PxSint32 div, bool trans)
{
    const DvCircleData d = ShortCircle(r, div);
    return DvLine3DDrawCircle(&d, trans);
}
PxBool DvPolyLine3DDrawCircle(const DvCircleData* d, bool trans) { return WireCircle<true>(d, trans); }
PxBool DvPolyLine3DDrawCircle(const PxVector* r, PxSint32 div, bool trans)
{
    const DvCircleData d = ShortCircle(r, div);
    return DvPolyLine3DDrawCircle(&d, trans);
}

// Fills a disc or a ring with one strip of inner and outer pairs, blending from col_in to col_out
// where they differ. With div = 16 it holds 34 vertices: 16 pairs and the first pair again.
PxBool DvPolygon3DDrawCircle(const DvCircleData* d, bool trans)
{
    if (!d || d->div <= 2) return PX_FALSE;
    const PxSint32 n = 2 * d->div + 2;
    ZtPolygonVertex* v = Work<ZtPolygonVertex>(n);
    if (!v) return PX_FALSE;
    // One inner radius that is not zero is enough to make it a ring.
    const bool ring = d->w_in != 0.0f || d->h_in != 0.0f;
    const ZtAngle32 step = 65536 / d->div;
    for (PxSint32 i = 0; i < d->div; ++i) {
        const PxFloat32 s = ZtSin(i * step), c = ZtCos(i * step);
        // In a disc every inner vertex is the centre, so every second triangle of the strip has no
        // area and one sector per division remains.
        v[2 * i] = ring ? PV(s * d->w_in, c * d->h_in, 0, d->col_in) : PV(0, 0, 0, d->col_in);
        v[2 * i + 1] = PV(s * d->w_out, c * d->h_out, 0, d->col_out);
    }
    v[n - 2] = v[0];
    v[n - 1] = v[1];
    return DvPolygon3DDrawStrip(v, n, trans);
}
PxBool DvPolygon3DDrawCircle(PxFloat32 w_out, PxFloat32 h_out, DvColor c_out, PxFloat32 w_in, PxFloat32 h_in,
                             DvColor c_in, PxSint32 div, bool trans)
{
    const DvCircleData d = {w_out, h_out, c_out, w_in, h_in, c_in, div};
    return DvPolygon3DDrawCircle(&d, trans);
}
PxBool DvPolygon3DDrawCircle(const ZtPolygonVertex* o, const ZtPolygonVertex* i, PxSint32 div, bool trans)
{
    if (!o || !i) return PX_FALSE;
    // The vertices serve as parameter carriers: x and y are read as the radii and col as the
    // colour, while z is ignored.
    const DvCircleData d = {o->x, o->y, o->col, i->x, i->y, i->col, div};
    return DvPolygon3DDrawCircle(&d, trans);
}

// ---- [boxes] ----------------------------------------------------------------------
namespace {
template <bool Poly>
PxBool WireBox(const DvSolidData* d, bool trans)
{
    if (!d) return PX_FALSE;
    const PxFloat32 x0 = d->pos0.x, y0 = d->pos0.y, z0 = d->pos0.z, x1 = d->pos1.x, y1 = d->pos1.y, z1 = d->pos1.z;
    // One strip covers nine of the twelve edges: the loop at x0, the step across to x1, and the
    // loop there. Ending each loop on its starting corner is what closes it.
    const ZtVectorQNGL strip[10] = {P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1), P(x0, y1, z0), P(x0, y0, z0),
                                    P(x1, y0, z0), P(x1, y0, z1), P(x1, y1, z1), P(x1, y1, z0), P(x1, y0, z0)};
    // The three edges along X that the strip did not pass.
    const ZtVectorQNGL list[6] = {P(x0, y0, z1), P(x1, y0, z1), P(x0, y1, z0), P(x1, y1, z0), P(x0, y1, z1), P(x1, y1, z1)};
    PrimColour pc(DvEnvGet(), d->col);
    const PxBool a = Poly ? DvPolyLine3DDrawStrip(strip, 10, trans) : DvLine3DDrawStrip(strip, 10, trans);
    const PxBool b = Poly ? DvPolyLine3DDrawList(list, 6, 2, trans) : DvLine3DDrawList(list, 6, 2, trans);
    // Both results are gathered first, so a refused strip does not keep the list from being drawn.
    return a && b;
}

// A null corner would stay at the origin, so the public overloads reject null before calling this.
DvSolidData ShortBox(const PxVector* mn, const PxVector* mx)
{
    DvEnv* env = DvEnvGet();
    DvSolidData d{};
    if (mn) d.pos0 = *mn;
    if (mx) d.pos1 = *mx;
    d.col = env ? env->GetPrimitiveColor() : 0xFFFFFFFFu;
    return d;
}
}  // namespace

PxBool DvLine3DDrawSolid(const DvSolidData* d, bool trans) { return WireBox<false>(d, trans); }
PxBool DvLine3DDrawSolid(const PxVector* mn, const PxVector* mx, bool trans)
{
    if (!mn || !mx) return PX_FALSE;
    const DvSolidData d = ShortBox(mn, mx);
    return DvLine3DDrawSolid(&d, trans);
}
PxBool DvPolyLine3DDrawSolid(const DvSolidData* d, bool trans) { return WireBox<true>(d, trans); }
PxBool DvPolyLine3DDrawSolid(const PxVector* mn, const PxVector* mx, bool trans)
{
    if (!mn || !mx) return PX_FALSE;
    const DvSolidData d = ShortBox(mn, mx);
    return DvPolyLine3DDrawSolid(&d, trans);
}

PxBool DvPolygon3DDrawSolid(const DvSolidData* d, bool trans)
{
    if (!d) return PX_FALSE;
    const PxFloat32 x0 = d->pos0.x, y0 = d->pos0.y, z0 = d->pos0.z, x1 = d->pos1.x, y1 = d->pos1.y, z1 = d->pos1.z;
    const DvColor c = d->col;
    // Bottom and top corners alternate around the four upright edges, and the first pair comes
    // again to close the fourth wall. The two flat ends need strips of their own.
    const ZtPolygonVertex side[10] = {PV(x0, y0, z0, c), PV(x0, y1, z0, c), PV(x1, y0, z0, c), PV(x1, y1, z0, c),
                                      PV(x1, y0, z1, c), PV(x1, y1, z1, c), PV(x0, y0, z1, c), PV(x0, y1, z1, c),
                                      PV(x0, y0, z0, c), PV(x0, y1, z0, c)};
    const ZtPolygonVertex bottom[4] = {PV(x0, y0, z0, c), PV(x1, y0, z0, c), PV(x0, y0, z1, c), PV(x1, y0, z1, c)};
    const ZtPolygonVertex top[4] = {PV(x0, y1, z0, c), PV(x1, y1, z0, c), PV(x0, y1, z1, c), PV(x1, y1, z1, c)};
    const PxBool a = DvPolygon3DDrawStrip(side, 10, trans);
    const PxBool b = DvPolygon3DDrawStrip(bottom, 4, trans);
    const PxBool e = DvPolygon3DDrawStrip(top, 4, trans);
    return a && b && e;
}
PxBool DvPolygon3DDrawSolid(const PxVector* mn, const PxVector* mx, bool trans)
{
    if (!mn || !mx) return PX_FALSE;
    const DvSolidData d = ShortBox(mn, mx);
    return DvPolygon3DDrawSolid(&d, trans);
}

// ---- [spheres] --------------------------------------------------------------------
namespace {
// Must pass before anything divides by div_l or div_s + 1. A div_s of at least 1 also means at
// least two ring divisions.
bool SphereOk(const DvSphereData* d)
{
    return d && d->div_l > 0 && d->div_s > 0 && d->rad.x != 0.0f && d->rad.y != 0.0f && d->rad.z != 0.0f;
}

// Point of latitude index i, ring index j (sin and cos of the ring angle given).
ZtVectorQNGL SpherePoint(const DvSphereData* d, PxSint32 i, PxFloat32 sphi, PxFloat32 cphi, PxFloat32 z0)
{
    // Half a turn is 32768, spread over div_l bands from the +Z pole at index 0. With div_l = 4 a
    // band is 8192, so index 1 is at 45 degrees and index 2 on the equator.
    const ZtAngle32 theta = i * (32768 / d->div_l);
    const PxFloat32 st = ZtSin(theta), ct = ZtCos(theta);
    return P(st * d->rad.x * sphi, st * d->rad.y * cphi, z0 + d->rad.z * ct);
}

// Draws latitude indices start to end - 1, shifted along Z by z0; a whole sphere passes 0 to div_l
// + 1, a capsule one half at a time. With div_l = 4 and div_s = 7 a whole sphere has 8 meridians
// of 5 points and 3 rings of 9.
template <bool Poly>
PxBool WireSphereRange(const DvSphereData* d, PxSint32 start, PxSint32 end, PxFloat32 z0, bool trans)
{
    if (!SphereOk(d)) return PX_FALSE;
    const PxSint32 L = d->div_l, N = d->div_s + 1;
    const ZtAngle32 step = 65536 / N;
    PrimColour pc(DvEnvGet(), d->col);
    PxBool ok = PX_TRUE;
    const PxSint32 rows = end - start;
    // Meridians through every index of the range, poles included.
    ZtVectorQNGL* m = Work<ZtVectorQNGL>(rows);
    if (!m) return PX_FALSE;
    for (PxSint32 j = 0; j < N; ++j) {
        // The same buffer is refilled for each meridian. Subtracting start keeps the writes inside
        // it when the range does not begin at 0.
        for (PxSint32 i = start; i < end; ++i) m[i - start] = SpherePoint(d, i, ZtSin(j * step), ZtCos(j * step), z0);
        ok = (Poly ? DvPolyLine3DDrawStrip(m, rows, trans) : DvLine3DDrawStrip(m, rows, trans)) && ok;
    }
    // Rings of the non-pole indices, one list of closed rings.
    PxSint32 rings = 0;
    // At a pole the ring shrinks to a point, so it is left out of the count here and of the fill
    // below; the two tests must agree or the buffer size is wrong.
    for (PxSint32 i = start; i < end; ++i) rings += (i != 0 && i != L) ? 1 : 0;
    // With div_l = 1 the range holds only the poles, and the meridians are the whole result.
    if (rings == 0) return ok;
    ZtVectorQNGL* r = Work<ZtVectorQNGL>(rings * (N + 1));
    if (!r) return PX_FALSE;
    PxSint32 k = 0;
    for (PxSint32 i = start; i < end; ++i) {
        if (i == 0 || i == L) continue;
        // j runs to N inclusive and wraps, so the last point equals the first exactly and each
        // ring takes N + 1 vertices.
        for (PxSint32 j = 0; j <= N; ++j) r[k++] = SpherePoint(d, i, ZtSin((j % N) * step), ZtCos((j % N) * step), z0);
    }
    return (Poly ? DvPolyLine3DDrawList(r, k, N + 1, trans) : DvLine3DDrawList(r, k, N + 1, trans)) && ok;
}

// Fills the bands between neighbouring latitude indices, so a range of n indices gives n - 1
// bands, each its own strip in one list.
PxBool SolidSphereRange(const DvSphereData* d, PxSint32 start, PxSint32 end, PxFloat32 z0, bool trans)
{
    if (!SphereOk(d)) return PX_FALSE;
    const PxSint32 N = d->div_s + 1, bands = end - 1 - start;
    if (bands <= 0) return PX_TRUE;
    const PxSint32 per = 2 * N + 2;
    ZtPolygonVertex* v = Work<ZtPolygonVertex>(bands * per);
    PxFloat32* sc = Work<PxFloat32>(2 * N);
    if (!v || !sc) return PX_FALSE;
    const ZtAngle32 step = 65536 / N;
    for (PxSint32 j = 0; j < N; ++j) sc[2 * j] = ZtSin(j * step), sc[2 * j + 1] = ZtCos(j * step);
    PxSint32 k = 0;
    for (PxSint32 b = start; b < end - 1; ++b) {
        for (PxSint32 j = 0; j < N; ++j) {
            const ZtVectorQNGL up = SpherePoint(d, b, sc[2 * j], sc[2 * j + 1], z0);
            const ZtVectorQNGL lo = SpherePoint(d, b + 1, sc[2 * j], sc[2 * j + 1], z0);
            v[k++] = PV(up.x, up.y, up.z, d->col);
            v[k++] = PV(lo.x, lo.y, lo.z, d->col);
        }
        // Repeats the band's first pair to close it. With N = 8, k is 16 past the band's start
        // here, so entries 16 and 17 copy 0 and 1, and the strip has the 18 vertices that per
        // promises.
        v[k] = v[k - 2 * N];
        v[k + 1] = v[k - 2 * N + 1];
        k += 2;
    }
    return DvPolygon3DDrawList(v, k, per, trans);
}

// A null r leaves the radii zero, which SphereOk later refuses.
DvSphereData ShortSphere(const PxVector* r, PxSint32 dl, PxSint32 ds)
{
    DvEnv* env = DvEnvGet();
    DvSphereData d{};
    if (r) d.rad = *r;
    d.col = env ? env->GetPrimitiveColor() : 0xFFFFFFFFu;
    d.div_l = dl;
    d.div_s = ds;
    return d;
}
}  // namespace

PxBool DvLine3DDrawSphere(const DvSphereData* d, bool trans)
{
    // d is tested here because div_l is read before SphereOk gets to see the pointer. The end is
    // exclusive, hence + 1 to take in the second pole.
    return d ? WireSphereRange<false>(d, 0, d->div_l + 1, 0.0f, trans) : PX_FALSE;
}
PxBool DvLine3DDrawSphere(const PxVector* r, PxSint32 dl, PxSint32 ds, bool trans)
{
    const DvSphereData d = ShortSphere(r, dl, ds);
    return DvLine3DDrawSphere(&d, trans);
}
PxBool DvPolyLine3DDrawSphere(const DvSphereData* d, bool trans)
{
    return d ? WireSphereRange<true>(d, 0, d->div_l + 1, 0.0f, trans) : PX_FALSE;
}
PxBool DvPolyLine3DDrawSphere(const PxVector* r, PxSint32 dl, PxSint32 ds, bool trans)
{
    const DvSphereData d = ShortSphere(r, dl, ds);
    return DvPolyLine3DDrawSphere(&d, trans);
}
PxBool DvPolygon3DDrawSphere(const DvSphereData* d, bool trans)
{
    return d ? SolidSphereRange(d, 0, d->div_l + 1, 0.0f, trans) : PX_FALSE;
}
PxBool DvPolygon3DDrawSphere(const PxVector* r, PxSint32 dl, PxSint32 ds, bool trans)
{
    const DvSphereData d = ShortSphere(r, dl, ds);
    return DvPolygon3DDrawSphere(&d, trans);
}

// Marks a sphere by three circles of 16 divisions at vPos, each in its own colour.
PxBool DvLine3DDrawSphere(const PxVector* vPos, const PxVector* vRadius, const DvColor* col, bool trans)
{
    if (!vPos || !vRadius) return PX_FALSE;
    const DvColor* c = col ? col : _dv_prim3d_color_default_xyz;
    DvEnv* env = DvEnvGet();
    // The circle is built in the XY plane; a quarter turn about X or about Y stands it in one of
    // the other two planes.
    const PxRotation rots[3] = {PxRotation(16384, 0, 0), PxRotation(0, 0, 0), PxRotation(0, 16384, 0)};
    PxBool ok = PX_TRUE;
    for (int i = 0; i < 3; ++i) {
        LocalFrame frame(env, vPos, &rots[i]);
        // Has to be set before the circle call, whose short form reads the current primitive
        // colour into its data.
        PrimColour pc(env, c[i]);
        ok = DvLine3DDrawCircle(vRadius, 16, trans) && ok;
    }
    return ok;
}

// ---- [capsules] -------------------------------------------------------------------
namespace {
// Builds the capsule along local Z around its midpoint: a half sphere at each end, then the side
// between them as a strip or as separate lines.
template <bool Solid>
PxBool Capsule(const DvCapsuleData* d, bool trans)
{
    if (!d) return PX_FALSE;
    DvEnv* env = DvEnvGet();
    const PxFloat32 len = _DvVectorToLength(&d->pos0, &d->pos1);
    PxVector centre;
    _DvVectorCalcPoint2Length(&centre, &d->pos0, &d->pos1, len / 2.0f);
    PxRotation rot(0, 0, 0);
    DvVectorToRotation(&rot, &d->pos0, &d->pos1);
    // Stays in force to the end of the function, so caps and side share one frame. Local +Z is
    // taken to point towards pos1, which puts pos1 at +h and pos0 at -h.
    LocalFrame frame(env, &centre, &rot);
    // Rounds an odd band count up, 5 to 6, so that a latitude index falls exactly on the equator
    // and the sphere can be split there.
    const PxSint32 L = d->div_l + d->div_l % 2;
    const DvSphereData s = {d->rad, d->col, L, d->div_s};
    const PxFloat32 h = len / 2.0f;
    // With L even, (L + 1) / 2 is L / 2. For L = 6 this cap takes indices 0 to 3 and the next one
    // 3 to 6; both include the equator, where the side joins them.
    PxBool ok = Solid ? SolidSphereRange(&s, 0, (L + 1) / 2 + 1, h, trans) : WireSphereRange<false>(&s, 0, (L + 1) / 2 + 1, h, trans);
    ok = (Solid ? SolidSphereRange(&s, (L + 1) / 2, L + 1, -h, trans) : WireSphereRange<false>(&s, (L + 1) / 2, L + 1, -h, trans)) && ok;
    // Bad data has already made both cap calls return without drawing. The test is still needed
    // ahead of the division below, since div_s = -1 would make N zero.
    if (!SphereOk(&s)) return PX_FALSE;
    const PxSint32 N = d->div_s + 1;
    const ZtAngle32 step = 65536 / N;
    if (Solid) {
        ZtPolygonVertex* v = Work<ZtPolygonVertex>(2 * N + 2);
        if (!v) return PX_FALSE;
        for (PxSint32 j = 0; j < N; ++j) {
            // Same angles and radii as the caps' equator, so the side meets them point for point.
            const PxFloat32 x = ZtSin(j * step) * d->rad.x, y = ZtCos(j * step) * d->rad.y;
            v[2 * j] = PV(x, y, h, d->col);
            v[2 * j + 1] = PV(x, y, -h, d->col);
        }
        v[2 * N] = v[0];
        v[2 * N + 1] = v[1];
        return DvPolygon3DDrawStrip(v, 2 * N + 2, trans) && ok;
    }
    ZtVectorQNGL* v = Work<ZtVectorQNGL>(2 * N);
    if (!v) return PX_FALSE;
    for (PxSint32 j = 0; j < N; ++j) {
        const PxFloat32 x = ZtSin(j * step) * d->rad.x, y = ZtCos(j * step) * d->rad.y;
        v[2 * j] = P(x, y, h);
        v[2 * j + 1] = P(x, y, -h);
    }
    // The cap calls have already restored the colour they set, so the side lines need it set
    // again.
    PrimColour pc(env, d->col);
    return DvLine3DDrawList(v, 2 * N, 2, trans) && ok;
}

DvCapsuleData ShortCapsule(const PxVector* p0, const PxVector* p1, const PxVector* r, PxSint32 dl, PxSint32 ds)
{
    DvEnv* env = DvEnvGet();
    DvCapsuleData d{};
    if (p0) d.pos0 = *p0;
    if (p1) d.pos1 = *p1;
    if (r) d.rad = *r;
    d.col = env ? env->GetPrimitiveColor() : 0xFFFFFFFFu;
    d.div_l = dl;
    d.div_s = ds;
    return d;
}
}  // namespace

PxBool DvLine3DDrawCapsule(const DvCapsuleData* d, bool trans) { return Capsule<false>(d, trans); }
PxBool DvPolygon3DDrawCapsule(const DvCapsuleData* d, bool trans) { return Capsule<true>(d, trans); }
PxBool DvLine3DDrawCapsule(const PxVector* p0, const PxVector* p1, const PxVector* r, PxSint32 dl, PxSint32 ds, bool trans)
{
    // Null is refused here because ShortCapsule would quietly turn it into a zero vector.
    if (!p0 || !p1 || !r) return PX_FALSE;
    const DvCapsuleData d = ShortCapsule(p0, p1, r, dl, ds);
    return DvLine3DDrawCapsule(&d, trans);
}
PxBool DvPolygon3DDrawCapsule(const PxVector* p0, const PxVector* p1, const PxVector* r, PxSint32 dl, PxSint32 ds,
                              bool trans)
{
    if (!p0 || !p1 || !r) return PX_FALSE;
    const DvCapsuleData d = ShortCapsule(p0, p1, r, dl, ds);
    return DvPolygon3DDrawCapsule(&d, trans);
}

PxBool DvLine3DDrawCapsule(const PxVector* p0, const PxVector* p1, const PxVector* r, const DvColor* col, bool trans)
{
    if (!p0 || !p1 || !r) return PX_FALSE;
    const DvColor* c = col ? col : _dv_prim3d_color_default_xyz;
    DvEnv* env = DvEnvGet();
    PxRotation rot(0, 0, 0);
    DvVectorToRotation(&rot, p0, p1);
    PxBool ends = PX_TRUE;
    for (const PxVector* at : {p0, p1}) {
        LocalFrame frame(env, at, &rot);
        PrimColour pc(env, c[1]);
        ends = DvLine3DDrawCircle(r, 4, trans);
    }
    // With div_s = 1 there are two meridians half a turn apart, so the wire capsule collapses to a
    // flat outline; its rings become straight lines across it.
    DvCapsuleData d = {*p0, *p1, *r, c[2], 4, 1};
    PxBool a = DvLine3DDrawCapsule(&d, trans);
    PxBool b = PX_FALSE;
    {
        LocalFrame frame(env, nullptr, nullptr);
        if (PxMatrix* m = env ? env->GetCurrentMatrix() : nullptr) ZtRotateMatrixZ(m, m, 16384);
        d.col = c[0];
        b = DvLine3DDrawCapsule(&d, trans);
    }
    return ends && a && b;
}
