// The task tree: every manager and game object that acts over time is a
// VlTask owned by one VlTaskSystem. Each frame runs the passes Pre, Main,
// Draw, Post and CleanUp over the tree in creation order, depth first, with a
// hook before and after the children. Kill only marks a task; CleanUp deletes
// it once it and everything below it agree (QueryDestroy).
#pragma once
#include "PxBase.h"

class VlTaskSystem;

// Condition bits of a task.
enum : PxUint32 {
    VL_TASK_KILLED        = 0x80000000u,
    VL_TASK_DELETING      = 0x40000000u,  // set by Delete: the destructor leaves links alone
    VL_TASK_STOP_PRE      = 0x08000000u,
    VL_TASK_STOP_MAIN     = 0x04000000u,
    VL_TASK_STOP_POST     = 0x02000000u,
    VL_TASK_STOP_CH_PRE   = 0x00800000u,
    VL_TASK_STOP_CH_MAIN  = 0x00400000u,
    VL_TASK_STOP_CH_DRAW  = 0x00200000u,
    VL_TASK_STOP_CH_POST  = 0x00100000u,
    VL_TASK_DRAW_MASK     = 0x0000FFFFu,  // own Draw runs when (mode & mask) == 0
    VL_TASK_SLEEP_MASK    = 0x0EF08000u,
    VL_TASK_DRAW_MODE     = 0x8000u,      // the normal Draw pass's mode
    VL_TASK_PAUSE         = 0x0E000000u,  // own Pre, Main and Post
    VL_TASK_PAUSE_CHILD   = 0x00D00000u,  // the children's Pre, Main and Post passes
};

class VlTask : public PxBase {
public:
    explicit VlTask(VlTaskSystem* system);  // a top-level task, appended last
    explicit VlTask(VlTask* parent);        // a child task, appended as the last child
    ~VlTask() override;

    virtual void Pre() {}
    virtual void PreOut() {}
    virtual void Main() {}
    virtual void MainOut() {}
    virtual void Draw() {}
    virtual void DrawOut() {}
    virtual void Post() {}
    virtual void PostOut() {}
    virtual PxBool QueryDestroy() { return PX_TRUE; }
    virtual PxSint32 Signal(int) { return 0; }
    virtual VlTask* Kill();

    void KillChild();
    void KillFamily();   // deepest tasks are marked first
    void Sleep() { _mt_condition |= VL_TASK_SLEEP_MASK; }
    void Awake() { _mt_condition &= ~VL_TASK_SLEEP_MASK; }
    PxUint32 CheckKill() const { return _mt_condition & VL_TASK_KILLED; }

    // Single passes switched off and on: the task's own hooks of a pass (its
    // Draw through the normal pass's mode bit), or its children's pass.
    void StopPre() { SetCondition(VL_TASK_STOP_PRE); }
    void ResumePre() { ResetCondition(VL_TASK_STOP_PRE); }
    void StopMain() { SetCondition(VL_TASK_STOP_MAIN); }
    void ResumeMain() { ResetCondition(VL_TASK_STOP_MAIN); }
    void StopDraw() { SetCondition(VL_TASK_DRAW_MODE); }
    void ResumeDraw() { ResetCondition(VL_TASK_DRAW_MODE); }
    void StopPost() { SetCondition(VL_TASK_STOP_POST); }
    void ResumePost() { ResetCondition(VL_TASK_STOP_POST); }
    void StopPreChild() { SetCondition(VL_TASK_STOP_CH_PRE); }
    void ResumePreChild() { ResetCondition(VL_TASK_STOP_CH_PRE); }
    void StopMainChild() { SetCondition(VL_TASK_STOP_CH_MAIN); }
    void ResumeMainChild() { ResetCondition(VL_TASK_STOP_CH_MAIN); }
    void StopDrawChild() { SetCondition(VL_TASK_STOP_CH_DRAW); }
    void ResumeDrawChild() { ResetCondition(VL_TASK_STOP_CH_DRAW); }
    void StopPostChild() { SetCondition(VL_TASK_STOP_CH_POST); }
    void ResumePostChild() { ResetCondition(VL_TASK_STOP_CH_POST); }
    // A paused task keeps drawing but runs none of its own Pre, Main or Post;
    // a paused subtree the same for everything below the task.
    void Pause() { SetCondition(VL_TASK_PAUSE); }
    void UnPause() { ResetCondition(VL_TASK_PAUSE); }
    void PauseChild() { SetCondition(VL_TASK_PAUSE_CHILD); }
    void UnPauseChild() { ResetCondition(VL_TASK_PAUSE_CHILD); }

    PxBool CheckStopPre() const { return Has(VL_TASK_STOP_PRE); }
    PxBool CheckStopMain() const { return Has(VL_TASK_STOP_MAIN); }
    PxBool CheckStopDraw() const { return Has(VL_TASK_DRAW_MODE); }
    PxBool CheckStopPost() const { return Has(VL_TASK_STOP_POST); }
    PxBool CheckStopPreChild() const { return Has(VL_TASK_STOP_CH_PRE); }
    PxBool CheckStopMainChild() const { return Has(VL_TASK_STOP_CH_MAIN); }
    PxBool CheckStopDrawChild() const { return Has(VL_TASK_STOP_CH_DRAW); }
    PxBool CheckStopPostChild() const { return Has(VL_TASK_STOP_CH_POST); }
    PxBool CheckPause() const { return Has(VL_TASK_PAUSE); }
    PxBool CheckPauseChild() const { return Has(VL_TASK_PAUSE_CHILD); }

    // Depth-first in chain order over node's subtree, or over every top-level
    // subtree when node is null. Search skips killed tasks; CheckExist does not.
    VlTask* Search(PxUint32 id, VlTask* node = nullptr) const;
    VlTask* CheckExist(PxUint32 id, VlTask* node = nullptr) const;

    PxUint32 GetId() const { return _mt_id; }
    PxUint32 GetCondition() const { return _mt_condition; }
    void SetCondition(PxUint32 bits) { _mt_condition |= bits; }
    void ResetCondition(PxUint32 bits) { _mt_condition &= ~bits; }
    VlTask* GetChild() const { return _mt_child; }
    VlTask* GetNext() const { return _mt_next; }
    VlTask* GetParent() const { return _mt_parent; }
    VlTaskSystem* GetSystem() const { return _mt_system; }
    PxSint32 GetSignalCode() const { return _mt_signalcode; }
    void SetSignalCode(PxSint32 code) { _mt_signalcode = code; }
    static PxSint32 GetTaskNumber() { return _mt_task_number; }

    // One task and its subtree, without its siblings.
    void DrawEntryOne(PxUint32 mode);

private:
    friend class VlTaskSystem;

    PxBool Has(PxUint32 bits) const { return (_mt_condition & bits) == bits ? PX_TRUE : PX_FALSE; }
    void Unlink();
    void Delete();
    PxBool QuerySubtree();

    PxUint32      _mt_id;
    PxUint32      _mt_condition;
    PxSint32      _mt_signalcode;
    VlTask*       _mt_child;
    VlTask*       _mt_next;
    VlTask*       _mt_prev;    // previous sibling; the parent for a first child
    VlTask*       _mt_parent;
    VlTaskSystem* _mt_system;

    static PxSint32 _mt_task_number;
};

class VlTaskSystem : public PxBase {
public:
    enum _systemStatus {
        STATUS_Over = 0,
        STATUS_Pre = 1,
        STATUS_Main = 2,
        STATUS_Draw = 3,
        STATUS_Post = 4,
        STATUS_CleanUp = 5,
    };

    VlTaskSystem();
    ~VlTaskSystem() override;

    VlTask* GetRootTask() const { return _mt_root; }
    void ExecPre();
    void ExecMain();
    void ExecDraw();
    void ExecPost();
    void ExecCleanUp();
    void ExecCleanUp2();   // deletes killed tasks without asking them
    void KillAllTask();

    PxSint32 GetTaskCounter() const { return _mt_task_counter; }
    _systemStatus GetStatus() const { return _mt_system_status; }

private:
    friend class VlTask;

    enum class Pass { Pre, Main, Post };
    void RunPass(VlTask* first, Pass pass);
    void RunDraw(VlTask* first, PxUint32 mode, bool siblings);
    void RunCleanUp(VlTask* first);
    void RunCleanUp2(VlTask* first);

    PxUint32      _mt_task_id;
    VlTask*       _mt_root;
    PxSint32      _mt_task_counter;
    _systemStatus _mt_system_status;
};
