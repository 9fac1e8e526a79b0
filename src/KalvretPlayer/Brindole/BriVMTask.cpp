// Script tasks: loading, the run loop, scopes and string access.
#include "BriVMTask.h"

#include "BriFileLoader.h"
#include "BriInstruct.h"
#include "KalvretAssert.h"

// Loads a script image, runs it slice by slice through BriInstruct::Run, and gives access to its
// variables and strings. CreateFromFile has to succeed before Update, and the object and global
// managers must be set before those scopes are used. Section sizes are taken once at load, and
// both string readers get their bounds from StringBounds. The step limit is static, so one setting
// applies to every task.
PxUint64 BriVMTask::StepLimit_ = 0;

namespace {

constexpr PxWchar kEmptyText[1] = {0};

}  // namespace

BriVMTask::BriVMTask()
{
    // Locals read before written are integer 0, not leftovers.
    LocalVarMgr_.AllocVariable(kLocalVarNum);
    LocalVarMgr_.ClearVariable();
}

BriVMTask::~BriVMTask()
{
    if (OwnsImage_) BriFileLoader::FreeImage(SrcFile_);
}

void BriVMTask::CreateFromFile(const std::string& FileName)
{
    if (OwnsImage_) BriFileLoader::FreeImage(SrcFile_);
    // The old pointers and the ownership flag are cleared before loading, so an exception from the
    // load cannot make the destructor free the same image twice.
    SrcFile_ = BriFile();
    OwnsImage_ = false;
    SrcFileName_ = FileName;
    SrcFile_ = BriFileLoader::LoadFile(FileName);
    OwnsImage_ = SrcFile_.Header_ && !BriFileLoader::GetUsePool();
    // Sizes as checked at load: the bounds stay with the task.
    InstCount_ = SrcFile_.Header_ ? SrcFile_.Header_->CodeSectionSize_ >> 3 : 0;
    StringSize_ = SrcFile_.Header_ ? SrcFile_.Header_->StringSectionSize_ : 0;
    if (!SrcFile_.Header_) KALVRET_LOG("Load File Faild : %s", FileName.c_str());
    InstCounter_ = 0;
    SleepCounter_ = 0;
}

void BriVMTask::StringBounds(const PxUint8** begin, const PxUint8** end) const
{
    *begin = SrcFile_.StringSection_;
    *end = SrcFile_.StringSection_ + StringSize_;
}

int BriVMTask::Update()
{
    KALVRET_ASSERT(SrcFile_.Header_ != NULL, "%s", "Brindoleファイルが正常にロードされていません。");
    switch (BriInstruct::Run(*this, StepLimit_)) {
    case BriRunEnd::Slept: return 1;
    case BriRunEnd::OutOfSteps:
        KalvretAssertStop(__FILE__, __LINE__, "Steps <= StepLimit_", "%s : no sleep within %llu instructions",
                          SrcFileName_.c_str(), (unsigned long long)StepLimit_);
    case BriRunEnd::Ended: break;
    }
    KALVRET_LOG("Script End");
    return 0;
}

BriVMStackValue BriVMTask::GetObjectVar(PxUint32 No) const
{
    KALVRET_ASSERT0(pObjectVarMgr_ != __null);
    return pObjectVarMgr_->GetVar(No);
}

void BriVMTask::SetObjectVar(PxUint32 No, const BriVMStackValue& Val)
{
    KALVRET_ASSERT0(pObjectVarMgr_ != __null);
    pObjectVarMgr_->SetVar(No, Val);
}

BriVMStackValue BriVMTask::GetGlobalVar(PxUint32 No) const
{
    KALVRET_ASSERT0(pGlobalVarMgr_ != __null);
    return pGlobalVarMgr_->GetVar(No);
}

void BriVMTask::SetGlobalVar(PxUint32 No, const BriVMStackValue& Val)
{
    KALVRET_ASSERT0(pGlobalVarMgr_ != __null);
    pGlobalVarMgr_->SetVar(No, Val);
}

// The result points into the image, so it must not be used after a reload or the task's
// destruction frees that image.
const PxWchar* BriVMTask::GetString(PxUint32 StartPos) const
{
    const PxUint8* begin;
    const PxUint8* end;
    StringBounds(&begin, &end);
    if (!begin || (StartPos & 1u) || StartPos >= PxUint32(end - begin)) return kEmptyText;
    const PxUint8* at = begin + StartPos;
    // An even offset is not enough: the section itself may start at an odd address, and the text
    // is read in place as 16-bit units.
    if (reinterpret_cast<uintptr_t>(at) & 1u) return kEmptyText;
    for (const PxUint8* p = at; end - p >= 2; p += 2) {
        if (p[0] == 0 && p[1] == 0) return reinterpret_cast<const PxWchar*>(at);
    }
    return kEmptyText;
}

std::string BriVM::GetString(const BriVMTask& VM, PxUint32 num)
{
    // One shared buffer, as natives expect: take the copy before the next call.
    static char s_buffer[4096];
    const PxUint8* begin;
    const PxUint8* end;
    VM.StringBounds(&begin, &end);
    size_t n = 0;
    if (begin && num < PxUint64(end - begin)) {
        // Bytes are read singly, so odd offsets work here, unlike in the in-place version. One
        // buffer slot is held back for the terminator.
        for (const PxUint8* p = begin + num; end - p >= 2 && n < sizeof s_buffer - 1; p += 2) {
            const PxUint16 unit = PxUint16(p[0] | (p[1] << 8));
            if (unit == 0) break;
            s_buffer[n++] = char(unit & 0xFF);
        }
    }
    s_buffer[n] = '\0';
    // The explicit length keeps text whose unit has a zero low byte, such as 0x0100, from being
    // cut there.
    return std::string(s_buffer, n);
}
