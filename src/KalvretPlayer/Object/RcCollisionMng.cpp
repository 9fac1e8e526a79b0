// Floor collision: file reading, the quadtree, the downward ray and the
// per-frame floor pass. Sections: [file] [quadtree] [queries] [floor pass] [geometry]
#include "RcCollisionMng.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"
#include "KalvretFile.h"
#include "KalvretNativeData.h"
#include "PxError.h"
#include "PxMatrix.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

RcAwakeObjectListFunc s_awakeObjects;   // null until the object framework registers

// Subdivision stops at these whatever the counts say: cells stop shrinking
// once the widening by 1 outweighs the halving, and a hostile file must not
// build an unbounded tree. Real stages stay far below both.
constexpr int kMaxTreeDepth = 32;
// The limit is tested before the four children are added, so the count runs 1, 5, 9 and so on, and
// the largest tree has 262141 cells.
constexpr PxUint32 kMaxTreeCells = 1u << 18;
// A cell with 16 triangles stays a leaf; one with 17 is split if the other limits allow it.
constexpr PxUint32 kLeafPolygons = 16;

}  // namespace

void RcSetAwakeObjectListFunc(RcAwakeObjectListFunc func) { s_awakeObjects = func; }

bool RcIKFloorHeight(float x, float y, float z, float* pHeight)
{
    // A manager has no root until LoadBytes has built one, so both pointers are tested before
    // GetHeight, which asserts on a missing root.
    const RcCollisionMng* mng = Kalvret::NativeData::Resource::g_pRcCollisionMng;
    if (!mng || !mng->GetRoot()) {
        if (pHeight) *pHeight = RcCollisionMng::NoFloorHeight();
        return false;
    }
    return mng->GetHeight(MUVECTOR(x, y, z), pHeight, nullptr, nullptr);
}

float RcCollisionMng::NoFloorHeight()
{
    float f;
    // Copying the bits gives exactly the pattern of kNoFloorBits; a cast would convert the integer
    // 4278190079 to a float instead.
    const PxUint32 bits = kNoFloorBits;
    memcpy(&f, &bits, 4);
    return f;
}

// Children are built from the parent's already widened bounds, so neighbours overlap by 2. A floor
// over x 0..100 gives a root of -1..101, whose halves become -2..51 and 49..102. The width goes
// from 102 to 53, and repeated splitting approaches a width of 4 instead of 0.
CurringRect2::CurringRect2(float MinX, float MinZ, float MaxX, float MaxZ, CurringRect2* Parent)
    : MaxX_(MaxX + 1.0f), MinX_(MinX - 1.0f), MaxZ_(MaxZ + 1.0f), MinZ_(MinZ - 1.0f), pParent_(Parent), pChild_(nullptr)
{
}

CurringRect2::~CurringRect2()
{
    // Deleting the root frees the whole tree by recursion. The pointer array and the four cells
    // are separate allocations, so both are released; pParent_ is left alone.
    if (!pChild_) return;
    for (int i = 0; i < 4; ++i) delete pChild_[i];
    delete[] pChild_;
}

// ---- [file] ------------------------------------------------------------------

RcCollisionMng* RcCollisionMng::InitMng()
{
    FloorVtxList_.clear();
    FloorAttrList_.clear();
    WallVtxList_.clear();
    WallNormalList_.clear();
    // After this there is no root until BuildTree runs. The cell count is not reset here because
    // BuildTree sets it.
    delete CurringRect2list_;
    CurringRect2list_ = nullptr;
    FloorNum = 0;
    WallNum = 0;
    return this;
}

void RcCollisionMng::LoadFile(const std::string& FileName)
{
    std::vector<PxUint8> bytes;
    const bool read = KalvretReadSystemFile(FileName, bytes);
    LoadBytes(FileName, read ? &bytes : nullptr);
}

bool RcCollisionMng::ReadFloor(KalvretByteReader& r)
{
    // Bytes one record takes over all its lists: nine floats and an int for a triangle, nine
    // floats for a wall with its normal.
    constexpr PxUint32 kTriangleBytes = 36 + 4, kWallBytes = 24 + 12;
    const PxUint32 floors = r.Count(kTriangleBytes);
    FloorVtxList_.reserve(size_t(floors) * 3);
    // The lists are stored one after another, not interleaved: every vertex of the floor comes
    // before the first attribute. Each loop also stops at the first failed read.
    for (PxUint32 i = 0; i < floors * 3 && r.Ok(); ++i) FloorVtxList_.push_back(r.Vec3());
    FloorAttrList_.reserve(floors);
    for (PxUint32 i = 0; i < floors && r.Ok(); ++i) {
        FloorAttrList_.push_back(r.S32());
        // Release keeps an attribute outside 0..7 as it is: the action mesh
        // bounds the attribute it is handed.
        if (r.Ok()) PX_ASSERT(FloorAttrList_[i] >= 0 && FloorAttrList_[i] < 8);
    }
    const PxUint32 walls = r.Count(kWallBytes);
    for (PxUint32 i = 0; i < walls * 2 && r.Ok(); ++i) WallVtxList_.push_back(r.Vec3());
    for (PxUint32 i = 0; i < walls && r.Ok(); ++i) WallNormalList_.push_back(r.Vec3());
    if (!r.Ok()) return false;
    // The counts are set only once everything has been read, so FloorNum and WallNum stay 0 after
    // a failure, and a nonzero count has complete lists behind it.
    FloorNum = PxSint32(floors);
    WallNum = PxSint32(walls);
    return true;
}

void RcCollisionMng::LoadBytes(const std::string& FileName, const std::vector<PxUint8>* bytes)
{
    InitMng();
    if (bytes) {
        KalvretByteReader r(bytes->data(), bytes->size());
        if (!ReadFloor(r)) {
            KALVRET_LOG("%s : bad floor collision file (it ends early); the floor is empty", FileName.c_str());
            // A failed read leaves partly filled lists, and BuildTree takes its bounds from the
            // vertex list, so they are dropped first.
            InitMng();
        }
    }
    // The tree is built even for an empty floor: GetHeight then finds a root and answers "no
    // floor" instead of asserting.
    BuildTree();
}

// ---- [quadtree] --------------------------------------------------------------

void RcCollisionMng::BuildTree()
{
    // With no vertices these start values survive as inverted bounds, which the widening by 1 is
    // too small to change at this magnitude. No point lies inside such a root, so GetHeight
    // rejects them all at its first bounds test.
    float maxX = -FLT_MAX, maxZ = -FLT_MAX, minX = FLT_MAX, minZ = FLT_MAX;
    for (const MUVECTOR& v : FloorVtxList_) {
        if (v.x > maxX) maxX = v.x;
        if (v.x < minX) minX = v.x;
        if (v.z > maxZ) maxZ = v.z;
        if (v.z < minZ) minZ = v.z;
    }
    CurringRect2list_ = new CurringRect2(minX, minZ, maxX, maxZ, nullptr);
    TreeCells_ = 1;
    CurringRect2list_->PolyArray_.reserve(size_t(FloorNum));
    // The root starts with every triangle index; CheckPolyNum then hands them down.
    for (PxSint32 i = 0; i < FloorNum; ++i) CurringRect2list_->PolyArray_.push_back(i);
    CheckPolyNum(CurringRect2list_, 0);
}

void RcCollisionMng::CheckPolyNum(CurringRect2* cell, int depth)
{
    if (cell->PolyArray_.size() <= kLeafPolygons || depth >= kMaxTreeDepth || TreeCells_ + 4 > kMaxTreeCells) return;
    // Counted before the recursion because the limit covers the whole tree. Splitting goes depth
    // first, so earlier children use up the allowance first.
    TreeCells_ += 4;
    const float halfX = (cell->MaxX_ - cell->MinX_) / 2.0f;
    const float halfZ = (cell->MaxZ_ - cell->MinZ_) / 2.0f;
    const float minX = cell->MinX_, minZ = cell->MinZ_, maxX = cell->MaxX_, maxZ = cell->MaxZ_;
    cell->pChild_ = new CurringRect2*[4];
    // The order is fixed: index + 1 is the upper X half, index + 2 the upper Z half. GetHeight
    // picks children by these numbers.
    cell->pChild_[0] = new CurringRect2(minX, minZ, minX + halfX, minZ + halfZ, cell);
    cell->pChild_[1] = new CurringRect2(minX + halfX, minZ, maxX, minZ + halfZ, cell);
    cell->pChild_[2] = new CurringRect2(minX, minZ + halfZ, minX + halfX, maxZ, cell);
    cell->pChild_[3] = new CurringRect2(minX + halfX, minZ + halfZ, maxX, maxZ, cell);
    for (int c = 0; c < 4; ++c) {
        CurringRect2* child = cell->pChild_[c];
        for (PxSint32 tri : cell->PolyArray_) {
            // A triangle that touches several children is listed in each of them, so a query needs
            // to visit one leaf only.
            if (TouchesCell(tri, *child)) child->PolyArray_.push_back(tri);
        }
        // A child that received all of the parent's triangles is not split further, as with many
        // triangles meeting at one point. Such a leaf may hold more than 16.
        if (child->PolyArray_.size() < cell->PolyArray_.size()) CheckPolyNum(child, depth + 1);
    }
    // Only now, since the loop above reads this list for each child.
    cell->PolyArray_.clear();
    cell->PolyArray_.shrink_to_fit();
}

bool RcCollisionMng::TouchesCell(PxSint32 tri, const CurringRect2& cell) const
{
    // Three cases, tested in X/Z only: a triangle vertex inside the cell, the whole cell inside
    // the triangle, or an edge of one crossing an edge of the other.
    const MUVECTOR* v = &FloorVtxList_[size_t(tri) * 3];
    for (int k = 0; k < 3; ++k) {
        if (v[k].x >= cell.MinX_ && v[k].x <= cell.MaxX_ && v[k].z >= cell.MinZ_ && v[k].z <= cell.MaxZ_) return true;
    }
    const MUVECTOR corner[4] = {MUVECTOR(cell.MinX_, 0, cell.MinZ_), MUVECTOR(cell.MaxX_, 0, cell.MinZ_),
                                MUVECTOR(cell.MaxX_, 0, cell.MaxZ_), MUVECTOR(cell.MinX_, 0, cell.MaxZ_)};
    bool all = true;
    for (int k = 0; k < 4 && all; ++k) all = PointInTriangle(tri, corner[k]);
    if (all) return true;
    for (int e = 0; e < 3; ++e) {
        for (int k = 0; k < 4; ++k) {
            if (Line2Line(v[e], v[(e + 1) % 3], corner[k], corner[(k + 1) % 4])) return true;
        }
    }
    return false;
}

bool RcCollisionMng::PointInTriangle(PxSint32 tri, const MUVECTOR& p) const
{
    const MUVECTOR* v = &FloorVtxList_[size_t(tri) * 3];
    // The centroid is inside the triangle, so a segment from it to an outside point crosses an
    // edge. A point exactly on an edge counts as inside, because Line2Line does not report mere
    // touching.
    const MUVECTOR centre = (v[0] + v[1] + v[2]) / 3.0f;
    for (int e = 0; e < 3; ++e) {
        if (Line2Line(centre, p, v[e], v[(e + 1) % 3])) return false;
    }
    return true;
}

// ---- [queries] ---------------------------------------------------------------

bool RcCollisionMng::GetHeight(const MUVECTOR& Pos, float* pHitHeight, MUVECTOR* pNormal, PxSint32* pHitAttr) const
{
    PX_ASSERT(CurringRect2list_ != NULL);
    const auto noFloor = [&]() {
        if (pHitHeight) *pHitHeight = NoFloorHeight();
        if (pNormal) *pNormal = MUVECTOR(0, 1, 0);
        if (pHitAttr) *pHitAttr = -1;
        return false;
    };
    const CurringRect2* cell = CurringRect2list_;
    if (!cell) return noFloor();
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // also ends in noFloor.
    if (!(Pos.x >= cell->MinX_ && Pos.x <= cell->MaxX_ && Pos.z >= cell->MinZ_ && Pos.z <= cell->MaxZ_)) return noFloor();
    while (cell->pChild_) {
        // The upper edges of child 0 are enough to choose among all four. A point in the overlap
        // goes to the lower child, whose list was built with the same widened bounds: with halves
        // -2..51 and 49..102, x = 50.5 takes the first and x = 51.5 the second.
        const CurringRect2& c = *cell->pChild_[0];
        if (Pos.x <= c.MaxX_) {
            cell = cell->pChild_[Pos.z <= c.MaxZ_ ? 0 : 2];
        } else {
            cell = cell->pChild_[Pos.z <= c.MaxZ_ ? 1 : 3];
        }
    }
    // The direction has unit length, so t below is the drop in height itself.
    const MUVECTOR D(0.0f, -1.0f, 0.0f);
    float best = FLT_MAX;
    PxSint32 nHitNum = -1;
    for (PxSint32 tri : cell->PolyArray_) {
        const MUVECTOR& A = FloorVtxList_[size_t(tri) * 3];
        const MUVECTOR e1 = FloorVtxList_[size_t(tri) * 3 + 1] - A;
        const MUVECTOR e2 = FloorVtxList_[size_t(tri) * 3 + 2] - A;
        MUVECTOR p, q;
        MUVECTORCross(&p, D, e2);
        // Ray against triangle with u and v left undivided, hence the comparison with det. For A
        // (0,0,0), B (0,0,10), C (10,0,0) and Pos (2,5,3): det = 100, u = 30, v = 20, so the ray
        // hits, and t = 500 / 100 = 5 puts the floor at 0.
        const float det = MUVECTORDot(e1, p);
        const MUVECTOR s = Pos - A;
        const float u = MUVECTORDot(s, p);
        MUVECTORCross(&q, s, e1);
        const float v = MUVECTORDot(D, q);
        // The size of det is twice the triangle's area seen from above. Vertical or nearly
        // vertical triangles fall between the two limits and are skipped; the sign depends on the
        // winding, and both windings are accepted.
        if (det > 0.001f) {
            if (u < 0.0f || u > det || v < 0.0f || u + v > det) continue;
        } else if (det < -0.001f) {
            if (u > 0.0f || u < det || v > 0.0f || u + v < det) continue;
        } else {
            continue;
        }
        const float t = MUVECTORDot(e2, q) / det;
        // Negative t is a triangle above the point. Zero, a point lying on the floor, counts as a
        // hit.
        if (t < 0.0f) continue;
        // The highest floor at or below the point wins; on a tie the triangle listed first stays.
        if (t < best) {
            best = t;
            nHitNum = tri;
        }
    }
    if (nHitNum < 0) return noFloor();
    PX_ASSERT(-1 < nHitNum && nHitNum < FloorNum);
    PX_ASSERT(-1 < FloorAttrList_[nHitNum] && FloorAttrList_[nHitNum] < 8);
    if (pHitHeight) *pHitHeight = Pos.y - best;
    if (pHitAttr) *pHitAttr = FloorAttrList_[size_t(nHitNum)];
    if (pNormal) {
        const MUVECTOR& A = FloorVtxList_[size_t(nHitNum) * 3];
        const MUVECTOR& B = FloorVtxList_[size_t(nHitNum) * 3 + 1];
        const MUVECTOR& C = FloorVtxList_[size_t(nHitNum) * 3 + 2];
        MUVECTOR n;
        // The normal follows the winding of the file's vertices and is not turned upwards.
        MUVECTORCross(&n, B - A, C - A);
        MUVECTORNormalize(pNormal, n);
        // A unit vector has squared length 1, so 0.5 separates a good result from one that came
        // out near zero.
        if (MUVECTORLengthSq(*pNormal) < 0.5f) {
            // Vertices near the float range's ends overflow the edges or their
            // product: the same normal in double.
            const double e1[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
            const double e2[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
            const double c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            if (len > 0.0 && std::isfinite(len)) *pNormal = MUVECTOR(float(c[0] / len), float(c[1] / len), float(c[2] / len));
        }
    }
    return true;
}

// ---- [floor pass] ------------------------------------------------------------

void RcCollisionMng::CheckAllRC()
{
    // Leaving here changes nothing on the objects: they keep the height and ground attribute they
    // had.
    if (FloorNum <= 0 || !s_awakeObjects) return;
    std::vector<IRcFloorObject*> objects;
    s_awakeObjects(&objects);
    for (IRcFloorObject* obj : objects) {
        if (obj->GetCircleShadowType() == 0) continue;
        PxSint32 attr = -1;
        ZtMatrix world, node1, m;
        obj->GetFloorProbeMatrices(&world, &node1);
        PxMatrixInit(m);
        PxMatrixMul(m, world);
        PxMatrixMul(m, node1);
        // Elements 12 to 14 are the translation; z is negated to go from the render frame to the
        // stage frame. The ray starts 5 higher, so a floor slightly above the node is still found:
        // with the node at y = 2 it starts at 7 and finds a floor at 4.
        const MUVECTOR probe(m.m[12], m.m[13] + 5.0f, -m.m[14]);
        float height;
        const bool hit = GetHeight(probe, &height, nullptr, &attr);
        // On a miss this stores the no-floor height.
        obj->SetCurrentHeight(height);
        if (obj->IsNoCollision()) continue;   // the height only: no lift, no ground attribute
        // Objects are only raised, never pulled down: with the floor at 4, a y of 3 becomes 4 and
        // a y of 6 stays.
        if (hit && height >= obj->GetLocaterY()) obj->SetLocaterY(height);
        PX_ASSERT(attr < 8);
        // An attached object gets attribute 1 whatever lies below. For the others a miss leaves
        // attr at -1 and the old attribute stays.
        if (obj->IsAttached()) {
            obj->SetGroundAttr(1);
        } else if (attr >= 0) {
            obj->SetGroundAttr(attr);
        }
    }
}

// ---- [geometry] --------------------------------------------------------------

bool RcCollisionMng::Line2Line(const MUVECTOR& S1, const MUVECTOR& E1, const MUVECTOR& S2, const MUVECTOR& E2)
{
    // The sign of d tells on which side of the line AB the point P lies, in X/Z. Segments cross
    // when each one's ends lie on opposite sides of the other; touching or collinear ones give a
    // product of 0 and count as not crossing.
    const auto d = [](const MUVECTOR& A, const MUVECTOR& B, const MUVECTOR& P) {
        return (A.x - B.x) * (P.z - A.z) + (A.z - B.z) * (A.x - P.x);
    };
    return d(S1, E1, S2) * d(S1, E1, E2) < 0.0f && d(S2, E2, S1) * d(S2, E2, E1) < 0.0f;
}

bool RcCollisionMng::LineToCircle(const MUVECTOR& Pos1, const MUVECTOR& Pos2, const MUVECTOR& Circle, float Radius)
{
    const float lx = Pos1.x - Circle.x, lz = Pos1.z - Circle.z;
    const float sx = Pos2.x - Pos1.x, sz = Pos2.z - Pos1.z;
    const float len = std::sqrt(sx * sx + sz * sz);
    const float dx = sx / len, dz = sz / len;
    const float b = 2.0f * (lx * dx + lz * dz);
    const float c = lx * lx + lz * lz - Radius * Radius;
    // Solves s*s + b*s + c = 0 for the distance s along the unit direction. From (-10, 0) to (0,
    // 0) with radius 5 around the origin: b = -20, c = 75, disc = 100, s = 5, which is half the
    // segment.
    const float disc = b * b - 4.0f * c;
    if (disc < 0.0f) return false;
    const float root = std::sqrt(disc);
    float s = (-b - root) / 2.0f;
    // The nearer crossing lies behind the start, so the farther one is tried. A segment wholly
    // inside the circle reaches neither and gives false.
    if (s < 0.0f) s = (root - b) / 2.0f;
    if (s < 0.0f) return false;
    const float f = s / len;
    // A segment of zero length makes these values NaN, and the comparison then answers false.
    return f >= 0.0f && f <= 1.0f;
}

// Returns the squared distance between the segments, so callers compare it with a squared length.
// C1 and C2 are written without a test and must not be null.
float RcCollisionMng::GetClosestLength(const MUVECTOR& P1, const MUVECTOR& Q1, const MUVECTOR& P2, const MUVECTOR& Q2,
                                       MUVECTOR* C1, MUVECTOR* C2)
{
    constexpr float eps = 1.1920929e-7f;
    const MUVECTOR d1 = Q1 - P1, d2 = Q2 - P2, r = P1 - P2;
    const float a = MUVECTORDot(d1, d1), e = MUVECTORDot(d2, d2), f = MUVECTORDot(d2, r);
    float s, t;
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
    } else if (a <= eps) {
        s = 0.0f;
        t = Clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = MUVECTORDot(d1, r);
        if (e <= eps) {
            t = 0.0f;
            s = Clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = MUVECTORDot(d1, d2);
            const float den = a * e - b * b;
            // A den of 0 means parallel segments: s starts at 0 and t is fitted to it.
            s = den != 0.0f ? Clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
            // tn is t times e, so the range test comes before the division. When t has to be
            // clamped, s is computed again for that end of the second segment.
            const float tn = b * s + f;
            if (tn < 0.0f) {
                t = 0.0f;
                s = Clamp(-c / a, 0.0f, 1.0f);
            } else if (tn > e) {
                t = 1.0f;
                s = Clamp((b - c) / a, 0.0f, 1.0f);
            } else {
                t = tn / e;
            }
        }
    }
    *C1 = P1 + d1 * s;
    *C2 = P2 + d2 * t;
    const MUVECTOR diff = *C1 - *C2;
    return MUVECTORDot(diff, diff);
}

float RcCollisionMng::GetLengthLineToPoint(const MUVECTOR& LineStart, const MUVECTOR& LineNormal, const MUVECTOR& Point)
{
    // This is a distance only if LineNormal has unit length; a longer vector scales the result.
    return std::fabs(MUVECTORDot(Point - LineStart, LineNormal));
}
