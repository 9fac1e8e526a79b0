// Light, fog and background modules.
#include "FnmEnvSet.h"

#include "QmkEnv.h"
#include "QmkSpangleBase.h"

using namespace fnm;

// p0 not read, p1 colour source (0 the words, else the material colour), p2-p4 colour.
_fnmSpecularLightDirect::_fnmSpecularLightDirect(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'S', 'L', 'D'));
    SetIsDraw();
    Words(this, 5);
}

// Claims a free light record every frame; the environment frees them.
void _fnmSpecularLightDirect::ExecCallingNow(QmMatrix* m, float)
{
    QmkEnv* env = QmkEnvGet();
    if (CheckError() || !env) return;
    const _fndMomParam* w = GetParam();
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // Every check that can fail comes before GetEmptyLightData, so a module that has no colour to
    // give does not use up one of the frame's records.
    if (U(w, 1) != 0 && !s) return;
    _qmkSpangleLightData* light = env->GetEmptyLightData();
    // With no record to be had, the light is left out for this frame and tried again on the next
    // call.
    if (!light) return;
    light->_LightType = 2;
    // The matrix's translation, a position, is what goes into the field named _Direction.
    QmkMatrixGetTranslate(&light->_Direction, m);
    // The word colour has a fourth channel of 0, while the material colour is copied with its own
    // fourth channel.
    if (U(w, 1) == 0)
        light->_Color = QmColorReal{F(w, 2), F(w, 3), F(w, 4), 0.0f};
    else
        light->_Color = *s->GetMaterialColor();
    light->_LightSwitch = 1;
}

_fnmLightIDSetDirect::_fnmLightIDSetDirect(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'A', 'L', 'I'));
    SetIsDraw();
}

// p0 switch, p1 near, p2 far, p3-p5 colour.
_fnmFogSet::_fnmFogSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'F', 'G', 'S'));
    SetIsDraw();
    Words(this, 6);
}

void _fnmFogSet::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    // Only three channels come from the words, so the fourth is fixed at 1.
    const QmColorReal c{F(w, 3), F(w, 4), F(w, 5), 1.0f};
    QmkFogSetSwitch(U(w, 0));
    QmkFogSetColor(&c);
    QmkFogSetRange(F(w, 1), F(w, 2));
}

_fnmBackgroundColorSet::_fnmBackgroundColorSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'B', 'G', 'C'));
}

void _fnmBackgroundColorSet::ExecCallingNow(QmMatrix*, float)
{
    QmkEnv* env = QmkEnvGet();
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // This module reads no parameter words, so the environment and the spangle are all it has to
    // test for.
    if (!env || !s) return;
    const QmColor packed = s->GetMaterialColor()->GetColor();
    env->SetBackColor(&packed);
}
