// General script natives the level runtime provides by itself: debug print,
// sleeping, random numbers, string comparison, the two stage-file requests
// that change nothing, and damaging a player through the player manager. Arguments are popped last first; each
// native pushes exactly one result.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"

#include <algorithm>
#include <cstring>

namespace Res = Kalvret::NativeData::Resource;

namespace {

// strcmp of the narrow copies GetString would make of the texts at offsets
// a and b, read in place: the low byte of each unit, up to a zero unit, the
// end of the string section or 4095 characters.
int CompareNarrow(const BriVMTask& VM, PxUint32 a, PxUint32 b)
{
    constexpr PxUint64 kMaxChars = 4095;
    const PxUint8* begin;
    const PxUint8* end;
    VM.StringBounds(&begin, &end);
    const PxUint64 size = begin ? PxUint64(end - begin) : 0;
    // Units a text may use before the section or the length limit ends it.
    const auto room = [&](PxUint32 text) { return text < size ? std::min(kMaxChars, (size - text) / 2) : 0; };
    const PxUint64 roomA = room(a);
    const PxUint64 roomB = room(b);
    const PxUint8* const textA = roomA ? begin + a : nullptr;
    const PxUint8* const textB = roomB ? begin + b : nullptr;
    const PxUint64 both = std::min(roomA, roomB);
    PxUint64 i = 0;
    while (i < both && textA[2 * i] == textB[2 * i] && textA[2 * i] != 0) ++i;
    // The first place the texts differ, or where both have ended.
    const char restA[2] = {i < roomA ? char(textA[2 * i]) : '\0', '\0'};
    const char restB[2] = {i < roomB ? char(textB[2 * i]) : '\0', '\0'};
    return strcmp(restA, restB);   // the C library's answer for that place
}

}  // namespace

int BriVM::BRF_DbgPrint(BriVMTask& VM)
{
    VM.Stack_.Pop();
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BriVM::BRF_Sleep(BriVMTask& VM)
{
    const BriVMStackValue Param[1] = {VM.Stack_.Pop()};
    const PxSint32 frames = Param[0].GetIntVal();
    if (frames >= 0) {
        VM.SleepCounter_ = PxUint32(frames);
    } else {
        const std::string olv = Res::GetNowOlvName();
        KALVRET_LOG("In Olv:%s Sleep(minus value) from ObjectID = %lld", olv.c_str(), (long long)Res::GetTargetObjID());
        PX_ASSERT(Param[0].GetIntVal() >= 0);
        VM.SleepCounter_ = 0;
    }
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BriVM::BRF_Rand(BriVMTask& VM)
{
    const PxUint32 range = PxUint32(VM.Stack_.Pop().GetIntVal());
    const PxUint32 value = Res::g_RandGen.rand();
    // A range of 0 would divide by zero: it yields 0 (the draw is still taken).
    VM.Stack_.Push(BriVMStackValue(int(range ? value % range : 0)));
    return 0;
}

int BriVM::BRF_strcmp(BriVMTask& VM)
{
    const PxUint32 b = PxUint32(VM.Stack_.Pop().GetVal());
    const PxUint32 a = PxUint32(VM.Stack_.Pop().GetVal());
    VM.Stack_.Push(BriVMStackValue(CompareNarrow(VM, a, b)));
    return 0;
}

int BriVM::BRF_SetNextOlvFile(BriVMTask& VM)
{
    VM.Stack_.Pop();
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BriVM::BRF_EndOlv(BriVMTask& VM)
{
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

// Player 0, 1 or 2 (both); the player manager's answer is not passed on.
int BriVM::BRF_Damage(BriVMTask& VM)
{
    const bool force = VM.Stack_.Pop().GetVal() != 0;
    const std::string attack = GetString(VM, PxUint32(VM.Stack_.Pop().GetVal()));
    const PxSint32 player = VM.Stack_.Pop().GetIntVal();
    PlMgr_DamagePlayer(player, attack.c_str(), force);
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}
