// The swing-joint physics: the point mass, the bone with its limits and the
// swing joint that ties the two together.
// Sections: [helpers] [point mass] [bone] [swing joint]
#include "kine/qmk_kp4_joint.h"

#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxQuaternion.h"
#include "PxVector.h"
#include "trvmath.h"
#include "zt_harw/ZtScalar.h"

#include <algorithm>
#include <cstdint>

// ---- [helpers] --------------------------------------------------------------------
namespace {

constexpr PxFloat32 kGravity = 0.027222222f;   // world units a frame squared at rate 1
constexpr PxFloat32 kDefaultConnectSpring = 0.1f;
constexpr PxAngle kDefaultLimit = 8192;          // 45 degrees

PxMatrix Identity()
{
    PxMatrix m;
    PxMatrixUnit(m);
    return m;
}

// The identity rotated by PxMatrixRotateXYZ.
PxMatrix RotXYZ(PxAngle x, PxAngle y, PxAngle z)
{
    PxMatrix m = Identity();
    PxMatrixRotateXYZ(m, x, y, z);
    return m;
}

PxVector Rot(const PxMatrix& m, const PxVector& v)
{
    PxVector out(0.0f, 0.0f, 0.0f);
    PxMatrixCalcVector(out, m, v);
    return out;
}

PxMatrix Mul(const PxMatrix& a, const PxMatrix& b)
{
    PxMatrix out;
    PxMatrixMul(out, a, b);
    return out;
}

PxMatrix Inverse(const PxMatrix& m)
{
    PxMatrix out;
    PxMatrixInvert(out, m);
    return out;
}

PxVector Translation(const PxMatrix& m) { return PxVector(m.m[12], m.m[13], m.m[14]); }

PxVector Cross(const PxVector& a, const PxVector& b)
{
    PxVector out(0.0f, 0.0f, 0.0f);
    PxVectorOuterProduct(out, a, b);
    return out;
}

PxAngle Mask16(int a) { return PxAngle(a & 0xFFFF); }

// Angle sums and differences wrap as the 32-bit registers did: the limits
// come from the image and may be anything.
int WrapAdd(int a, int b) { return int(PxUint32(a) + PxUint32(b)); }
bool Beyond(int a, int b) { return ((PxUint32(a) - PxUint32(b)) & 0xFFFFu) > 0x8000u; }

// Truncated toward zero; a value out of range (or not a number, from the
// image's floats) gives the lowest angle, as the math layer's conversions do.
int TruncAngle(float v) { return PxTruncOr<int>(v, INT32_MIN); }

}  // namespace

// ---- [point mass] -----------------------------------------------------------------
CSwingBase::CSwingBase(PxFloat32 weight_, PxFloat32 spring_, PxFloat32 air_regist_, PxFloat32 grav_rate_,
                       SglJointColliData_Work* colliders, PxSint32 count)
    : npos(0.0f, 0.0f, 0.0f), bpos(0.0f, 0.0f, 0.0f), sp(0.0f, 0.0f, 0.0f, 0.0f), weight(weight_), spring(spring_),
      wind(0.0f, 0.0f, 0.0f, 0.0f), air_regist(air_regist_), grav_rate(grav_rate_), col_r(0.1f),
      ex_f(0.0f, 0.0f, 0.0f, 0.0f), is_colcheck(1), m_pColliData(colliders), m_ColNum(count)
{
}

void CSwingBase::PreCalc(const ZtVectorQNGL* pos) { bpos = *pos + sp; }

// Gravity is neither divided by the weight nor turned: it pulls along world
// -Y. A weight of 0 would divide by zero: such a point takes the forces
// undivided.
void CSwingBase::Calc(const ZtVectorQNGL* npos_, const ZtVectorQNGL* defpos)
{
    const PxFloat32 k = 1.0f - air_regist;
    npos = *npos_;
    PxVector a = (*defpos - npos) * spring + ex_f;
    ex_f = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    PxVector c = npos - bpos;
    a *= k;
    c *= k;
    PxVector e = c + a + wind;
    if (weight != 0.0f) e = e / weight;
    e.y -= grav_rate * kGravity * k;
    // Forces past the float range (a spring or an air resistance of 1e38 from
    // the data) would leave a speed that is no number for good: the point
    // comes to rest instead.
    const PxVector next = sp + e;
    sp = PxAllFinite(next.x, next.y, next.z) ? next : PxVector(0.0f, 0.0f, 0.0f, 0.0f);
}

// ---- [bone] -----------------------------------------------------------------------
void CJoint::Init(PxMatrix* list, PxSint32 root, PxSint32 part_)
{
    mtxlist = list;
    rootpart = root;
    part = part_;
    miny = maxy = minz = maxz = 0;
    defx = defy = defz = 0;
    defpos = PxVector(0.0f, 0.0f, 0.0f);
    SetCircleLimit(kDefaultLimit);
    pos = PxVector(len, 0.0f, 0.0f);
    calcmat = Identity();
}

CJoint::CJoint(PxMatrix* list, PxSint32 root, PxSint32 part_, PxSint32 next)
{
    len = (Translation(list[part_]) - Translation(list[next])).Length();
    Init(list, root, part_);
}

CJoint::CJoint(PxMatrix* list, PxSint32 root, PxSint32 part_, PxFloat32 length)
{
    len = length;
    Init(list, root, part_);
}

void CJoint::SetCircleLimit(PxAngle limit_)
{
    limittype = 0;
    limit = limit_;
}

void CJoint::SetSquareLimit(PxAngle miny_, PxAngle maxy_, PxAngle minz_, PxAngle maxz_)
{
    limittype = 1;
    miny = miny_;
    maxy = maxy_;
    minz = minz_;
    maxz = maxz_;
}

// The default roll is a linear measure of the angle between the node's Y
// axis and the Y axis the two rest angles alone would give it (16384 for a
// quarter turn), not an arc cosine.
void CJoint::InitDefPos()
{
    const PxMatrix& p = mtxlist[part];
    const PxMatrix& r = mtxlist[rootpart];
    const PxVector xAxis = Rot(p, PxVector(len, 0.0f, 0.0f));
    pos = Rot(Inverse(r), xAxis);
    int ay = 0, az = 0;
    GetAngleZY(pos.x, pos.y, pos.z, &ay, &az);
    defy = Mask16(ay);
    defz = Mask16(az);
    defpos = pos;
    pos = Rot(RotXYZ(0, defy, defz), PxVector(len, 0.0f, 0.0f));

    const PxVector yAxis = Rot(p, PxVector(0.0f, 1.0f, 0.0f));
    int ay2 = 0, az2 = 0;
    GetAngleZY(xAxis.x, xAxis.y, xAxis.z, &ay2, &az2);
    const PxVector plainY = Rot(RotXYZ(0, ay2, az2), PxVector(0.0f, 1.0f, 0.0f));
    const PxFloat32 dot = plainY.Dot(&yAxis);
    defx = Mask16(0x4000 - TruncAngle(dot * 16384.0f));
    const PxVector turn = Cross(plainY, yAxis);
    if (xAxis.Dot(&turn) < 0.0f) defx = PxAngle(0u - PxUint32(defx));
}

PxMatrix CJoint::RootWorld(const PxMatrix* body) const { return Mul(*body, mtxlist[rootpart]); }

void CJoint::GetPartPos(PxVector* out, const PxMatrix* body) const { *out = Translation(Mul(*body, mtxlist[part])); }

void CJoint::GetPos(PxVector* tip, const PxMatrix* body) const
{
    PxVector node;
    GetPartPos(&node, body);
    *tip = node + Rot(RootWorld(body), pos);
}

void CJoint::GetDefPos(PxVector* tip, const PxMatrix* body) const
{
    PxVector node;
    GetPartPos(&node, body);
    const PxVector rest = Rot(RotXYZ(0, defy, defz), PxVector(len, 0.0f, 0.0f));
    *tip = node + Rot(RootWorld(body), rest);
}

// A target on the node itself leaves no direction: the bone then has none
// either (a zero vector stays zero).
void CJoint::SetPos(const PxVector* target, const PxMatrix* body)
{
    PxVector node;
    GetPartPos(&node, body);
    pos = Rot(Inverse(RootWorld(body)), *target - node);
    pos.Unit();
    pos *= len;
}

PxBool CJoint::Calc(PxBool limitOn, const PxVector* rollVector)
{
    const PxMatrix& r = mtxlist[rootpart];
    bool fired = false;
    if (limittype == 1) {
        int ay = 0, az = 0;
        GetAngleZY(pos.x, pos.y, pos.z, &ay, &az);
        ay = Mask16(ay);
        az = Mask16(az);
        const int dy = ay - defy, dz = az - defz;
        // Each a 16-bit circular comparison of the unclamped value: beyond the bound.
        if (Beyond(maxy, dy)) {
            ay = WrapAdd(maxy, defy);
            fired = true;
        }
        if (Beyond(dy, miny)) {
            ay = WrapAdd(miny, defy);
            fired = true;
        }
        if (Beyond(maxz, dz)) {
            az = WrapAdd(maxz, defz);
            fired = true;
        }
        if (Beyond(dz, minz)) {
            az = WrapAdd(minz, defz);
            fired = true;
        }
        if (limitOn && fired) pos = Rot(RotXYZ(0, ay, az), PxVector(len, 0.0f, 0.0f));
    } else {
        PxVector u = pos, d = defpos;
        u.Unit();
        d.Unit();
        const PxFloat32 cosine = std::clamp(u.Dot(&d), -1.0f, 1.0f);
        if (ZtArcCos(cosine) > limit) {
            // Turned from the rest direction toward the present one; a bone
            // pointing straight back turns about any axis square to the rest.
            PxVector axis = Cross(defpos, pos);
            if (axis.LengthSquare() == 0.0f) {
                axis = Cross(defpos, PxVector(0.0f, 1.0f, 0.0f));
                if (axis.LengthSquare() == 0.0f) axis = Cross(defpos, PxVector(0.0f, 0.0f, 1.0f));
            }
            if (axis.LengthSquare() != 0.0f) {
                PxQuaternion q;
                PxQuaternionCreate(q, axis, limit);
                PxMatrix turn;
                PxQuaternionQuaternionToMatrix(turn, q);
                pos = Rot(turn, defpos);
            }
        }
    }
    const PxVector v = Rot(r, pos);
    int ay = 0, az = 0;
    GetAngleZY(v.x, v.y, v.z, &ay, &az);
    calcmat = RotXYZ(defx, Mask16(ay), Mask16(az));
    int ax = 0, unused = 0;
    if (!rollVector) {
        // The bone's roll follows the reference node's Z axis.
        const PxVector z = Rot(Inverse(calcmat), Rot(r, PxVector(0.0f, 0.0f, 1.0f)));
        GetAngleXY(z.x, z.y, z.z, &ax, &unused);
        PxMatrixRotateX(calcmat, ax);
    } else {
        GetAngleXY(rollVector->x, rollVector->y, rollVector->z, &ax, &unused);
        PxMatrixRotateX(calcmat, -Mask16(ax));
    }
    return fired ? 0 : 1;
}

// ---- [swing joint] ----------------------------------------------------------------
CSwingJoint::CSwingJoint(PxMatrix* list, PxSint32 root, PxSint32 part, PxSint32 next, PxFloat32 weight_,
                         PxFloat32 spring_, PxFloat32 air, PxFloat32 gravity, SglJointColliData_Work* colliders,
                         PxSint32 count, CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left)
    : CSwingBase(weight_, spring_, air, gravity, colliders, count), jnt(new CJoint(list, root, part, next))
{
    Finish(parent, right, left);
}

CSwingJoint::CSwingJoint(PxMatrix* list, PxSint32 root, PxSint32 part, PxFloat32 length, PxFloat32 weight_,
                         PxFloat32 spring_, PxFloat32 air, PxFloat32 gravity, SglJointColliData_Work* colliders,
                         PxSint32 count, CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left)
    : CSwingBase(weight_, spring_, air, gravity, colliders, count), jnt(new CJoint(list, root, part, length))
{
    Finish(parent, right, left);
}

CSwingJoint::~CSwingJoint() { delete jnt; }

void CSwingJoint::Finish(CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left)
{
    m_XRotVec = PxVector(0.0f, 0.0f, 0.0f);
    jnt->InitDefPos();
    SetConnectSwingJoint(parent, right, left, kDefaultConnectSpring);
    m_PushColEnable = 1;
}

void CSwingJoint::SetConnectSwingJoint(CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left, PxFloat32 spring_)
{
    p_sjnt = parent;
    r_sjnt = right;
    l_sjnt = left;
    m_XRotCalcFlag = 0;
    m_RLength = m_LLength = 0.0f;
    m_LRSpring = spring_;
    const PxMatrix identity = Identity();
    PxVector tip, other;
    jnt->GetPos(&tip, &identity);
    if (right) {
        right->jnt->GetPos(&other, &identity);
        m_RLength = (tip - other).Length();
    }
    if (left) {
        left->jnt->GetPos(&other, &identity);
        m_LLength = (tip - other).Length();
    }
}

void CSwingJoint::PreCalc(const PxMatrix* body)
{
    PxVector tip;
    jnt->GetPos(&tip, body);
    CSwingBase::PreCalc(&tip);
    if (m_XRotCalcFlag && r_sjnt && l_sjnt) m_XRotVec = Rot(Inverse(*body), r_sjnt->bpos - l_sjnt->bpos);
}

void CSwingJoint::PreCalc2()
{
    PxVector f(0.0f, 0.0f, 0.0f, 0.0f);
    const struct {
        const CSwingJoint* joint;
        PxFloat32 rest;
    } links[2] = {{r_sjnt, m_RLength}, {l_sjnt, m_LLength}};
    for (const auto& link : links) {
        if (!link.joint) continue;
        PxVector d = bpos - link.joint->bpos;
        const PxFloat32 length = d.Length();
        d.Unit();
        f += d * ((link.rest - length) * m_LRSpring);
    }
    ex_f = f;
}

void CSwingJoint::Calc(const PxMatrix* body)
{
    const bool colliders = m_pColliData && m_ColNum > 0;
    PxVector tip;
    if (is_colcheck && m_PushColEnable && colliders) {
        jnt->GetPos(&tip, body);
        const PxCollisionLine move = {tip, bpos - tip};
        PxFloat32 rate = 0.0f;
        if (SglJointColli_IsHitCollision_Line(m_pColliData, m_ColNum, &move, col_r, &rate))
            bpos = tip + (bpos - tip) * rate;
    }
    jnt->SetPos(&bpos, body);
    if (is_colcheck && colliders) {
        jnt->GetPos(&tip, body);
        PxVector pushed;
        PxFloat32 keep = 0.0f, reflect = 0.0f;
        if (SglJointColli_IsHitCollision_Sphere(m_pColliData, m_ColNum, &tip, col_r, &pushed, &keep, &reflect)) {
            jnt->SetPos(&pushed, body);
            ScaleSpeed(keep);
            const PxVector bounce = (pushed - tip) * reflect;
            AddSpeed(&bounce);
        }
    }
    jnt->Calc(1, m_XRotCalcFlag ? &m_XRotVec : nullptr);
    PxVector now, rest;
    jnt->GetPos(&now, body);
    jnt->GetDefPos(&rest, body);
    CSwingBase::Calc(&now, &rest);
}

void CSwingJoint::SetDefPos()
{
    ex_f = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
    ResetSpeed();
}
