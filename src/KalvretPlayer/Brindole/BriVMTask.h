// BriVMTask: one running script. It owns the loaded image (debug
// configuration), a value stack, 256 local variables and the instruction and
// sleep counters, and points to the object and global scopes. Update runs
// instructions until the script sleeps or its code ends.
#pragma once
#include "BriFile.h"
#include "BriVMValue.h"

#include <string>

class BriVMTask {
public:
    static constexpr PxUint32 kLocalVarNum = 256;

    BriVMTask();
    ~BriVMTask();
    BriVMTask(const BriVMTask&) = delete;
    BriVMTask& operator=(const BriVMTask&) = delete;

    // Loads the script (a failure is logged; the first Update then stops).
    // Both counters restart at 0; the stack and the locals are kept.
    void CreateFromFile(const std::string& FileName);
    void SetObjectVarMgr(BriVMVariableManager* mgr) { pObjectVarMgr_ = mgr; }
    void SetGlobalVarMgr(BriVMVariableManager* mgr) { pGlobalVarMgr_ = mgr; }

    // 1 while alive (it slept), 0 once its code has ended.
    int Update();

    BriVMStackValue GetLocalVar(PxUint32 No) const { return LocalVarMgr_.GetVar(No); }
    void SetLocalVar(PxUint32 No, const BriVMStackValue& Val) { LocalVarMgr_.SetVar(No, Val); }
    BriVMStackValue GetObjectVar(PxUint32 No) const;
    void SetObjectVar(PxUint32 No, const BriVMStackValue& Val);
    BriVMStackValue GetGlobalVar(PxUint32 No) const;
    void SetGlobalVar(PxUint32 No, const BriVMStackValue& Val);

    // The 16-bit text at byte offset StartPos of the string section, in
    // place. An offset that is odd, outside the section, or whose text has no
    // end inside the section gives an empty text.
    const PxWchar* GetString(PxUint32 StartPos) const;
    PxUint32 GetInstCount() const { return InstCount_; }   // CodeSectionSize_ >> 3; 0 with no image
    void StringBounds(const PxUint8** begin, const PxUint8** end) const;   // the string section
    const InstructBin& GetInst() const { return SrcFile_.CodeSection_[InstCounter_]; }
    const std::string& GetFileName() const { return SrcFileName_; }

    // Tools and the fuzz harness bound a slice; 0 (the default) is no bound.
    // A slice past the bound stops at the level runtime's assertion.
    static void SetStepLimit(PxUint64 steps) { StepLimit_ = steps; }

    // Open to the instruction handlers and the natives.
    BriFile               SrcFile_;
    BriVMVariableManager  LocalVarMgr_;
    BriVMVariableManager* pObjectVarMgr_ = nullptr;
    BriVMVariableManager* pGlobalVarMgr_ = nullptr;
    std::string           SrcFileName_;
    BriVMStack            Stack_;
    PxUint32              InstCounter_ = 0;
    PxUint32              SleepCounter_ = 0;

private:
    bool OwnsImage_ = false;   // a block of its own (debug); pool images are never freed
    PxUint32 InstCount_ = 0;
    PxUint32 StringSize_ = 0;
    static PxUint64 StepLimit_;
};

namespace BriVM {
// Narrow copy of the text at byte offset num: the low byte of each unit, at
// most 4095 characters (longer text is cut), never past the string section.
std::string GetString(const BriVMTask& VM, PxUint32 num);
}  // namespace BriVM
