// The natives stage scripts call on the host (location and collision sets,
// banks, background objects) and the script debug text: MakeStr builds a
// line, DebugDisp stores it.
#include "KalvretStage.h"

#include "BriCallFunc.h"
#include "BriObjectNativeArgs.h"
#include "BriVMTask.h"
#include "zt_harw/ZtPrint.h"

#include <sstream>

namespace morven {

// Bridges stage scripts to the stage host. Natives pop their arguments from the VM stack, the last
// one first, call the host through this pointer if it is set, and push one integer, so the stack
// stays balanced without a host too. MakeStr leaves its text in a shared string that DebugDisp
// copies into a numbered line, so a script calls MakeStr first. The registration at the end ties
// the natives to their numbers and names.
KalvretStage* g_pKalvretStage = nullptr;
// BRF_DebugDisp only overwrites existing entries and does not grow the list, so its size sets how
// many slots scripts can use.
std::vector<BriDebugDisp> g_dbgPrintList;
unsigned g_EnableDebugDisp = 1;

void KalvretStage::debugDisp() const
{
#if PX_DEBUG
    if (!g_EnableDebugDisp) return;
    // Pixels; the printer turns them into character cells. The text is not a format.
    for (const BriDebugDisp& line : g_dbgPrintList) ZtPrint(line.x, line.y, "%s", line.str.c_str());
#endif
}

}  // namespace morven

namespace BriVM {

// Holds the last text built until the next MakeStr, so several DebugDisp calls may store the same
// text.
std::string g_makeStr;

namespace {

// The string argument on top of the stack, narrowed.
std::string PopString(BriVMTask& VM) { return GetString(VM, PxUint32(VM.Stack_.Pop().GetVal())); }

using BriObjectNative::PopFloat;
using BriObjectNative::PopInt;
using BriObjectNative::PushInt;

}  // namespace

// The natives act on the host the game manager prepared; none: nothing happens.
template <typename Op>
int StageCall(BriVMTask& VM, Op op)
{
    // op is called even when the pointer is null, so each lambda has to test it before use.
    op(morven::g_pKalvretStage);
    // The result is 0 whatever op did; a script cannot tell from it whether the call had an
    // effect.
    PushInt(VM, 0);
    return 0;
}

int BRF_StageLoadOlv(BriVMTask& VM)
{
    // Popped before the host is looked at. If that depended on the host, the argument would stay
    // on the stack under the result.
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->loadOlv(name); });
}

int BRF_StageInitOlv(BriVMTask& VM)
{
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->initOlv(name); });
}

int BRF_StageSetOlv(BriVMTask& VM)
{
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->setOlv(name); });
}

int BRF_StageLoadRcf(BriVMTask& VM)
{
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->loadRcf(name); });
}

int BRF_StageSetRcf(BriVMTask& VM)
{
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->setRcf(name); });
}

int BRF_StageRemoveOlv(BriVMTask& VM)
{
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->removeOlv(name); });
}

int BRF_StageRemoveRcf(BriVMTask& VM)
{
    const std::string name = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->removeRcf(name); });
}

int BRF_StageLoadBGObject(BriVMTask& VM)
{
    // Pops run against the script's argument order, which is mesh bank, mesh object, hit bank, hit
    // object. Swapping two of these lines would swap the names without an error, as they are all
    // strings.
    const std::string hitObj = PopString(VM);
    const std::string hitBank = PopString(VM);
    const std::string meshObj = PopString(VM);
    const std::string meshBank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) {
        if (s) s->loadBGObject(meshBank, meshObj, hitBank, hitObj, "", "");
    });
}

int BRF_StageLoadMatAnimBGObject(BriVMTask& VM)
{
    // The material pair comes last in the script's call, so it is popped first; the other four
    // follow as in BRF_StageLoadBGObject.
    const std::string matObj = PopString(VM);
    const std::string matBank = PopString(VM);
    const std::string hitObj = PopString(VM);
    const std::string hitBank = PopString(VM);
    const std::string meshObj = PopString(VM);
    const std::string meshBank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) {
        if (s) s->loadBGObject(meshBank, meshObj, hitBank, hitObj, matBank, matObj);
    });
}

int BRF_StageShowBGObject(BriVMTask& VM)
{
    // Any non-zero value shows the object.
    const PxSint32 show = PopInt(VM);
    const std::string obj = PopString(VM);
    const std::string bank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->ShowBGObject(bank, obj, show != 0); });
}

int BRF_StageSetSkyBGObject(BriVMTask& VM)
{
    const PxSint32 sky = PopInt(VM);
    const std::string obj = PopString(VM);
    const std::string bank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->SetSkyBGObject(bank, obj, sky != 0); });
}

int BRF_StageRemoveBGObject(BriVMTask& VM)
{
    VM.Stack_.Pop();   // the hit pair is passed but not used
    VM.Stack_.Pop();
    // The mesh names lie below the hit pair; without the two pops above, the hit names would be
    // taken for them.
    const std::string obj = PopString(VM);
    const std::string bank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->removeBGObject(bank, obj); });
}

int BRF_StageSetBGObjectAlpha(BriVMTask& VM)
{
    // The script passes bank, object, alpha, frames. With 0 frames the host sets the alpha at once
    // instead of fading.
    const PxSint32 frames = PopInt(VM);
    const float alpha = PopFloat(VM);
    const std::string obj = PopString(VM);
    const std::string bank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) {
        if (s) s->SetBGObjectAlpha(bank, obj, alpha, PxUint32(frames));
    });
}

int BRF_StageSetBGObjectCategory(BriVMTask& VM)
{
    const PxSint32 category = PopInt(VM);
    const std::string obj = PopString(VM);
    const std::string bank = PopString(VM);
    return StageCall(VM, [&](morven::KalvretStage* s) { if (s) s->SetBGObjectCategory(bank, obj, category); });
}

int BRF_StageLoadBank(BriVMTask& VM)
{
    const std::string bank = PopString(VM);
    if (morven::g_pKalvretStage) morven::g_pKalvretStage->loadBank(bank);
    PushInt(VM, 0);
    return 0;
}

int BRF_StageIsLoadBank(BriVMTask& VM)
{
    const std::string bank = PopString(VM);
    // Gives 1 once the bank has arrived, and 0 while it loads, after it failed, or without a host.
    // The query also advances the waiting list, so a script may simply ask again each frame.
    PushInt(VM, morven::g_pKalvretStage && morven::g_pKalvretStage->isLoadBank(bank) ? 1 : 0);
    return 0;
}

int BRF_StageIsLoadAllBank(BriVMTask& VM)
{
    // Gives 1 as soon as no bank is waiting. A failed bank does not keep this at 0, so a script
    // that needs a certain bank should ask for it by name.
    PushInt(VM, morven::g_pKalvretStage && morven::g_pKalvretStage->isLoadBank() ? 1 : 0);
    return 0;
}

int BRF_StageRemoveBank(BriVMTask& VM)
{
    const std::string bank = PopString(VM);
    if (morven::g_pKalvretStage) morven::g_pKalvretStage->removeBank(bank);
    PushInt(VM, 0);
    return 0;
}

int BRF_DebugDisp(BriVMTask& VM)
{
    // The three values are popped in both builds; only the debug build uses them, but the stack
    // must end up the same.
    const PxSint32 y = PopInt(VM);
    const PxSint32 x = PopInt(VM);
    const PxSint32 slot = PopInt(VM);
#if PX_DEBUG
    // Slots outside the list are ignored.
    if (slot >= 0 && size_t(slot) < morven::g_dbgPrintList.size())
        morven::g_dbgPrintList[size_t(slot)] = {slot, x, y, g_makeStr};
#else
    (void)x, (void)y, (void)slot;
#endif
    PushInt(VM, 0);
    return 0;
}

int BRF_MakeStr(BriVMTask& VM)
{
    // n counts pairs of a kind and a value, so n = 2 takes four values from the stack. Zero or a
    // negative n takes none and leaves an empty text.
    const PxSint32 n = PopInt(VM);
    // The 2n values below the count, back in argument order; fewer than that
    // on the stack is the stack's own stop, as popping them one by one would be.
    const size_t count = n > 0 ? size_t(n) * 2 : 0;
    if (count > VM.Stack_.Size()) {
        VM.Stack_.Clear();
        VM.Stack_.Pop();
    }
    std::vector<BriVMStackValue> values(count);
    // For kind0, value0, kind1, value1 the last one comes off first; filling from index 3 down to
    // 0 restores the order, so even indices hold kinds and odd ones values.
    for (size_t i = values.size(); i-- > 0;) values[i] = VM.Stack_.Pop();
    std::ostringstream text;
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        // Kind 0 writes a number, as float or integer by the value's own type, and kind 1 a string
        // looked up in the VM. Another kind writes nothing, though its pair has been consumed.
        const PxSint32 kind = values[i].GetIntVal();
        const BriVMStackValue& value = values[i + 1];
        if (kind == 0) {
            if (value.IsFloat())
                text << value.GetFloatVal();
            else
                text << value.GetVal();
        } else if (kind == 1) {
            text << GetString(VM, PxUint32(value.GetVal()));
        }
    }
    // Assigned only when the whole line is built, replacing the previous text.
    g_makeStr = text.str();
    PushInt(VM, 0);
    return 0;
}

}  // namespace BriVM

namespace morven {

void KalvretStageRegisterNatives()
{
    using namespace BriVM;
    // Each row joins a number, a script name and a function. A number must not be reused:
    // PresentationRegisterNatives fills rows between 100 and 152 through the same call.
    BriSetCallFunc(172, "StageLoadOlv", BRF_StageLoadOlv);
    BriSetCallFunc(173, "StageInitOlv", BRF_StageInitOlv);
    BriSetCallFunc(174, "StageSetOlv", BRF_StageSetOlv);
    BriSetCallFunc(175, "StageLoadRcf", BRF_StageLoadRcf);
    BriSetCallFunc(176, "StageSetRcf", BRF_StageSetRcf);
    BriSetCallFunc(177, "StageLoadBank", BRF_StageLoadBank);
    BriSetCallFunc(178, "StageIsLoadBank", BRF_StageIsLoadBank);
    BriSetCallFunc(179, "StageIsLoadAllBank", BRF_StageIsLoadAllBank);
    BriSetCallFunc(180, "StageLoadBGObject", BRF_StageLoadBGObject);
    BriSetCallFunc(181, "StageLoadMatAnimBGObject", BRF_StageLoadMatAnimBGObject);
    BriSetCallFunc(182, "StageShowBGObject", BRF_StageShowBGObject);
    BriSetCallFunc(183, "StageSetSkyBGObject", BRF_StageSetSkyBGObject);
    BriSetCallFunc(184, "StageRemoveOlv", BRF_StageRemoveOlv);
    BriSetCallFunc(185, "StageRemoveRcf", BRF_StageRemoveRcf);
    BriSetCallFunc(186, "StageRemoveBank", BRF_StageRemoveBank);
    BriSetCallFunc(187, "StageRemoveBGObject", BRF_StageRemoveBGObject);
    // From here the numbers are no longer consecutive, so a new native cannot just take the next
    // number without checking that it is free.
    BriSetCallFunc(211, "StageSetBGObjectAlpha", BRF_StageSetBGObjectAlpha);
    BriSetCallFunc(260, "StageSetBGObjectCategory", BRF_StageSetBGObjectCategory);
    BriSetCallFunc(265, "DebugDisp", BRF_DebugDisp);
    BriSetCallFunc(266, "MakeStr", BRF_MakeStr);
}

}  // namespace morven
