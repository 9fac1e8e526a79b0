// General script natives the level runtime provides by itself: debug print,
// sleeping, random numbers, string comparison and the two stage-file
// requests that change nothing. Arguments are popped last first; each
// native pushes exactly one result.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "PxError.h"

#include <cstring>

namespace Res = Kalvret::NativeData::Resource;

int BriVM::BRF_DbgPrint(BriVMTask& VM)
{
    VM.Stack_.Pop();
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

int BriVM::BRF_Sleep(BriVMTask& VM)
{
    const BriVMStackValue Param0 = VM.Stack_.Pop();
    const PxSint32 frames = Param0.GetIntVal();
    if (frames >= 0) {
        VM.SleepCounter_ = PxUint32(frames);
    } else {
        const std::string olv = Res::GetNowOlvName();
        KALVRET_LOG("In Olv:%s Sleep(minus value) from ObjectID = %lld", olv.c_str(), (long long)Res::GetTargetObjID());
        PX_ASSERT(Param0.GetIntVal() >= 0);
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
    const std::string textA = GetString(VM, a);
    const std::string textB = GetString(VM, b);
    VM.Stack_.Push(BriVMStackValue(int(strcmp(textA.c_str(), textB.c_str()))));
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
