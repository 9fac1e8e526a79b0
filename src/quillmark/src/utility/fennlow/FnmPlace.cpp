// Placement modules.
#include "FnmPlace.h"

#include "FnkMomServer.h"
#include "PxNumber.h"
#include "QmkHeap.h"

#include <cmath>

using namespace fnm;

// ---- fan: p0 axis, p1 start, p2 end (16-bit angles), p3 distance, p4 mode --------------

_fnmPlaceFanShaped::_fnmPlaceFanShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'F', 'S'));
    Words(this, 5);
}

void _fnmPlaceFanShaped::ExecCalling1st(QmMatrix*, float)
{
    const QmSint32 n = QmSint32(GetNumBirth());
    if (CheckError() || n <= 1) return;
    const int64_t start = S(GetParam(), 1), end = S(GetParam(), 2);
    // Equal ends make a full circle without a leaf on both of them. Extreme
    // words need 64 bits; the angle wraps as angles do.
    const int64_t span = start == end ? 65536 : end - start;
    const int64_t div = start == end ? n : n - 1;
    m_nAng = QmAngle(QmUint32(uint64_t(start + span * int64_t(GetBirthId()) / div)));
}

void _fnmPlaceFanShaped::ExecCallingNow(QmMatrix* m, float TimeRate)
{
    if (CheckError()) return;
    const QmUint32 axis = U(GetParam(), 0);
    const float d = F(GetParam(), 3) * TimeRate;
    if (U(GetParam(), 4) != 0) {
        switch (axis) {
        case 0: QmkMatrixRotateX(m, m_nAng, m); QmkMatrixTranslateZ(m, d, m); break;
        case 1: QmkMatrixRotateY(m, m_nAng, m); QmkMatrixTranslateZ(m, d, m); break;
        case 2: QmkMatrixRotateZ(m, m_nAng, m); QmkMatrixTranslateX(m, d, m); break;
        default: break;
        }
        return;
    }
    const float s = QmkSin(m_nAng) * d, c = QmkCos(m_nAng) * d;
    switch (axis) {
    case 0: QmkMatrixTranslateXYZ(m, 0.0f, s, c, m); break;
    case 1: QmkMatrixTranslateXYZ(m, s, 0.0f, c, m); break;
    case 2: QmkMatrixTranslateXYZ(m, c, s, 0.0f, m); break;
    default: break;
    }
}

// ---- line: p0-p2 start, p3-p5 end ---------------------------------------------------------

_fnmPlaceLineShaped::_fnmPlaceLineShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'L', 'S'));
    m_Pos.Init();
    Words(this, 6);
}

void _fnmPlaceLineShaped::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmVector a = Vec3(GetParam(), 0), b = Vec3(GetParam(), 3);
    const QmUint32 n = GetNumBirth();
    if (n > 1)
        QmkVectorInterpolate(&m_Pos, &a, &b, float(GetBirthId()) / float(n - 1));
    else
        QmkVectorInterpolate(&m_Pos, &a, &b, 0.5f);   // the midpoint of far ends without their sum
}

void _fnmPlaceLineShaped::ExecCallingNow(QmMatrix* m, float)
{
    if (!CheckError()) QmkMatrixTranslate(m, &m_Pos, m);
}

// ---- select location: p0 list of (translation, rotation degrees, scale), p1 type ----------

_fnmPlaceSelectLocation::_fnmPlaceSelectLocation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'S', 'L'));
    QmkMatrixUnit(&m_Mat);
    const _fndMomParam* w = Words(this, 2);
    if (!w || !m_Locations.Bind(_pDataInst, &w[0], 9) || m_Locations.Num() == 0) SetError();
}

// Types above 4 select as type 0.
void _fnmPlaceSelectLocation::_SetRandomParam()
{
    const QmUint32 n = m_Locations.Num();
    switch (U(GetParam(), 1)) {
    case 1: m_uSelected = QmUint32(_fnkGetEasyRndInteger(QmkF32U32(GetMyCounter()) + GetBirthId())) % n; break;
    case 2: m_uSelected = QmUint32(_fnkGetEasyRndInteger(QmkF32U32(GetBranchCounter()) + GetBirthId())) % n; break;
    case 3:
    case 4: m_uSelected = QmkRandomI(n) % n; break;
    default: m_uSelected = GetBirthId() % n; break;
    }
    const _fndMomParam* loc = m_Locations.Words(m_uSelected);
    QmkMatrixUnit(&m_Mat);
    QmkMatrixTranslateXYZ(&m_Mat, F(loc, 0), F(loc, 1), F(loc, 2), &m_Mat);
    QmkMatrixRotateXYZ(&m_Mat, DegToAngle(F(loc, 3)), DegToAngle(F(loc, 4)), DegToAngle(F(loc, 5)), &m_Mat);
    QmkMatrixScaleXYZ(&m_Mat, F(loc, 6), F(loc, 7), F(loc, 8), &m_Mat);
}

void _fnmPlaceSelectLocation::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    _SetRandomParam();
    SetRun();
}

void _fnmPlaceSelectLocation::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError()) return;
    if (CheckUserStatus(0x0001) && U(GetParam(), 1) == 4 && TimeRate != 0.0f) _SetRandomParam();
    SetUserStatus(0x0001);
}

void _fnmPlaceSelectLocation::Exec(QmMatrix* m, float)
{
    if (!CheckError() && CheckRun()) QmkMatrixMul(m, m, &m_Mat);
}

// ---- polygon: p0 closed, p1 count mode, p2 reference direction, p3 vertex list ----------
// Vertex words: x, y, z, count (leaves on the side from it), way.

namespace {

// Lengths and cross products in double: two float points far apart may lie
// farther apart than a float can hold, while every point between them is one.
struct Vec3D {
    double x, y, z;
};

Vec3D Diff(const QmVector& a, const QmVector& b) { return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}; }

double Length(const Vec3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// v at unit length; no length, or none that can be measured, leaves it as it is.
QmVector Unit(const Vec3D& v)
{
    const double len = Length(v);
    if (!(len > 0.0) || !std::isfinite(len)) return QmVector(float(v.x), float(v.y), float(v.z));
    return QmVector(float(v.x / len), float(v.y / len), float(v.z / len));
}

QmVector Unit(const QmVector& v) { return Unit(Vec3D{v.x, v.y, v.z}); }

// unit(a x b)
QmVector UnitCross(const QmVector& a, const QmVector& b)
{
    return Unit(Vec3D{double(a.y) * b.z - double(a.z) * b.y, double(a.z) * b.x - double(a.x) * b.z,
                      double(a.x) * b.y - double(a.y) * b.x});
}

QmVector Cross(const QmVector& a, const QmVector& b)
{
    return QmVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const QmVector& a, const QmVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The rotation taking a to b; nearly opposite vectors turn half about r (or
// an axis across a).
void TwoVectorsToQuaternion(QmQuaternion* q, QmVector a, QmVector b, const QmVector* r)
{
    a = Unit(a);
    b = Unit(b);
    const float d = Dot(a, b);
    if (d >= -0.999f) {
        const QmVector axis = Cross(a, b);
        const float s = std::sqrt((d + 1.0f) * 2.0f);
        QmkQuaternionCreate(q, axis.x / s, axis.y / s, axis.z / s, s * 0.5f);
        return;
    }
    const QmVector x(1.0f, 0.0f, 0.0f);
    QmVector axis = r ? Unit(*r) : (QmkAbs(Dot(a, x)) > 0.999f ? QmVector(0.0f, 1.0f, 0.0f) : Unit(Cross(a, x)));
    QmkQuaternionCreate(q, &axis, 32768);
}

// v turned about axis (as given, not normalised) by angle.
QmVector ArbitraryRotation(const QmVector& axis, QmAngle angle, const QmVector& v)
{
    const float s = QmkSin(angle), c = QmkCos(angle), x = axis.x, y = axis.y, z = axis.z;
    const float m[3][3] = {{c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
                           {x * y * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s},
                           {x * z * (1 - c) - y * s, y * z * (1 - c) + x * s, c + z * z * (1 - c)}};
    return QmVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                    m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

const QmVector kRefDirs[6] = {QmVector(1, 0, 0), QmVector(-1, 0, 0), QmVector(0, 1, 0),
                              QmVector(0, -1, 0), QmVector(0, 0, 1), QmVector(0, 0, -1)};

}  // namespace

_fnmPlacePolygonShaped::_fnmPlacePolygonShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'P', 'P', 'S'));
    m_vPos.Init();
    m_vNormal.Init();
    m_vNormal2.Init();
    m_Rot.Set(0, 0, 0);
    m_Rot.w = 0;
    const _fndMomParam* w = Words(this, 4);
    if (!w || !m_Vertices.Bind(_pDataInst, &w[3], 5)) SetError();
}

_fnmPlacePolygonShaped::~_fnmPlacePolygonShaped() { QmkHeapFree(m_pVertex); }

namespace {

// The runtime's quaternion matrix turns by the quaternion with its z negated
// (its own axis convention); TwoVectorsToQuaternion builds right-handed
// quaternions, so they are handed over with z negated to turn as built.
QmQuaternion ForRuntime(const QmQuaternion& q)
{
    QmQuaternion r;
    QmkQuaternionCreate(&r, q.x, q.y, -q.z, q.w);
    return r;
}

}  // namespace

void _fnmPlacePolygonShaped::_Establishment(const QmVector* up, const QmVector* front)
{
    QmQuaternion q1, q2, q;
    TwoVectorsToQuaternion(&q1, QmVector(0.0f, 1.0f, 0.0f), *up, nullptr);
    QmMatrix r1;
    const QmQuaternion q1r = ForRuntime(q1);
    QmkQuaternionQuaternionToMatrix(&r1, &q1r);
    const QmVector x(1.0f, 0.0f, 0.0f);
    QmVector xt;
    QmkMatrixCalcVector(&xt, &r1, &x);
    const QmVector side = Cross(*up, *front);
    // Nearly opposite, the half turn goes about up: one about front would
    // turn the leaf upside down and face it away from front.
    TwoVectorsToQuaternion(&q2, xt, side, up);
    QmkQuaternionMul(&q, &q2, &q1);
    const QmQuaternion qr = ForRuntime(q);
    QmkQuaternionQuaternionToAngleXYZ(&m_Rot, &qr);
}

void _fnmPlacePolygonShaped::ExecCalling1st(QmMatrix*, float)
{
    const QmUint32 numBirth = GetNumBirth(), birth = GetBirthId();
    if (CheckError() || numBirth < 2) return;
    const bool closed = U(GetParam(), 0) != 0;
    m_nParaNum = QmSint32(m_Vertices.Num());
    if (m_nParaNum < (closed ? 3 : 2)) return;
    const QmSint32 count = m_nParaNum + (closed ? 1 : 0);
    if (!m_pVertex) m_pVertex = static_cast<_stVertex*>(QmkHeapAlloc(sizeof(_stVertex) * size_t(count)));
    if (!m_pVertex) {
        SetError();
        return;
    }
    for (QmSint32 i = 0; i < count; ++i) {
        const _fndMomParam* v = m_Vertices.Words(QmUint32(i % m_nParaNum));
        m_pVertex[i].m_vPos = Vec3(v, 0);
        m_pVertex[i].m_nNum = S(v, 3);
        m_pVertex[i].m_nWay = S(v, 4);
    }
    const QmSint32 sides = count - 1;
    auto sideLen = [&](QmSint32 s) { return Length(Diff(m_pVertex[s + 1].m_vPos, m_pVertex[s].m_vPos)); };
    QmSint32 side = 0;
    double distance = 0.0;
    if (U(GetParam(), 1) != 0) {
        // Authored counts may be any words: their sum needs 64 bits.
        int64_t total = 0;
        bool found = false;
        for (QmSint32 s = 0; s < sides; ++s) {
            const QmSint32 n = m_pVertex[s].m_nNum;
            if (total + n > int64_t(birth)) {
                side = s;
                distance = n > 0 ? double(int64_t(birth) - total) * sideLen(s) / double(n) : 0.0;
                found = true;
                break;
            }
            total += n;
        }
        if (!found) {
            const QmSint32 n = m_pVertex[0].m_nNum;
            distance = n > 0 ? double(int64_t(birth) - total) * sideLen(0) / double(n) : 0.0;
        }
    } else {
        double perimeter = 0.0;
        for (QmSint32 s = 0; s < sides; ++s) perimeter += sideLen(s);
        double t = double(birth) * perimeter / double(closed ? numBirth : numBirth - 1);
        bool found = false;
        for (QmSint32 s = 0; s < sides; ++s) {
            distance = t;
            t -= sideLen(s);
            if (t <= 0.0001f) {
                side = s;
                found = true;
                break;
            }
        }
        if (!found) side = 0;
    }
    if (distance < 0.0001) distance = 0.1;
    const QmVector &from = m_pVertex[side].m_vPos, &to = m_pVertex[side + 1].m_vPos;
    const Vec3D along = Diff(to, from);
    const double len = Length(along);
    const QmVector front = Unit(along);
    const float k = len > 0.0 ? float(distance / len) : 0.0f;
    m_vPos = QmVector(PxLerpFinite(from.x, to.x, k), PxLerpFinite(from.y, to.y, k), PxLerpFinite(from.z, to.z, k));

    const QmUint32 refNo = U(GetParam(), 2);
    const QmVector ref = (refNo < 6 ? kRefDirs[refNo] : kRefDirs[0]) * 10000.0f + m_vPos;
    m_vNormal = UnitCross(front, ref) * 10.0f;
    m_vNormal2 = UnitCross(m_vNormal, front) * 10.0f;
    m_Rot.Set(0, 0, 0);
    QmVector dir = front;
    switch (m_pVertex[side].m_nWay) {
    case 1: break;
    case 2: dir = ArbitraryRotation(m_vNormal2, 16384, front); break;
    case 3: dir = ArbitraryRotation(m_vNormal2, -16384, front); break;
    default: return;
    }
    _Establishment(&m_vNormal2, &dir);
}

void _fnmPlacePolygonShaped::ExecCallingNow(QmMatrix* m, float)
{
    if (CheckError()) return;
    QmkMatrixTranslate(m, &m_vPos, m);
    QmkMatrixRotate(m, &m_Rot, m);
}
