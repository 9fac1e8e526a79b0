// The swinging object: the pendulum's step and the renderable that reads the
// object data, owns the colliders and steps it.
// Sections: [pendulum] [renderable] [debug]
#include "kine/sgl_kp4_swingobject.h"

#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxMath.h"
#include "PxQuaternion.h"
#include "PxVector.h"
#include "kine/qmk_kp4_joint_util.h"
#include "trvmath.h"
#include "zt_harw/ZtScalar.h"
#if PX_DEBUG
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

PxMatrix ToPx(const QmMatrix* m)
{
    PxMatrix out;
    std::memcpy(&out, m, sizeof out);
    return out;
}

// Calc's square limit and SetMatrix both turn through here with y at 0, so a clamped position and
// the drawn rotation agree.
PxMatrix RotXYZ(PxAngle x, PxAngle y, PxAngle z)
{
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixRotateXYZ(m, x, y, z);
    return m;
}

PxVector Point(const PxMatrix& m, const PxVector& p)
{
    PxVector out;
    PxMatrixCalcPoint(out, m, p);
    return out;
}

// Beyond the bound in a 16-bit circular comparison of the difference, taken
// in unsigned arithmetic: the bounds come from the image and may be anything.
bool Beyond(PxAngle a, PxAngle b) { return ((PxUint32(a) - PxUint32(b)) & 0xFFFFu) > 0x8000u; }

// Degrees of the image's floats in angle units: PxDegAng's product, with a
// value out of range (or not a number) giving the lowest angle.
PxAngle DegAng(PxFloat32 degrees)
{
    // 65536 units make a full turn, so 90 degrees give 16384.
    return PxTruncOr<PxAngle>(degrees * 182.04445f, INT32_MIN);
}

// v scaled to length len; a zero vector, or one past the float range, keeps
// the rest position. The direction is taken from v scaled to its largest
// component first, so that neither a point far out nor one at the pivot of a
// long pendulum overflows on the way.
PxVector OnSphere(PxVector v, PxFloat32 len)
{
    const PxFloat32 m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0.0f) || !PxIsFinite(m)) return PxVector(0.0f, -len, 0.0f);
    // For v = (3e30, -4e30, 0) and len 10, m is 4e30, u is (0.75, -1, 0) with length 1.25, and the
    // result is (6, -8, 0). Squaring v itself would pass the float range.
    const PxVector u(v.x / m, v.y / m, v.z / m);
    const PxFloat32 l = u.Length();
    return PxVector(u.x / l * len, u.y / l * len, u.z / l * len);
}

}  // namespace

// ---- [pendulum] -------------------------------------------------------------------
CSwingObject::CSwingObject(PxFloat32 len_, PxFloat32 weight_, PxFloat32 spring_, PxFloat32 air, PxFloat32 gravity,
                           SglJointColliData_Work* colliders, PxSint32 count)
    : CSwingBase(weight_, spring_, air, gravity, colliders, count), local_pos(0.0f, -len_, 0.0f), len(len_), ax(0),
      az(0), minx(0), maxx(0), minz(0), maxz(0)
{
    // 8192 angle units are 45 degrees, the cone that holds until one of the limit setters is
    // called.
    SetCircleLimit(8192);
}

void CSwingObject::SetCircleLimit(PxAngle limit_)
{
    limittype = 0;
    limit = limit_;
}

void CSwingObject::SetSquareLimit(PxAngle minx_, PxAngle maxx_, PxAngle minz_, PxAngle maxz_)
{
    limittype = 1;
    minx = minx_;
    maxx = maxx_;
    minz = minz_;
    maxz = maxz_;
}

void CSwingObject::PreCalc(const PxMatrix* body)
{
    // local_pos is where the last Calc or SetDefPos left the weight in the body frame. Carrying it
    // through the new body matrix makes the weight follow the body before the base class predicts
    // from there.
    const PxVector hanging = Point(*body, local_pos);
    CSwingBase::PreCalc(&hanging);
}

void CSwingObject::Calc(const PxMatrix* body)
{
    PxMatrix inverse;
    // Length and limits are rules of the body frame, while the prediction and the collision test
    // are in world space; the step crosses between the two through body and inverse.
    PxMatrixInvert(inverse, *body);
    // The prediction pulled back onto the sphere around the pivot, in the body frame.
    PxVector p = OnSphere(Point(inverse, bpos), len);
    if (is_colcheck) {
        const PxVector q = Point(*body, p);
        PxVector pushed;
        PxFloat32 keep = 0.0f, reflect = 0.0f;
        if (m_pColliData && m_ColNum > 0 &&
            SglJointColli_IsHitCollision_Sphere(m_pColliData, m_ColNum, &q, col_r, &pushed, &keep, &reflect)) {
            // The push takes the weight off its sphere, so it is brought back to length len. The
            // limits follow and have the last word on the position.
            p = OnSphere(Point(inverse, pushed), len);
            ScaleSpeed(keep);
            // A push of 2 units with reflect 0.5 adds a speed of 1 along the push. ScaleSpeed has
            // to come first, or keep would scale the bounce as well.
            const PxVector bounce = (pushed - q) * reflect;
            AddSpeed(&bounce);
        }
    }
    int x = 0, z = 0;
    if (limittype == 1) {
        // The absolute angles, each test on the value the one before left.
        GetAngleZX(-p.x, -p.y, -p.z, &x, &z);
        ax = x;
        az = z;
        bool fired = false;
        // With maxx 0x1000 and ax 0x1800 the 16-bit difference is 0xF800, above 0x8000, so ax is
        // clamped; ax 0x0800 leaves 0x0800 and passes.
        if (Beyond(maxx, ax)) {
            ax = maxx;
            fired = true;
        }
        if (Beyond(ax, minx)) {
            ax = minx;
            fired = true;
        }
        if (Beyond(maxz, az)) {
            az = maxz;
            fired = true;
        }
        if (Beyond(az, minz)) {
            az = minz;
            fired = true;
        }
        // The position is rebuilt from the angles only after a clamp; otherwise p keeps its value
        // without the rounding to whole angle units.
        if (fired) PxMatrixCalcVector(p, RotXYZ(ax, 0, az), PxVector(0.0f, -len, 0.0f));
    } else {
        PxVector n = -p;
        n.Unit();
        const PxVector up(0.0f, 1.0f, 0.0f);
        // Rounding can take the dot product of two unit vectors just past 1, where the arc cosine
        // has no value.
        const PxFloat32 cosine = std::clamp(n.Dot(&up), -1.0f, 1.0f);
        if (ZtArcCos(cosine) > limit) {
            PxVector axis;
            // The axis stands at right angles to the vertical and to the weight's direction, so
            // turning the rest position about it by limit lands on the edge of the cone, on the
            // side the weight was on. With len 10 and limit 8192, a weight level with the pivot
            // ends about 7.07 below it and 7.07 to that side.
            PxVectorOuterProduct(axis, up, n);
            if (axis.LengthSquare() == 0.0f) axis = PxVector(1.0f, 0.0f, 0.0f);   // straight up: any horizontal axis
            PxQuaternion q;
            PxQuaternionCreate(q, axis, limit);
            PxMatrix turn;
            PxQuaternionQuaternionToMatrix(turn, q);
            PxMatrixCalcVector(p, turn, PxVector(0.0f, -len, 0.0f));
        }
        GetAngleZX(-p.x, -p.y, -p.z, &x, &z);
        ax = x;
        az = z;
    }
    local_pos = p;
    const PxVector now = Point(*body, p);
    const PxVector rest = Point(*body, PxVector(0.0f, -len, 0.0f));
    CSwingBase::Calc(&now, &rest);
}

void CSwingObject::SetMatrix(PxMatrix* m) const
{
    const PxMatrix turn = RotXYZ(ax, 0, az);
    PxMatrixMul(*m, turn);
}

void CSwingObject::SetDefPos()
{
    ResetSpeed();
    local_pos = PxVector(0.0f, -len, 0.0f);
    ax = az = 0;
    ex_f = PxVector(0.0f, 0.0f, 0.0f, 0.0f);
}

// ---- [renderable] -----------------------------------------------------------------
SglKp4SwingObject::SglKp4SwingObject(const void* pObjectData, size_t objectSize, const void* pColliData,
                                     size_t colliSize)
    : _pData(nullptr), m_pColliBinary(pColliData), m_pSObject(nullptr), m_pColSrcData(nullptr),
      m_pColDstData(nullptr), m_ColNum(0), m_ResetFlag(0), m_InitFlag(0), m_DebugFlag(0), m_pParam{0, 0, 0}
{
    if (!CreateSglSwingObjectData(&_pData, pObjectData, objectSize)) return;
    m_pParam[0] = _pData->vWindVec.x;
    m_pParam[1] = _pData->vWindVec.y;
    m_pParam[2] = _pData->vWindVec.z;
    // Made before the pendulum, which is constructed with their array and count.
    if (m_pColliBinary)
        MakeColliders(nullptr, GetSglJointCollisionNum(m_pColliBinary, colliSize), m_pColliBinary, colliSize);
    else
        MakeColliders(_pData->pCollisionArray, _pData->nCollision, nullptr, 0);
    const _AppendUserParam& d = *_pData;
    m_pSObject = new CSwingObject(d.fLength, d.fWaight, d.fSpring, d.fAirRegist, d.fGravRate, m_pColDstData, m_ColNum);
    if (d.iLimitType != 0)
        m_pSObject->SetSquareLimit(PxDegAng(PxSint32(d.iMinX)), PxDegAng(PxSint32(d.iMaxX)), PxDegAng(PxSint32(d.iMinZ)),
                                   PxDegAng(PxSint32(d.iMaxZ)));
    else
        m_pSObject->SetCircleLimit(PxDegAng(PxSint32(d.iLimit)));
    m_pSObject->SetColRadius(d.fColRadius);
    // Reached only with a pendulum in place, so the steps that test m_InitFlag can use m_pSObject
    // without a null check.
    m_InitFlag = 1;
    m_ResetFlag = 1;
}

SglKp4SwingObject::~SglKp4SwingObject()
{
    // The pendulum holds a pointer to the collider array, so it goes first.
    delete m_pSObject;
    FreeColliders();
    DestroySglSwingObjectData(&_pData);
}

void SglKp4SwingObject::FreeColliders()
{
    SglJointColli_FreeSet(&m_pColSrcData, &m_pColDstData, &m_ColNum);
}

// From the records in memory or, with image, from the collision image in place.
void SglKp4SwingObject::MakeColliders(const SglJointCollision* list, PxSint32 count, const void* image, size_t size)
{
    SglJointColli_MakeSet(list, count, image, size, &m_pColSrcData, &m_pColDstData, &m_ColNum);
}

PxVector SglKp4SwingObject::Wind(QmkSpangleBase* parent, const PxMatrix& body) const
{
    return SglKp4RandomWind(m_pParam, _pData->iWindType, parent, body);
}

void SglKp4SwingObject::Pre(QmkSpangleBase* parent)
{
    if (CheckError() || !m_InitFlag) return;
    const PxMatrix body = ToPx(GetMatrixPtr());
    const PxVector w = Wind(parent, body);
    m_pSObject->SetWind(&w);
    m_pSObject->PreCalc(&body);
}

void SglKp4SwingObject::Exec(QmkSpangleBase* parent)
{
    if (CheckError() || !m_InitFlag) return;
    // Calc tests against m_pColDstData, so the colliders must be brought to this frame before it
    // runs.
    SglJointColli_UpdateColliData(m_pColDstData, m_pColSrcData, m_ColNum, parent, this);
    const PxMatrix body = ToPx(GetMatrixPtr());
    m_pSObject->Calc(&body);
    // Coming after Calc, the reset discards the angles and speed of the first step, so the first
    // pose drawn hangs straight down.
    if (m_ResetFlag) {
        m_ResetFlag = 0;
        m_pSObject->SetDefPos();
    }
#if PX_DEBUG
    if (!m_DebugFlag) return;
    PxMatrix m = body;
    m_pSObject->SetMatrix(&m);
    SglKp4SwingObjectDebugColDisp(&m, m_pSObject);
    SglJointColDebugColDisp(m_pColDstData, m_ColNum, -1);
    PxVector wind(m_pParam[0], m_pParam[1], m_pParam[2]);
    if (_pData->iWindType == 1 && parent) PxMatrixCalcVector(wind, ToPx(parent->GetMatrixPtr()), PxVector(wind));
    else if (_pData->iWindType == 2) PxMatrixCalcVector(wind, body, PxVector(wind));
    SglJointColDebugWindDisp(&m, &wind);
#endif
}

void SglKp4SwingObject::GetDrawMatrix(PxMatrix* matrix) const
{
    // On this return matrix is left untouched, so the caller cannot count on it being set.
    if (CheckError() || !m_InitFlag) return;
    const _AppendUserParam& d = *_pData;
    *matrix = ToPx(&_Matrix);
    // Each operation works inside the frame the earlier ones made: the object is scaled, rotated
    // and offset first, and the swing then carries the result around the pivot. Applying the
    // offset before the swing would move the pivot.
    m_pSObject->SetMatrix(matrix);
    PxMatrixTranslate(*matrix, PxVector(d.vTransVec.x, d.vTransVec.y, d.vTransVec.z));
    const PxRotation r(DegAng(d.vRotateVec.x), DegAng(d.vRotateVec.y), DegAng(d.vRotateVec.z));
    PxMatrixRotate(*matrix, r);
    PxMatrixScale(*matrix, PxVector(d.vScaleVec.x, d.vScaleVec.y, d.vScaleVec.z));
}

// ---- [debug] ----------------------------------------------------------------------
#if PX_DEBUG
void SglKp4SwingObject::SetDebugCollisionData(const SglJointCollision* list, PxSint32 count)
{
    MakeColliders(list, count, nullptr, 0);
    // The pendulum is null after a refused image; otherwise it still holds the earlier array and
    // must be pointed at the new one.
    if (m_pSObject) m_pSObject->SetColDataPtr(m_pColDstData, m_ColNum);
}

void SglKp4SwingObjectDebugColDisp(const PxMatrix* m, const CSwingObject* pendulum)
{
    DvEnv* env = DvEnvGet();
    if (!env) return;
    PxMatrix draw = *m;
    // m must already carry the swing turn: the weight then lies straight down its y axis at the
    // pendulum's length.
    PxMatrixTranslateY(draw, -pendulum->GetLength());
    PxUint32 zOpaque = 0, zTranslucent = 0;
    env->GetZBufferTest(&zOpaque, &zTranslucent);
    const PxUint16 group = env->GetSortGroup();
    env->SetZBufferTest(0, 0);
    env->SetSortGroup(PxUint16(group + 10));
    env->SetCurrentMatrix(&draw);
    DvCapsuleData cap;
    cap.pos0 = cap.pos1 = PxVector(0.0f, 0.0f, 0.0f);
    const PxFloat32 r = pendulum->GetColRadius();
    cap.rad = PxVector(r, r, r);
    cap.col = 0xFF00FF00u;
    cap.div_l = cap.div_s = 5;
    DvLine3DDrawCapsule(&cap, true);
    env->SetZBufferTest(zOpaque, zTranslucent);
    env->SetSortGroup(group);
}
#endif
