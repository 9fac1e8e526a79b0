// Camera modules.
#include "FnmCamera.h"

#include "QmkCamera.h"
#include "QmkEnv.h"

#include <cmath>

using namespace fnm;

namespace {

// Null without an environment or a camera. Each ExecCallingNow here skips its frame on null;
// _execMode4 has no test of its own and relies on its caller's.
QmkCamera* EnvCamera()
{
    QmkEnv* env = QmkEnvGet();
    return env ? env->GetCamera() : nullptr;
}

QmVector Unit(QmVector v) { return v.Unit(); }

QmVector Cross(const QmVector& a, const QmVector& b)
{
    return QmVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The shortest-arc rotation from one unit vector to another; for opposite
// vectors the identity turned half about y.
void RotationArc(QmMatrix* out, const QmVector& from, const QmVector& to)
{
    // Both inputs must be unit vectors. s is twice the cosine of half the angle, so c / s is the
    // axis times the half angle's sine, and s / 2 is its cosine: for a right angle s is 1.414 and
    // the last component 0.707.
    const QmVector c = Cross(from, to);
    const float s = std::sqrt(2.0f * (from.x * to.x + from.y * to.y + from.z * to.z) + 2.0f);
    QmkMatrixUnit(out);
    // Nearly opposite vectors bring s close to 0 and leave c without a usable axis, so a half
    // turn, 0x8000 of 65536, is taken instead of dividing.
    if (s < 0.01f) {
        QmkMatrixRotateY(out, 0x8000, out);
        return;
    }
    QmQuaternion q;
    QmkQuaternionCreate(&q, c.x / s, c.y / s, c.z / s, s * 0.5f);
    QmkQuaternionQuaternionToMatrix(out, &q);
}

// The camera's up axis in world space, unit length.
QmVector CameraUp(QmkCamera* cam)
{
    // The transposed rotation of the view matrix is its inverse, so column 1 of it is the up axis
    // in the world.
    QmMatrix tr;
    QmkMatrixTranspose(&tr, cam->GetMatrix());
    QmVector y;
    QmkMatrixGetRotateColumn(&y, &tr, 1);
    return Unit(y);
}

void SetBasis(QmMatrix* m, const QmVector& x, const QmVector& y, const QmVector& z, const QmVector& t)
{
    QmkMatrixSetRotateColumn(m, 0, &x);
    QmkMatrixSetRotateColumn(m, 1, &y);
    QmkMatrixSetRotateColumn(m, 2, &z);
    QmkMatrixSetTranslate(m, &t);
}

}  // namespace

// ---- eye, target: p0 non-zero carries the camera's own point by the matrix -------------

_fnmCameraPosition::_fnmCameraPosition(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'C', 'M', 'P'));
    m_vOffset.Init();
    m_CameraPosition.Init();
    Words(this, 1);
}

void _fnmCameraPosition::ExecCallingNow(QmMatrix* m, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    // This reads the point the camera holds now, so unless something resets the camera between
    // frames, the matrix is applied again to last frame's result.
    if (S(GetParam(), 0) != 0) {
        m_vOffset = *cam->GetPosition();
        QmkMatrixCalcPoint(&m_CameraPosition, m, &m_vOffset);
    } else {
        QmkMatrixGetTranslate(&m_CameraPosition, m);
    }
    cam->SetPosition(&m_CameraPosition);
}

_fnmCameraTarget::_fnmCameraTarget(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'C', 'M', 'T'));
    m_CameraTarget.Init();
    Words(this, 1);
}

void _fnmCameraTarget::ExecCallingNow(QmMatrix* m, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    if (S(GetParam(), 0) != 0) {
        const QmVector target = *cam->GetTarget();
        QmkMatrixCalcPoint(&m_CameraTarget, m, &target);
    } else {
        QmkMatrixGetTranslate(&m_CameraTarget, m);
    }
    cam->SetTarget(&m_CameraTarget);
}

// ---- roll (p0 relative) and field of view from the sent degrees ------------------------

_fnmCameraRoll::_fnmCameraRoll(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'C', 'R', 'L'));
    Words(this, 1);
}

void _fnmCameraRoll::SetExternControlParam(unsigned ParamNo, float Value)
{
    // Sent values add up until ClearExternControlParam sets the sum back to 0.
    if (ParamNo == 0) m_pfExtParam += Value;
}

void _fnmCameraRoll::ExecCallingNow(QmMatrix*, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    // Relative mode adds to the roll the camera has now; otherwise the sent degrees are the whole
    // roll, 90 becoming 16384.
    const QmAngle base = S(GetParam(), 0) != 0 ? cam->GetRoll() : 0;
    cam->SetRoll(base + DegToAngle(m_pfExtParam));
}

_fnmScreenPerspective::_fnmScreenPerspective(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'S', 'C', 'P'));
}

void _fnmScreenPerspective::SetExternControlParam(unsigned ParamNo, float Value)
{
    if (ParamNo == 0) m_pfExtParam += Value;
}

void _fnmScreenPerspective::ExecCallingNow(QmMatrix*, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    cam->SetFovy(DegToAngle(m_pfExtParam));
}

// ---- contact lens: p0 mode, p1 distance, p2-p4 point or offset, p5 lowest y, p6 highest y

_fnmCameraContactLens::_fnmCameraContactLens(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'N', 'O'));
    m_Vec.Init();
    QmkMatrixUnit(&m_Mat);
    Words(this, 7);
}

void _fnmCameraContactLens::ExecCalling1st(QmMatrix*, float)
{
    // ExecCallingAfter takes this back through KeepOrStop, unless the module keeps its affection.
    if (!CheckError()) SetRun();
}

void _fnmCameraContactLens::ExecCallingNow(QmMatrix* m, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    const _fndMomParam* w = GetParam();
    const QmVector eye = *cam->GetPosition();
    switch (S(w, 0)) {
    case 0:
    case 1: {
        // Mode 0 looks at the camera's target, mode 1 at the point in words 2 to 4. The lens sits
        // F(w, 1) along that line, and m_Mat turns z along it, away from the eye for a positive
        // distance.
        const QmVector look = S(w, 0) == 0 ? *cam->GetTarget() : Vec3(w, 2);
        const QmVector d = Unit(look - eye) * F(w, 1);
        m_Vec = eye + d;
        RotationArc(&m_Mat, QmVector(0.0f, 0.0f, 1.0f), Unit(d));
        break;
    }
    case 2:
        m_Vec = eye + Vec3(w, 2);
        // The lower bound is applied last, so it wins if the two cross.
        if (m_Vec.y >= F(w, 6)) m_Vec.y = F(w, 6);
        if (m_Vec.y <= F(w, 5)) m_Vec.y = F(w, 5);
        break;
    // Mode 3 writes the matrix whole, so it must skip the translate and multiply below, which
    // build on the leaf's own matrix.
    case 3: _execMode4(m); return;
    default: return;
    }
    QmkMatrixTranslate(m, &m_Vec, m);
    QmkMatrixMul(m, m, &m_Mat);
}

void _fnmCameraContactLens::_execMode4(QmMatrix* m)
{
    QmkCamera* cam = EnvCamera();
    const QmVector eye = *cam->GetPosition();
    QmVector t;
    QmkMatrixGetTranslate(&t, m);
    // The leaf's translation t becomes a world-space offset from the point on the view line. It
    // can push pos off that line, so y and z need not be perpendicular and x has to be normalised.
    const QmVector pos = eye + Unit(*cam->GetTarget() - eye) * F(GetParam(), 1) + t;
    const QmVector y = CameraUp(cam);
    const QmVector z = Unit(eye - pos);
    SetBasis(m, Unit(Cross(y, z)), y, z, pos);
}

// ---- turn to the camera: p0 face type, p1 approach distance, p2 axis ---------------------

_fnmTurnCamera::_fnmTurnCamera(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'C', 'M'));
    Words(this, 3);
    // The leaf runs again in the trunk's re-entry pass, after the camera moved.
    if (l) l->SetNeedsExecRefresh(true);
}

void _fnmTurnCamera::ExecCallingNow(QmMatrix* m, float)
{
    QmkCamera* cam = EnvCamera();
    if (CheckError() || !cam) return;
    const _fndMomParam* w = GetParam();
    QmVector t;
    QmkMatrixGetTranslate(&t, m);
    // v is the way to the eye in world axes, and l below is the same in the leaf's own. The modes
    // that multiply onto m need l, while mode 1 writes world axes and uses v.
    const QmVector v = *cam->GetPosition() - t;
    QmMatrix inv;
    QmkMatrixInvert(&inv, m);
    QmkMatrixUnitTranslate(&inv, &inv);
    QmVector l;
    QmkMatrixCalcVector(&l, &inv, &v);
    switch (S(w, 0)) {
    case 0: {
        QmMatrix r;
        RotationArc(&r, QmVector(0.0f, 0.0f, 1.0f), Unit(l));
        QmkMatrixMul(m, m, &r);
        break;
    }
    case 1: {
        const QmVector y = CameraUp(cam), z = Unit(v);
        SetBasis(m, Unit(Cross(y, z)), y, z, t);
        break;
    }
    default: {
        const QmSint32 axis = S(w, 2);
        // For axes 0 and 1 the angle turns the local z axis to the camera, otherwise the local x
        // axis. About x it is negated, since a positive turn takes z towards -y.
        if (axis == 0)
            QmkMatrixRotateX(m, QmkF32S32(-QmkArcTan2M(l.y, l.z) * QMK_RAD_TO_ANGLE), m);
        else if (axis == 1)
            QmkMatrixRotateY(m, QmkF32S32(QmkArcTan2M(l.x, l.z) * QMK_RAD_TO_ANGLE), m);
        else
            QmkMatrixRotateZ(m, QmkF32S32(QmkArcTan2M(l.y, l.x) * QMK_RAD_TO_ANGLE), m);
        break;
    }
    }
    // t and v were taken before the turn, so the leaf moves straight towards the eye whatever the
    // mode; a negative distance moves it away.
    if (F(w, 1) != 0.0f) {
        const QmVector p = t + Unit(v) * F(w, 1);
        QmkMatrixSetTranslate(m, &p);
    }
}
