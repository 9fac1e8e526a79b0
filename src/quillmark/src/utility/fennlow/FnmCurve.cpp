// Shared reads, draws and conversions of the parameter-curve modules.
#include "FnmCurve.h"

#include "FnkMomServer.h"
#include "QmkMath.h"

namespace fnm {

// Empties the list first and fills it only once every entry has resolved to a set of at least
// minWords words, so a failed Bind leaves Num() at 0. A list without entries binds with success.
bool SetList::Bind(FnkDataInst* inst, const _fndMomParam* word, QmUint32 minWords)
{
    _inst = inst;
    _entries = nullptr;
    _num = 0;
    _fndMomParamSet* list = inst && word ? inst->GetParamSet(word) : nullptr;
    if (!list) return false;
    const _fndMomParam* entries = list->ParamNum ? list->pParam.Get() : nullptr;
    for (QmUint32 i = 0; i < list->ParamNum; ++i) {
        _fndMomParamSet* set = inst->GetParamSet(&entries[i]);
        if (!set || set->ParamNum < minWords) return false;
    }
    _entries = entries;
    _num = list->ParamNum;
    return true;
}

const _fndMomParam* SetList::Words(QmUint32 i) const
{
    if (i >= _num) return nullptr;
    // The entry is resolved anew at each call, so the data instance must outlive the list.
    _fndMomParamSet* set = _inst->GetParamSet(&_entries[i]);
    return set && set->ParamNum ? set->pParam.Get() : nullptr;
}

QmUint32 SetList::WordNum(QmUint32 i) const
{
    if (i >= _num) return 0;
    _fndMomParamSet* set = _inst->GetParamSet(&_entries[i]);
    return set ? set->ParamNum : 0;
}

const _fndMomParam* Words(_fnkMomBase* mom, QmUint32 n)
{
    // Asking for 0 words never sets the error, so the result may then be null.
    if (mom->GetParamNum() >= n && (n == 0 || mom->GetParam())) return mom->GetParam();
    mom->SetError();
    return nullptr;
}

QmUint32 Seed(_fnkMomBase* mom, QmSint32 mode)
{
    switch (mode) {
    // Within one whole frame the seed repeats, while two birth indices at the same count get
    // different ones.
    case 0: return QmkF32U32(mom->GetMyCounter()) + mom->GetBirthId();
    case 1: return QmkF32U32(mom->GetBranchCounter()) + mom->GetBirthId();
    default: return 0;
    }
}

QmFloat32 Rnd(QmFloat32 min, QmFloat32 max, QmUint32 seed, QmSint32 mode)
{
    switch (mode) {
    case 0:
    case 1: return PxLerpFinite(min, max, _fnkGetEasyRndFloat(seed));
    // The seed plays no part in these modes, for which Seed gives 0.
    case 2:
    case 3: return QmkRandomRange(min, max);
    default: return 0.0f;
    }
}

}  // namespace fnm
