// The post effect module.
#include "FnrPostEffectMom.h"

#include "GlareMgr.h"
#include "PEffectMgr.h"
#include "QmkSpangleBase.h"

using namespace fnm;

namespace {

// Types that only switch on at the first frame and are then renewed each frame.
bool IsPlainOn(QmSint32 t) { return (t >= 0 && t <= 16) || (t >= 18 && t <= 21) || t == 24; }

}  // namespace

// p0 the effect type (POSTEFFECT_EFFECT_TYPE_ENUM, 25 the glare, 26 the tone
// glare; -1 and the undrawn types switch everything off).
_app_fnmPostEffect2::_app_fnmPostEffect2(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'A', 'L', 'D'));
    Words(this, 1);
    ClearExternControlParam();
}

void _app_fnmPostEffect2::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 type = S(GetParam(), 0);
    // The two glare types live in a different manager from the rest, so the manager required
    // depends on the type. If it is not available, nothing is switched.
    const PxSint32 kind = type == PEFFECT_TYPE_MAX || type == PEFFECT_TYPE_TONE_GLARE ? FNR_MGR_GLARE : FNR_MGR_PEFFECT;
    if (!FnrNeedMgr(this, GetId(), kind)) return;
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    if (IsPlainOn(type)) {
        mgr.PEffectOn();
        mgr.PEffectOnEach(type);
    } else if (type == PEFFECT_TYPE_MAX) {
        mgr.GlareOn(nullptr);
    } else if (type == PEFFECT_TYPE_TONE_GLARE) {
        mgr.ToneGlareOn(nullptr);
    } else {
        // Switching off reaches the glare too; a missing glare manager just ignores it.
        mgr.PEffectOffAll();
        mgr.GlareOff();
        mgr.ToneGlareOff();
    }
}

void _app_fnmPostEffect2::ExecCallingNow(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 type = S(GetParam(), 0);
    // The slots hold sums, so a setting that nobody sent this frame arrives as 0.0 and is passed
    // on as such, except for the mosaic sizes.
    const float* e = m_pfExtParam.v;
    const FnrGameMgrCalls& mgr = FnrGameMgr();
    // The same types as IsPlainOn except 4, which ExecCalling1st switches on once and this method
    // does not renew.
    const bool renewed = (type >= 0 && type <= 3) || (type >= 5 && type <= 16) || (type >= 18 && type <= 21) || type == 24;
    if (renewed) {
        mgr.PEffectOn();
        mgr.PEffectOnEach(type);
    }
    switch (type) {
    case PEFFECT_TYPE_BLUR:
    case PEFFECT_TYPE_BLUR2:
    case PEFFECT_TYPE_BLUR3:
    case PEFFECT_TYPE_BLUR4: {
        BlurParam p{e[0], e[1]};
        mgr.PEffectSetBlurParam(&p);
        break;
    }
    case PEFFECT_TYPE_MONOCHROME: mgr.PEffectSetMonoParam(e[0]); break;
    case PEFFECT_TYPE_SEPIA: mgr.PEffectSetSepiaParam(e[0]); break;
    case PEFFECT_TYPE_SOLARIZATION: mgr.PEffectSetSolarizationParam(e[0], e[1], e[2]); break;
    case PEFFECT_TYPE_POSTARIZATION: mgr.PEffectSetPostarizationParam(e[0]); break;
    // Each size falls back to 1.0 on its own when nothing positive was sent: slots 0.0 and 8.0
    // give 1.0 and 8.0.
    case PEFFECT_TYPE_MOSAIC: mgr.PEffectSetMosaicParam(e[0] > 0.0f ? e[0] : 1.0f, e[1] > 0.0f ? e[1] : 1.0f); break;
    case PEFFECT_TYPE_LIGHTSCATTERING: {
        // The value initialisation matters for Color, which is filled only when the leaf has a
        // renderable. The slots run Ray 0-2, Mie 3-5, Mg 6, LightScale 7, Vector 8-10 and Depth
        // 11, which uses up all twelve.
        LightScatteringParam p{};
        p.Ray = {e[0], e[1], e[2]};
        p.Mie = {e[3], e[4], e[5]};
        if (QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr)
            p.Color = {s->GetMaterialColorR(), s->GetMaterialColorG(), s->GetMaterialColorB()};
        p.Vector = {e[8], e[9], e[10]};
        p.Mg = e[6];
        p.LightScale = e[7];
        p.Depth = e[11];
        p.DebugFlag = 0.0f;
        mgr.PEffectSetLightScatteringParam(&p);
        break;
    }
    case PEFFECT_TYPE_DOF: {
        const DoFParam p{e[0], e[1], e[2], e[3], e[4]};
        mgr.PEffectSetDoFParam(&p);
        break;
    }
    case PEFFECT_TYPE_MAX:
    case PEFFECT_TYPE_TONE_GLARE: {
        // The glare types are not in the renewed set above, so they are switched on again here
        // each frame before their settings are sent.
        if (type == PEFFECT_TYPE_MAX)
            mgr.GlareOn(nullptr);
        else
            mgr.ToneGlareOn(nullptr);
        // Slot order differs from member order: 0 is the limit, 1 the width and 2 the power,
        // followed by the tone rate in 3 and the tint in 4. Both glare types share these settings.
        GlareParam p{};
        p.GlareWidth = e[1];
        p.GlarePower = e[2];
        p.GlareLimit = e[0];
        mgr.GlareSetParam(&p);
        mgr.GlareSetToneRate(e[3]);
        mgr.GlareSetTint(e[4]);
        break;
    }
    // Types without settings of their own end here, after any renewal above.
    default: break;
    }
}
