// The UV modules.
#include "FnmUv.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkSpangleBase.h"

#include <cmath>

using namespace fnm;

void _fnkVectorToRotation(QmRotation* rot, const QmVector* v) { _fnkVectorToRotation(rot, v->x, v->y, v->z); }

namespace {

QmkSpangleBase* Renderable(_fnkLeafStatus* s) { return s ? s->pSpangle : nullptr; }

// The ranges (r0 from, r1 to, r2 units a degree) joined end to end map the
// angle's size to a value, signed by the angle and wrapped once into 0..1.
float RangeValue(const SetList& list, float deg)
{
    const float a = QmkAbs(deg);
    float start = 0.0f;
    for (QmUint32 i = 0; i < list.Num(); ++i) {
        const _fndMomParam* r = list.Words(i);
        if (F(r, 0) <= a && a <= F(r, 1)) {
            float v = (a - F(r, 0)) * F(r, 2) + start;
            if (deg < 0.0f) v = -v;
            if (v < 0.0f) v += 1.0f;
            else if (v > 1.0f) v -= 1.0f;
            return v;
        }
        start += (F(r, 1) - F(r, 0)) * F(r, 2);
    }
    return 0.0f;
}

float HalfTurnDegrees(QmAngle a)
{
    if (a > 32768) a -= 65536;
    else if (a < -32768) a += 65536;
    return float(a) * kAngleToDeg;
}

}  // namespace

// ---- by camera direction ----------------------------------------------------------------
// p0-p2 a vector (kept, unused), p3 layer, p4 U range list, p5 V range list.

_fnmUvScrollByCameraDirection::_fnmUvScrollByCameraDirection(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('U', 'V', 'C', 'D'));
    m_NormalVec.Init();
    const _fndMomParam* w = Words(this, 6);
    if (!w) {
        m_bShort = true;
        return;
    }
    if (!m_U.Bind(_pDataInst, &w[4], 3) || !m_V.Bind(_pDataInst, &w[5], 3) || !m_U.Num() || !m_V.Num()) SetError();
}

void _fnmUvScrollByCameraDirection::ExecCalling1st(QmMatrix*, float)
{
    if (m_bShort) return;
    m_NormalVec = Vec3(GetParam(), 0);
    SetRun();
}

// Without a camera the last values stay.
void _fnmUvScrollByCameraDirection::ExecCallingNow(QmMatrix*, float)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (CheckError() || !cam) return;
    const QmVector d = *cam->GetPosition() - *cam->GetTarget();
    QmRotation r;
    _fnkVectorToRotation(&r, &d);
    m_fUV[0] = RangeValue(m_U, HalfTurnDegrees(r.y));
    m_fUV[1] = RangeValue(m_V, HalfTurnDegrees(r.x));
}

void _fnmUvScrollByCameraDirection::Exec(QmMatrix*, float)
{
    if (m_bShort || !CheckRun()) return;
    if (QmkSpangleBase* s = Renderable(_pLeafStatus)) s->AddUV(U(GetParam(), 3), m_fUV[0], m_fUV[1]);
    QmkPrint(1, 12, "U:%f V:%f", double(m_fUV[0]), double(m_fUV[1]));
}

// ---- scroll normal: p0, p1 speeds, p2 layer, p3 counter kind ------------------------------

_fnmUvScrollNormal::_fnmUvScrollNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'U', 'V', 'N'));
    Words(this, 4);
}

void _fnmUvScrollNormal::ExecCalling1st(QmMatrix*, float)
{
    if (!CheckError()) SetRun();
}

void _fnmUvScrollNormal::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 3)));
    // An offset past the float range (or of a speed that is no number) has
    // no fraction to take: the last offset stays.
    const float u = F(GetParam(), 0) * t, v = t * F(GetParam(), 1);
    if (std::isfinite(u)) m_fUV[0] = QmkMod(u, 1.0f);
    if (std::isfinite(v)) m_fUV[1] = QmkMod(v, 1.0f);
}

void _fnmUvScrollNormal::Exec(QmMatrix*, float)
{
    if (CheckError() || !CheckRun()) return;
    if (QmkSpangleBase* s = Renderable(_pLeafStatus)) s->AddUV(U(GetParam(), 2), m_fUV[0], m_fUV[1]);
}

// ---- scroll sin: p0 cycle, p1, p2 U bounds, p3, p4 V bounds, p5 start angle, p6 counter ----

_fnmUvScrollSin::_fnmUvScrollSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'U', 'V', 'S'));
    Words(this, 7);
}

void _fnmUvScrollSin::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_fSpeed = Speed(F(w, 0));
    m_fAmplitude[0] = QmkAbs(F(w, 1) - F(w, 2)) * 0.5f;
    m_fAmplitude[1] = QmkAbs(F(w, 3) - F(w, 4)) * 0.5f;
    m_fCenter[0] = (F(w, 1) + F(w, 2)) * 0.5f;
    m_fCenter[1] = (F(w, 3) + F(w, 4)) * 0.5f;
    SetRun();
}

void _fnmUvScrollSin::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const float t = GetGTCounter(_GT_COUNTER(S(GetParam(), 6)));
    const float s = SinDeg(m_fSpeed * t + F(GetParam(), 5));
    m_fUV[0] = m_fAmplitude[0] * s + m_fCenter[0];
    m_fUV[1] = s * m_fAmplitude[1] + m_fCenter[1];
}

// Always layer 0.
void _fnmUvScrollSin::Exec(QmMatrix*, float)
{
    if (CheckError() || !CheckRun()) return;
    if (QmkSpangleBase* s = Renderable(_pLeafStatus)) s->AddUV(0, m_fUV[0], m_fUV[1]);
}

// ---- set: p0 form (0 two values, else four), p1 layer ------------------------------------

_fnmUvSet::_fnmUvSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'U', 'V', 'S'));
    Words(this, 2);
}

void _fnmUvSet::SetExternControlParam(unsigned ParamNo, float Value)
{
    if (ParamNo < 4) m_pfExtParam[ParamNo] += Value;
}

void _fnmUvSet::ClearExternControlParam()
{
    for (QmFloat32& e : m_pfExtParam) e = 0.0f;
}

void _fnmUvSet::ExecCallingNow(QmMatrix*, float)
{
    QmkSpangleBase* s = Renderable(_pLeafStatus);
    if (CheckError() || !s) return;
    const QmFloat32* e = m_pfExtParam;
    if (U(GetParam(), 0) != 0)
        s->SetUV(U(GetParam(), 1), e[0], e[1], e[2], e[3]);
    else
        s->SetUV(U(GetParam(), 1), e[0], e[1]);
}
