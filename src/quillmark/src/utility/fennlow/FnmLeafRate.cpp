// Time rate, detach coordinate and translate wrap.
#include "FnmLeafRate.h"

#include "QmkCamera.h"
#include "QmkEnv.h"

#include <cmath>

using namespace fnm;

_fnmTimeRate::_fnmTimeRate(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'R', 'N'));
}

_fnmTimeRate::~_fnmTimeRate() { ResetLocalTimeRate(); }

void _fnmTimeRate::SetExternControlParam(unsigned ParamNo, float Value)
{
    if (ParamNo == 0) m_pfExtParam += Value;
}

// A frame without senders sets the rate 0; a negative sum keeps the last
// rate, and so does a sum past the float range (an infinite rate would leave
// the leaf's clocks infinite, or no number once the trunk pauses).
void _fnmTimeRate::ExecCallingNow(QmMatrix*, float)
{
    if (m_pfExtParam >= 0.0f && PxIsFinite(m_pfExtParam)) SetLocalTimeRate(m_pfExtParam);
}

// p0 time, p1 counter kind.
_fnmDetachCoordinate::_fnmDetachCoordinate(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'D', 'E', 'C'));
    Words(this, 2);
}

void _fnmDetachCoordinate::Exec(QmMatrix*, float)
{
    if (CheckError() || m_bDone) return;
    // Written as a test for reached: a time that is no number is never reached.
    if (!(GetGTCounter(_GT_COUNTER(S(GetParam(), 1))) >= F(GetParam(), 0))) return;
    DetachCoordinate();
    m_bDone = true;
    SetFinish();
}

// p0-p2 box size (s32; 0 or less: no wrap on that axis), p3 distance of the
// box centre in front of the camera.
_fnmTranslateWrap::_fnmTranslateWrap(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('T', 'R', 'S', 'R'));
    Words(this, 4);
}

namespace {

// Kept periodic with period s around 0, within half a size of it. The whole
// part is taken in double, so that one past the int range is still reduced
// by the size (an int would saturate and leave the leaf far outside the box).
float WrapAxis(float u, QmSint32 s)
{
    if (s <= 0) return u;
    const double whole = std::trunc(double(u));
    const float frac = float(double(u) - whole);
    const double i = std::fmod(whole, double(s));   // the sign of the dividend
    const double half = double(s / 2);
    return float(i > 0.0 ? i - half : i + half) + frac;
}

void DebugBox(const QmVector*, const _fndMomParam*) {}

}  // namespace

void _fnmTranslateWrap::ExecCallingNow(QmMatrix* m, float)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (CheckError() || !cam) return;
    const _fndMomParam* w = GetParam();
    const QmVector eye = *cam->GetPosition();
    QmVector dir = *cam->GetTarget() - eye;
    dir.Unit();
    const QmVector centre = eye + dir * F(w, 3);
    // A distance that is no number or infinite gives no box: nothing wraps.
    if (!PxAllFinite(centre.x, centre.y, centre.z)) return;
    QmVector u;
    QmkMatrixGetTranslate(&u, m);
    u -= centre;
    u.Set(WrapAxis(u.x, S(w, 0)), WrapAxis(u.y, S(w, 1)), WrapAxis(u.z, S(w, 2)));
    const QmVector pos = centre + u;
    QmkMatrixSetTranslate(m, &pos);
    if (IsDebug()) DebugBox(&centre, w);
}
