// Shared helpers of the geometry modules and their registration.
#include "FnmGeometry.h"

#include "FnkMomServer.h"
#include "FnmBillboardTail.h"
#include "FnmBlurBelt.h"
#include "FnmLensFlare.h"
#include "FnmLineEx.h"
#include "FnmParticleBillboardEx.h"
#include "FnmParticleBillboardND.h"
#include "FnmParticleBillboardPV.h"
#include "FnmSparklingTail.h"
#include "FnmTexScreen.h"
#include "FnmThunder.h"

QmUint32 FnmFitVertexPool(QmUint32 wanted, QmUint32 perItem, const char* who, bool* warned)
{
    const QmUint32 fit = perItem ? FNM_VERTEX_POOL_MAX / perItem : wanted;
    if (wanted <= fit) return wanted;
    if (warned && !*warned) {
        QmkLogPrint("[Fnk][Wrn] %s: %u x %u vertices exceed the vertex pool (%u); %u drawn\n", who, wanted, perItem,
                    FNM_VERTEX_POOL_MAX, fit);
        *warned = true;
    }
    return fit;
}

FnmKeyList::FnmKeyList(FnkDataInst* inst, const _fndMomParam* word)
    : _pInst(inst), _pSet(inst && word ? inst->GetParamSet(word) : nullptr)
{
}

const _fndMomParam* FnmKeyList::Key(QmUint32 i, QmUint32 need) const
{
    if (!_pSet || i >= _pSet->ParamNum) return nullptr;
    const _fndMomParamSet* key = _pInst->GetParamSet(&_pSet->pParam.Get()[i]);
    if (!key || key->ParamNum < need) return nullptr;
    return key->pParam.Get();
}

bool FnmKeyList::AllKeysHave(QmUint32 need) const
{
    for (QmUint32 i = 0; i < Num(); ++i)
        if (!Key(i, need)) return false;
    return Valid();
}

bool FnmAttachGeometryMomentum(FnkMomServer* server)
{
    if (!server) return false;
    bool ok = true;
    ok = server->AttachMomentum(_fnmParticleBillboardEx::SetUp, _fnmParticleBillboardEx::GetId) && ok;
    ok = server->AttachMomentum(_fnmTexScreen::SetUp, _fnmTexScreen::GetId) && ok;
    ok = server->AttachMomentum(_fnmThunder::SetUp, _fnmThunder::GetId) && ok;
    ok = server->AttachMomentum(_fnmLensFlare::SetUp, _fnmLensFlare::GetId) && ok;
    ok = server->AttachMomentum(_fnmBillboardTail::SetUp, _fnmBillboardTail::GetId) && ok;
    ok = server->AttachMomentum(_fnmLineEx::SetUp, _fnmLineEx::GetId) && ok;
    ok = server->AttachMomentum(_fnmParticleBillboardPV::SetUp, _fnmParticleBillboardPV::GetId) && ok;
    ok = server->AttachMomentum(_fnmParticleBillboardND::SetUp, _fnmParticleBillboardND::GetId) && ok;
    ok = server->AttachMomentum(_fnmSparklingTail::SetUp, _fnmSparklingTail::GetId) && ok;
    ok = server->AttachMomentum(_fnmBlurBelt::SetUp, _fnmBlurBelt::GetId) && ok;
    return ok;
}
