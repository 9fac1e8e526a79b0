// trvmath: random generators, angle helpers, comparisons, convex clipping and
// the 4x4 helpers. Results are fixed to the bit: built without contraction.
// Sections: [random numbers] [angles] [comparisons] [arrays] [clipping] [matrices]
#include "trvmath.h"

#include "PxError.h"
#include "PxHeap.h"
#include "PxMatrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Stops report this module under its own name.
constexpr const char* kModule = "sys/trvmath";

namespace {

// ---- module state: both generators start at 0 with the program ----
unsigned long long _trv_random_seed = 0;
// Kept apart from the float generator's state, so float draws never shift the sequence of integer
// draws, and the other way round.
unsigned long long _trv_random_seed_int = 0;

// The multiplier leaves remainder 1 when divided by 4 and the added constant is odd, so a state
// runs through all 2^64 values before it repeats.
constexpr unsigned long long kTrvMul = 6364136223846793005ull;

// Advances the given state in place and returns 31 bits, 0..2147483647. The upper half is used
// because the low bits of such a generator repeat in short cycles. From state 0 the new state is
// 1, so the first draw is 0.
unsigned TrvStep(unsigned long long& s)
{
    s = s * kTrvMul + 1;
    return unsigned(s >> 32) & 0x7FFFFFFFu;
}

}  // namespace

// ---- [random numbers] --------------------------------------------------------

unsigned long long TrvRandomSeed(unsigned long long seed)
{
    // Handing back the old state lets a caller run a seeded sequence and then put the former one
    // back.
    const unsigned long long prev = _trv_random_seed;
    _trv_random_seed = seed;
    return prev;
}

// Seeds the integer generator, which also drives TrvRandomDifferentI and MakeRandomTbl.
unsigned long long TrvRandomSeedI(unsigned long long seed)
{
    const unsigned long long prev = _trv_random_seed_int;
    _trv_random_seed_int = seed;
    return prev;
}

float TrvRandom(float max)
{
    const float r = float(TrvStep(_trv_random_seed));
    const float scaled = r * max;
    // The divisor is 2^31, the number of values a draw can have; being a power of two, it adds no
    // rounding of its own in the normal float range.
    return scaled / 2147483648.0f;
}

unsigned TrvRandomI(unsigned max)
{
    // Drawn before max is looked at, so each call moves the sequence by exactly one step whatever
    // the range.
    const unsigned r = TrvStep(_trv_random_seed_int);
    // An empty range would divide by zero: it answers 0.
    return max ? r % max : 0;
}

// Takes one float draw. With max below min the span is negative and the result runs downwards from
// min.
float TrvRandomMinMax(float min, float max) { return min + TrvRandom(max - min); }

unsigned TrvRandomMinMaxI(unsigned min, unsigned max)
{
    // max itself is excluded: 5 and 8 give 5, 6 or 7. The comparison keeps the unsigned difference
    // from wrapping to a huge range when max is below min.
    return min + TrvRandomI(max > min ? max - min : 0);
}

bool TrvRandomB(float rate)
{
    // Needed apart from the comparison below: a draw can be exactly 0, and 0 >= 0 would answer
    // true for a rate of 0.
    if (rate == 0.0f) return false;
    if (rate > 1.0f) return true;
    const float x = TrvRandom(1.0f);
    return rate >= x;
}

unsigned TrvRandomDifferentI(unsigned max, unsigned prev)
{
    PX_ASSERT_AT(prev <= max, kModule);
    unsigned now = TrvRandomI(max);
    // On a hit, a second draw adds 1..max-1, which modulo max can reach every value but prev. With
    // max 4, prev 2 and a second draw of 1: 2 + 1 + 1 = 4, which becomes 0. The second draw is
    // taken only on a hit, so the number of steps the generator makes varies.
    if (now == prev) now = now + TrvRandomI(max - 1) + 1;
    now = max ? now % max : 0;
    PX_ASSERT_AT(prev != now, kModule);
    return now;
}

int MakeRandomTbl(int* pTbl, int num)
{
    PX_ASSERT_AT(pTbl != NULL, kModule);
    PX_ASSERT_AT(0 < num, kModule);
    if (!pTbl) return num;
    for (int i = 0; i < num; ++i) pTbl[i] = i;
    // The table is only ever changed by swaps, so it stays a permutation of 0..num-1. Each entry
    // takes one draw from the integer generator.
    for (int n = 0; n < num; ++n) {
        const int partner = int(TrvRandomI(unsigned(num)));
        const int t = pTbl[n];
        pTbl[n] = pTbl[partner];
        pTbl[partner] = t;
    }
    return num;
}

// ---- [angles] ----------------------------------------------------------------

int AngleGetDiff(int old, int now) { return PxSint16(PxUint32(now) - PxUint32(old)); }

// Uses cot(a) = -tan(a + quarter turn), where 16384 is the quarter turn. For 8192 (45 degrees) the
// tangent is taken at 135 degrees, -1, and the result is 1.
float PxCoTan(int ang)
{
    const float a = float(ang + 16384);
    return -std::tan(a * float(M_PI / 32768.0));
}

ZtQuaternion* QuaternionAngleToQuaternionXYZ(ZtQuaternion* dst, const ZtRotation* src)
{
    // Gives half the angle in radians, as a quaternion needs; the shift drops the lowest bit of an
    // odd angle. 16384, a quarter turn, becomes 8192 and then pi/4.
    const auto rad = [](int angle) { return double(angle >> 1) / 65536.0 * 2.0 * 3.141592653589793; };
    const double hx = rad(src->x), hy = rad(src->y), hz = rad(src->z);
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    // The product qz * qy * qx written out: the turn about x acts first, then y, then z. The terms
    // are formed in double and rounded to float once each.
    dst->w = float(cx * cy * cz + sx * sy * sz);
    dst->x = float(sx * cy * cz - cx * sy * sz);
    dst->y = float(cx * sy * cz + sx * cy * sz);
    dst->z = float(cx * cy * sz - sx * sy * cz);
    return dst;
}

namespace {

// The second angle of the GetAngle family: the factor is the cosine of the
// first angle within 45 degrees of its reference axis, else its sine, so the
// divisor stays away from zero; a negative factor turns the result half round.
template <class Num>
int SecondAngle(int first, Num numerator, float denomCos, float denomSin)
{
    // After adding an eighth of a turn, bit 14 is clear in the quarters around 0 and around the
    // half turn, and set in the two between. First angle 0 gives 8192 and picks the cosine; 16384
    // gives 24576 and picks the sine.
    const bool useCos = ((first + 8192) & 0x4000) == 0;
    const float c = useCos ? ZtCos(first) : ZtSin(first);
    // The length in the first angle's plane is denomCos / cos or denomSin / sin. Multiplying both
    // arguments by c avoids that division and leaves the angle unchanged while c is positive.
    int b = ZtArcTan2(numerator(c), useCos ? denomCos : denomSin);
    // A negative c has flipped the sign of both arguments, which is a half turn; this takes it out
    // again and wraps to 16 bits. For GetAngleYX with (0, 0, -1), c is -1, the arctangent gives a
    // half turn and ax ends as 0.
    if (c < 0.0f) b = PxSint16(PxUint32(b) - 32768u);
    return b;
}

}  // namespace

// Turns the +z axis onto the direction: ax is applied first, then ay, the reverse of the order in
// which they are computed. Length does not matter, as only ratios enter.
void GetAngleYX(float dx, float dy, float dz, int* ax, int* ay)
{
    *ay = ZtArcTan2(dx, dz);
    *ax = SecondAngle(*ay, [&](float c) { return -dy * c; }, dz, dx);
}

// Also for the +z axis, but with ay applied first and then ax, so the angles generally differ from
// those of GetAngleYX.
void GetAngleXY(float dx, float dy, float dz, int* ax, int* ay)
{
    *ax = ZtArcTan2(-dy, dz);
    *ay = SecondAngle(*ax, [&](float c) { return dx * c; }, dz, -dy);
}

// For the +x axis: ay is applied first, then az.
void GetAngleZY(float dx, float dy, float dz, int* ay, int* az)
{
    *az = ZtArcTan2(dy, dx);
    *ay = SecondAngle(*az, [&](float c) { return -dz * c; }, dx, dy);
}

// For the +y axis: az is applied first, then ax.
void GetAngleXZ(float dx, float dy, float dz, int* ax, int* az)
{
    *ax = ZtArcTan2(dz, dy);
    *az = SecondAngle(*ax, [&](float c) { return -dx * c; }, dy, dz);
}

// For the +y axis with the order exchanged: ax is applied first, then az.
void GetAngleZX(float dx, float dy, float dz, int* ax, int* az)
{
    *az = ZtArcTan2(-dx, dy);
    *ax = SecondAngle(*az, [&](float c) { return dz * c; }, dy, -dx);
}

// For the +x axis with the order exchanged: az is applied first, then ay.
void GetAngleYZ(float dx, float dy, float dz, int* ay, int* az)
{
    *ay = ZtArcTan2(-dz, dx);
    *az = SecondAngle(*ay, [&](float c) { return dy * c; }, dx, -dz);
}

// ---- [comparisons] -----------------------------------------------------------

bool IsNearly(double a, double b, double e)
{
    // Also lets equal infinities match; the subtraction below would turn them into NaN and fail.
    if (a == b) return true;
    const double scaled = double(float(std::fabs(a * e)));
    // The tolerance follows a alone, so swapping a and b can change the answer. With e 0.002, a =
    // 1000 accepts 998..1002, while any a within -1..1 uses 0.002 itself.
    const double t = e > scaled ? e : scaled;
    return a - t <= b && b <= a + t;
}

bool IsNearVector(const ZtVector* a, const ZtVector* b, double e)
{
    // Each component has its own tolerance, so the accepted region is a box, not a sphere; w is
    // ignored.
    return IsNearly(a->x, b->x, e) && IsNearly(a->y, b->y, e) && IsNearly(a->z, b->z, e);
}

float ValueNearValue(float now, float to, float move)
{
    PX_ASSERT_AT(0.0 <= move, kModule);
    const float delta = to - now;
    // Returning the target itself prevents overshoot and makes the value land exactly. From 10
    // towards 4 by 3 the steps are 7, then 4.
    if (move >= std::fabs(delta)) return to;
    return delta < 0.0f ? now - move : now + move;
}

float ValueNearZero(float now, float move) { return ValueNearValue(now, 0.0f, move); }

// ---- [arrays] ----------------------------------------------------------------

namespace {

// Exactly num elements in a new block (none for 0); min(old, new) copied.
template <class T>
T* Resize(T* old, int oldNum, int num)
{
    T* block = nullptr;
    if (num > 0) {
        block = static_cast<T*>(PxHeapAlloc(sizeof(T) * size_t(num)));
        const int keep = oldNum < num ? oldNum : num;
        // Elements are copied as they are: a polygon's points pointer moves to the new block and
        // its points are not duplicated. Polygons cut off by shrinking must have been released
        // beforehand.
        for (int i = 0; i < keep; ++i) block[i] = old[i];
        // New elements are zeroed, so a new polygon starts with a null pointer and count 0, which
        // the resize functions take as an empty array.
        for (int i = keep; i < num; ++i) block[i] = T{};
    }
    if (old) PxHeapFree(old);
    return block;
}

}  // namespace

void SetPlane(PlaneType* plane, float nx, float ny, float nz, float d)
{
    plane->n.x = nx;
    plane->n.y = ny;
    plane->n.z = nz;
    plane->d = d;
}

float GetDistancePointToPlane(const PlaneType* plane, const ZtVector* point)
{
    // Signed, and scaled by the length of n: it is a true distance only for a unit normal, though
    // the sign holds for any length.
    return plane->n.x * point->x + plane->n.y * point->y + plane->n.z * point->z - plane->d;
}

bool IsPointBeforePane(const PlaneType* plane, const ZtVector* point)
{
    return GetDistancePointToPlane(plane, point) > 0.0f;
}

bool IsInterSectVectorPlane(ZtVector* dst, const PlaneType* plane, const ZtVector* p0, const ZtVector* p1)
{
    const float dx = p1->x - p0->x, dy = p1->y - p0->y, dz = p1->z - p0->z;
    const float t = plane->n.x * dx + plane->n.y * dy + plane->n.z * dz;
    // Zero when the segment is parallel to the plane or has no length. On a false return dst is
    // left untouched.
    if (t == 0.0f) return false;
    const float np0 = plane->n.x * p0->x + plane->n.y * p0->y + plane->n.z * p0->z;
    const float s = (plane->d - np0) / t;
    // Both ends count as hits. For the plane z = 2 and a segment from z 0 to z 8, s is 2 / 8 =
    // 0.25.
    if (s < 0.0f || s > 1.0f) return false;
    dst->x = p0->x + dx * s;
    dst->y = p0->y + dy * s;
    dst->z = p0->z + dz * s;
    return true;
}

void ResizePlaneArray(PlaneArrayType* array, int num)
{
    if (!array || array->num == num) return;
    array->planes = Resize(array->planes, array->num, num);
    array->num = num > 0 ? num : 0;
}

void ReleasePlaneArray(PlaneArrayType* array) { ResizePlaneArray(array, 0); }

void ResizePointArray(PointArrayType* array, int num)
{
    if (!array || array->num == num) return;
    array->points = Resize(array->points, array->num, num);
    array->num = num > 0 ? num : 0;
}

void ReleasePointArray(PointArrayType* array) { ResizePointArray(array, 0); }

void CopyPointArray(PointArrayType* dst, const PointArrayType* src)
{
    if (!dst || !src || dst == src) return;
    ResizePointArray(dst, src->num);
    for (int i = 0; i < src->num; ++i) dst->points[i] = src->points[i];
}

void AddPointPointArray(PointArrayType* array, const ZtVector* p)
{
    if (!array) return;
    const ZtVector copy = *p;   // p may point into the array being grown
    // Every call moves the points to a new block, so pointers into the array do not survive it.
    ResizePointArray(array, array->num + 1);
    array->points[array->num - 1] = copy;
}

void SwapPointArray(PointArrayType* a, PointArrayType* b)
{
    if (!a || !b || a == b) return;
    // Only pointers and counts change places; no point is copied or reallocated.
    PointArrayType t = *a;
    *a = *b;
    *b = t;
}

void TranlatePointArray(PointArrayType* array, ZtMatrix* m)
{
    if (!array) return;
    for (int i = 0; i < array->num; ++i) CalcPoint4x4(&array->points[i], m, &array->points[i]);
}

void ConvObjectPointArray(PointArrayType* dst, const ObjectType* obj)
{
    if (!dst) {
        PX_ASSERT_AT(0, kModule);
        return;
    }
    ReleasePointArray(dst);
    if (!obj) return;
    for (int i = 0; i < obj->num; ++i) {
        for (int k = 0; k < obj->polygons[i].num; ++k) AddPointPointArray(dst, &obj->polygons[i].points[k]);
    }
}

int SearchSamePointInPointArray(const PointArrayType* array, const ZtVector* p)
{
    if (!array) return -1;
    for (int i = 0; i < array->num; ++i) {
        if (IsNearVector(&array->points[i], p, 0.002)) return i;
    }
    return -1;
}

// Looks among the 2-point polygons for one with an end near p and swaps it into the last place,
// where the caller can remove it by shrinking the object. Returns the matching end, 0 or 1, so the
// other end is 1 - k; -1 if none matches.
int SearchSamePointInObjectAndSwapLast(ObjectType* obj, const ZtVector* p)
{
    if (!obj || obj->num <= 0) return -1;
    for (int i = obj->num - 1; i >= 0; --i) {
        PointArrayType& poly = obj->polygons[i];
        if (poly.num != 2) continue;
        for (int k = 0; k < 2; ++k) {
            if (IsNearVector(&poly.points[k], p, 0.002)) {
                SwapPointArray(&poly, &obj->polygons[obj->num - 1]);
                return k;
            }
        }
    }
    return -1;
}

void ResizeObject(ObjectType* obj, int num)
{
    if (!obj || obj->num == num) return;
    // The dropped polygons' points must be freed first, since Resize frees only the block that
    // holds their pointers.
    for (int i = num < 0 ? 0 : num; i < obj->num; ++i) ReleasePointArray(&obj->polygons[i]);
    obj->polygons = Resize(obj->polygons, obj->num, num);
    obj->num = num > 0 ? num : 0;
}

void ReleaseObject(ObjectType* obj) { ResizeObject(obj, 0); }

void CopyObject(ObjectType* obj, const ObjectType& objIn)
{
    if (!obj || obj == &objIn) return;
    // Frees the old polygons' points before the copy, so objIn must not share its polygon block
    // with obj; ClipObjectByPlane makes a copy of its own for that case.
    ReleaseObject(obj);
    ResizeObject(obj, objIn.num);
    for (int i = 0; i < objIn.num; ++i) CopyPointArray(&obj->polygons[i], &objIn.polygons[i]);
}

void ConvCubeVectorObject(ObjectType* obj, const CubeVectorType* cube)
{
    // All faces wind the same way round: each edge is walked in opposite directions by its two
    // faces, as 0 to 1 in the first and 1 to 0 in the fifth.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    if (!obj || !cube) return;
    ReleaseObject(obj);
    ResizeObject(obj, 6);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) AddPointPointArray(&obj->polygons[f], &cube->vector[kFaces[f][k]]);
    }
}

// ---- [clipping] --------------------------------------------------------------

void ClipPointArrayPlane(const PointArrayType& src, const PlaneType& plane, PointArrayType* dst,
                         PointArrayType* intersect_points)
{
    // A segment or an empty polygon adds nothing, so ClipObjectByPlane sees an empty result and
    // drops it.
    if (src.num <= 2 || !dst) return;
    const auto crossing = [&](int from, int to) {
        ZtVector cut;
        if (!IsInterSectVectorPlane(&cut, &plane, &src.points[from], &src.points[to])) return;
        // The intersection routine writes only x, y and z.
        cut.w = 1.0f;
        AddPointPointArray(dst, &cut);
        if (intersect_points) AddPointPointArray(intersect_points, &cut);
    };
    // Keeps the side behind the plane, points on it included. Each edge contributes its end point,
    // never its start, so a kept corner is not added by both of its edges. The square (0,0),
    // (2,0), (2,2), (0,2) cut at x = 1 with normal +x gives (1,0), (1,2), (0,2), (0,0), with the
    // first two also in intersect_points.
    for (int i = 0; i < src.num; ++i) {
        const int next = (i + 1) % src.num;
        const bool outI = IsPointBeforePane(&plane, &src.points[i]);
        const bool outNext = IsPointBeforePane(&plane, &src.points[next]);
        if (outI && outNext) continue;
        if (outI) {
            crossing(i, next);
            AddPointPointArray(dst, &src.points[next]);
        } else if (!outNext) {
            AddPointPointArray(dst, &src.points[next]);
        } else {
            crossing(i, next);
        }
    }
}

// Closes the hole a cut leaves by chaining the cut segments in inter, end to end, into one new
// polygon of obj. inter is used up on the way. With two segments or fewer no face can be formed.
void AddSection(ObjectType* obj, ObjectType* inter)
{
    if (!obj || !inter || inter->num <= 2) return;
    while (inter->num > 0 && inter->polygons[inter->num - 1].num != 2) ResizeObject(inter, inter->num - 1);
    if (inter->num <= 2) return;
    ResizeObject(obj, obj->num + 1);
    // Taken after obj has grown, because growing moves the polygons to a new block.
    PointArrayType* section = &obj->polygons[obj->num - 1];
    const PointArrayType& first = inter->polygons[inter->num - 1];
    AddPointPointArray(section, &first.points[0]);
    AddPointPointArray(section, &first.points[1]);
    // Frees the block that first refers to, so both of its points had to be copied before this.
    ResizeObject(inter, inter->num - 1);
    // Each pass removes one entry, so the loop ends. For segments AB, BC, CD, DA the section
    // starts as D, A and then gains B, C and D.
    while (inter->num > 0) {
        const ZtVector last = section->points[section->num - 1];
        const int k = SearchSamePointInObjectAndSwapLast(inter, &last);
        if (k >= 0) AddPointPointArray(section, &inter->polygons[inter->num - 1].points[1 - k]);
        ResizeObject(inter, inter->num - 1);
    }
    // The chain of a closed outline ends on its starting point, which is dropped: D, A, B, C, D
    // becomes D, A, B, C.
    ResizePointArray(section, section->num - 1);
}

void ClipObjectByPlane(ObjectType* dst, const ObjectType& src, const PlaneType& plane)
{
    if (src.num <= 0 || !dst) return;
    ObjectType copy = {nullptr, 0};
    const ObjectType* from = &src;
    // Releasing dst would free the polygons still to be read, so clipping an object onto itself
    // works from a deep copy.
    if (src.polygons == dst->polygons) {
        CopyObject(&copy, src);
        from = &copy;
    }
    ReleaseObject(dst);
    ObjectType inter = {nullptr, 0};
    for (int i = 0; i < from->num; ++i) {
        ResizeObject(dst, dst->num + 1);
        ResizeObject(&inter, inter.num + 1);
        ClipPointArrayPlane(from->polygons[i], plane, &dst->polygons[dst->num - 1], &inter.polygons[inter.num - 1]);
        // Nothing was left on the kept side, so the slots added for this polygon are taken back
        // from both objects. A polygon kept whole has an entry without points in inter, which the
        // segment search in AddSection passes over.
        if (dst->polygons[dst->num - 1].num == 0) {
            ResizeObject(dst, dst->num - 1);
            ResizeObject(&inter, inter.num - 1);
        }
    }
    AddSection(dst, &inter);
    ReleaseObject(&inter);
    ReleaseObject(&copy);
}

// ---- [matrices] --------------------------------------------------------------

double D2x2(double a1, double a2, double b1, double b2) { return a1 * b2 - b1 * a2; }

double D3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2, double c3)
{
    // Expands along the first row, a1 b1 c1; a, b and c are the columns.
    return a1 * D2x2(b2, b3, c2, c3) - b1 * D2x2(a2, a3, c2, c3) + c1 * D2x2(a2, a3, b2, b3);
}

void InvMat4x4(ZtMatrix* dst, ZtMatrix* src)
{
    // e(r, c): row r, column c.
    double e[4][4];
    // The whole source is read before dst is written, which is what allows both to be the same
    // matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) e[r][c] = src->m[4 * c + r];
    // Cofactor of (r, c): the 3x3 minor without row r and column c, signed.
    double cof[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double m[3][3];
            // mi and mj count only the rows and columns kept: for r = 1, rows 0, 2 and 3 land in
            // 0, 1 and 2.
            for (int i = 0, mi = 0; i < 4; ++i) {
                if (i == r) continue;
                for (int j = 0, mj = 0; j < 4; ++j) {
                    if (j == c) continue;
                    m[mi][mj++] = e[i][j];
                }
                ++mi;
            }
            // D3x3 takes the minor by columns: (a1 a2 a3) is column 0.
            const double det = D3x3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
            cof[r][c] = ((r + c) & 1) ? -det : det;
        }
    }
    const double det = e[0][0] * cof[0][0] + e[0][1] * cof[0][1] + e[0][2] * cof[0][2] + e[0][3] * cof[0][3];
    const double inv = 1.0 / det;
    // The inverse is the transposed cofactor matrix over the determinant.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) dst->m[4 * c + r] = float(cof[c][r] * inv);
}

void CalcPoint4x4(ZtVector* dst, const ZtMatrix* m, ZtVector* v)
{
    // Treats v as a point with w = 1. All sums are finished in locals before dst is written, so
    // TranlatePointArray can transform in place; dst's w is not set.
    const double x = v->x, y = v->y, z = v->z;
    const double w = m->m[3] * x + m->m[7] * y + m->m[11] * z + m->m[15];
    const double rx = (m->m[0] * x + m->m[4] * y + m->m[8] * z + m->m[12]) / w;
    const double ry = (m->m[1] * x + m->m[5] * y + m->m[9] * z + m->m[13]) / w;
    const double rz = (m->m[2] * x + m->m[6] * y + m->m[10] * z + m->m[14]) / w;
    dst->x = float(rx);
    dst->y = float(ry);
    dst->z = float(rz);
}

void PxMatrixMul4x4Core(ZtMatrix* dst, const ZtMatrix* a, const ZtMatrix* b)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float& out = dst->m[4 * c + r];
            // Forms a * b, so b acts first on a column vector. dst is written while a and b are
            // still being read, hence the need for a distinct dst.
            out = a->m[r] * b->m[4 * c];
            for (int i = 1; i < 4; ++i) out += a->m[4 * i + r] * b->m[4 * c + i];
        }
    }
}

void PxMatrixMul4x4(ZtMatrix* dst, const ZtMatrix* a, const ZtMatrix* b)
{
    ZtMatrix ca, cb;
    if (dst == a) {
        PxMatrixCopy(ca, *a);
        a = &ca;
    }
    // Tested separately from the first case, so squaring a matrix in place, with dst, a and b all
    // the same, copies both inputs.
    if (dst == b) {
        PxMatrixCopy(cb, *b);
        b = &cb;
    }
    PxMatrixMul4x4Core(dst, a, b);
}

void CalcPerspectiveMatrix4x4(ZtMatrix* dst, int fovy, float aspect, float vnear, float vfar)
{
    // Half the vertical angle: a fovy of 16384 (90 degrees) gives a scale of 1.
    const float f = PxCoTan(fovy >> 1);
    for (float& e : dst->m) e = 0.0f;
    dst->m[0] = f / aspect;
    dst->m[5] = f;
    dst->m[10] = (vfar + vnear) / (vnear - vfar);
    dst->m[14] = 2.0f * vfar * vnear / (vnear - vfar);
    // Makes w equal to -z, so the view looks along -z; after the divide z = -vnear maps to -1 and
    // z = -vfar to 1.
    dst->m[11] = -1.0f;
}

ZtVector& VectorInterpolateCatmullRom(ZtVector& out, const ZtVector& p1, const ZtVector& p2, const ZtVector& p3,
                                      const ZtVector& p4, float u)
{
    // Outside 0..1 the result is held at p2 or p3, the ends of the span being interpolated; p1 and
    // p4 only shape the tangents.
    if (u < 0.0f) {
        out = p2;
        return out;
    }
    if (u > 1.0f) {
        out = p3;
        return out;
    }
    const float u2 = u * u, u3 = u2 * u;
    // The weights add up to 1 for every u. They give p2 alone at u = 0 and p3 alone at u = 1; at
    // 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float w1 = -0.5f * u + u2 - 0.5f * u3;
    const float w2 = 1.0f - 2.5f * u2 + 1.5f * u3;
    const float w3 = 0.5f * u + 2.0f * u2 - 1.5f * u3;
    const float w4 = -0.5f * u2 + 0.5f * u3;
    out.x = p1.x * w1 + p2.x * w2 + p3.x * w3 + p4.x * w4;
    out.y = p1.y * w1 + p2.y * w2 + p3.y * w3 + p4.y * w4;
    out.z = p1.z * w1 + p2.z * w2 + p3.z * w3 + p4.z * w4;
    return out;
}
