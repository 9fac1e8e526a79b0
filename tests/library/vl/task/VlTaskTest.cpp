/*
 * These tests drive a tree of tasks through the passes of VlTaskSystem and compare the order of
 * hook calls with an expected list. Each tracing task appends its name and hook to one shared
 * vector, so a single comparison shows which tasks ran, in what order, and which were skipped or
 * deleted. Kill only marks a task; the later clean-up pass deletes it, so tests look at the trace
 * both before and after that pass. Tasks are created with new and deleted by the system or their
 * parent, so the trace has to outlive the system.
 */
#include "task/VlTask.h"
#include "../../pallex/PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A task that records its hooks into a shared trace.
class TraceTask : public VlTask {
public:
    // Makes a root task directly under the system. The trace pointer is borrowed and is still
    // written to in the destructor.
    TraceTask(VlTaskSystem* s, std::string name, std::vector<std::string>* trace)
        : VlTask(s), name_(std::move(name)), trace_(trace) {}
    TraceTask(VlTask* p, std::string name, std::vector<std::string>* trace)
        : VlTask(p), name_(std::move(name)), trace_(trace) {}
    // A deletion shows up in the trace as "B~", which lets tests tell a task that was merely
    // skipped from one that is gone.
    ~TraceTask() override { trace_->push_back(name_ + "~"); }

    void Pre() override { Hook("Pre"); }
    void PreOut() override { Hook("PreOut"); }
    // The hook is recorded before onMain runs, so whatever onMain changes can only affect the
    // entries that follow this task's own Main.
    void Main() override { Hook("Main"); if (onMain) onMain(); }
    void MainOut() override { Hook("MainOut"); }
    // The condition is sampled inside the hook because the draw mode bits are present only while
    // the task is being drawn.
    void Draw() override { Hook("Draw"); drawCondition = GetCondition(); }
    void DrawOut() override { Hook("DrawOut"); }
    void Post() override { Hook("Post"); }
    void PostOut() override { Hook("PostOut"); }
    // Returning PX_FALSE makes ExecCleanUp keep a killed subtree; ExecCleanUp2 deletes it
    // regardless.
    PxBool QueryDestroy() override { return agree; }

    std::function<void()> onMain;
    PxBool agree = PX_TRUE;
    PxUint32 drawCondition = 0;

private:
    void Hook(const char* what) { trace_->push_back(name_ + "." + what); }
    std::string name_;
    std::vector<std::string>* trace_;
};

// Root A with children B then C; B with child D.
struct Tree {
    std::vector<std::string> trace;  // outlives the system, whose teardown still traces
    VlTaskSystem sys;
    // The initialisers run in declaration order, so each parent exists before its children, and
    // the ids come out as A 1, B 2, C 3, D 4.
    TraceTask* a = new TraceTask(&sys, "A", &trace);
    TraceTask* b = new TraceTask(a, "B", &trace);
    TraceTask* c = new TraceTask(a, "C", &trace);
    TraceTask* d = new TraceTask(b, "D", &trace);
};

using Trace = std::vector<std::string>;

}  // namespace

TEST(VlTask, PrePassVisitsInCreationOrderDepthFirst)
{
    Tree t;
    t.sys.ExecPre();
    EXPECT_EQ(t.trace, (Trace{"A.Pre", "B.Pre", "D.Pre", "D.PreOut", "B.PreOut", "C.Pre", "C.PreOut", "A.PreOut"}));
    // The counter matches the four tasks visited, not the eight hooks called.
    EXPECT_EQ(t.sys.GetTaskCounter(), 4);
    EXPECT_EQ(t.sys.GetStatus(), VlTaskSystem::STATUS_Over);
    EXPECT_EQ(t.a->GetId(), 1u);
    // Ids follow creation, not visiting order: D is visited third but was created fourth.
    EXPECT_EQ(t.d->GetId(), 4u);
    EXPECT_EQ(t.a->GetTag(), PX_TAG('T', 'A', 'S', 'K'));
}

TEST(VlTask, KillDuringMainSkipsSubtreeAndCleanUpDeletesIt)
{
    Tree t;
    // The task number is static and shared by all systems, so the test compares differences
    // instead of fixed totals.
    const PxSint32 before = VlTask::GetTaskNumber();
    // A's Main runs before its children are visited, so B is already marked when the walk reaches
    // it, and D below it is never entered.
    t.a->onMain = [&] { t.b->Kill(); };
    t.sys.ExecMain();
    EXPECT_EQ(t.trace, (Trace{"A.Main", "C.Main", "C.MainOut", "A.MainOut"}));
    t.trace.clear();
    t.sys.ExecCleanUp();
    // B's own destructor body runs before the base destructor deletes D.
    EXPECT_EQ(t.trace, (Trace{"B~", "D~"}));
    EXPECT_EQ(VlTask::GetTaskNumber(), before - 2);
    // With B unlinked, C moves up to be A's first child.
    EXPECT_EQ(t.a->GetChild(), t.c);
    t.trace.clear();
    t.sys.ExecPost();
    EXPECT_EQ(t.trace, (Trace{"A.Post", "C.Post", "C.PostOut", "A.PostOut"}));
}

TEST(VlTask, RefusalKeepsTheWholeSubtreeUntilItAgrees)
{
    Tree t;
    t.b->Kill();
    // B itself would agree, but one refusal from its child D is enough to keep both.
    t.d->agree = PX_FALSE;
    t.sys.ExecCleanUp();
    EXPECT_TRUE(t.trace.empty());
    // The refused subtree is still marked as killed, so it stays out of the passes while it waits.
    t.sys.ExecMain();
    EXPECT_EQ(t.trace, (Trace{"A.Main", "C.Main", "C.MainOut", "A.MainOut"}));
    t.trace.clear();
    t.d->agree = PX_TRUE;
    // No second Kill is needed: the mark from before the refusal still holds.
    t.sys.ExecCleanUp();
    EXPECT_EQ(t.trace, (Trace{"B~", "D~"}));
}

// What a task does to itself in its own Main decides the rest of its visit:
// the own-skip bit was read before the hook, the child bits and the kill
// after it.
TEST(VlTask, ConditionChangedInsideTheHookTakesEffectWhereItIsRead)
{
    struct Case {
        const char* what;
        std::function<void(VlTask*)> change;
        Trace trace;
    };
    // A kill loses D and also B.MainOut. Stopping its own Main changes nothing in this pass.
    // Stopping the children's Main loses only D, and Sleep gives that same trace, because B's own
    // Main was already under way.
    const Case cases[] = {
        {"killed", [](VlTask* t) { t->Kill(); }, {"A.Main", "B.Main", "C.Main", "C.MainOut", "A.MainOut"}},
        {"own main stopped", [](VlTask* t) { t->SetCondition(VL_TASK_STOP_MAIN); },
         {"A.Main", "B.Main", "D.Main", "D.MainOut", "B.MainOut", "C.Main", "C.MainOut", "A.MainOut"}},
        {"children's main stopped", [](VlTask* t) { t->SetCondition(VL_TASK_STOP_CH_MAIN); },
         {"A.Main", "B.Main", "B.MainOut", "C.Main", "C.MainOut", "A.MainOut"}},
        {"asleep", [](VlTask* t) { t->Sleep(); },
         {"A.Main", "B.Main", "B.MainOut", "C.Main", "C.MainOut", "A.MainOut"}},
    };
    for (const Case& c : cases) {
        Tree t;
        t.b->onMain = [&] { c.change(t.b); };
        t.sys.ExecMain();
        EXPECT_EQ(t.trace, c.trace) << c.what;
        t.trace.clear();
    }
}

TEST(VlTask, ATaskKilledInItsDrawGetsNoDrawOutAndItsChildrenNoDraw)
{
    struct Killer : TraceTask {
        using TraceTask::TraceTask;
        // The base Draw records "A.Draw" first; the kill then removes A.DrawOut and B's drawing,
        // while the sibling root C is unaffected.
        void Draw() override { TraceTask::Draw(); Kill(); }
    };
    Trace trace;
    VlTaskSystem sys;
    auto* a = new Killer(&sys, "A", &trace);
    new TraceTask(a, "B", &trace);
    auto* c = new TraceTask(&sys, "C", &trace);
    new TraceTask(c, "E", &trace);
    sys.ExecDraw();
    EXPECT_EQ(trace, (Trace{"A.Draw", "C.Draw", "E.Draw", "E.DrawOut", "C.DrawOut"}));
    trace.clear();
    // The children's Draw bit keeps the task's own hooks.
    c->SetCondition(VL_TASK_STOP_CH_DRAW);
    sys.ExecCleanUp();
    sys.ExecDraw();
    EXPECT_EQ(trace, (Trace{"A~", "B~", "C.Draw", "C.DrawOut"}));
}

TEST(VlTask, ChildSkipBitKeepsOwnHooks)
{
    Tree t;
    // Stopping A's children hides D as well, since the walk never reaches B.
    t.a->SetCondition(VL_TASK_STOP_CH_MAIN);
    t.sys.ExecMain();
    EXPECT_EQ(t.trace, (Trace{"A.Main", "A.MainOut"}));
}

TEST(VlTask, DrawMaskSkipsOwnDrawButNotChildren)
{
    Tree t;
    // Set in a task's own condition, the draw mode bits act as a mask: B loses Draw and DrawOut,
    // yet its child D is still drawn.
    t.b->SetCondition(VL_TASK_DRAW_MODE);
    t.sys.ExecDraw();
    EXPECT_EQ(t.trace, (Trace{"A.Draw", "D.Draw", "D.DrawOut", "C.Draw", "C.DrawOut", "A.DrawOut"}));
    // During its hook a drawn task sees the mode in its condition; afterwards it is gone.
    EXPECT_EQ(t.a->drawCondition & VL_TASK_DRAW_MODE, VL_TASK_DRAW_MODE);
    EXPECT_EQ(t.a->GetCondition() & VL_TASK_DRAW_MODE, 0u);
}

// Each single-pass switch on B (children D) skips exactly its hooks over the
// four passes; its check form reads it and the resume form gives the
// condition back.
TEST(VlTask, SinglePassSwitchesSkipTheirOwnHooksOrTheirChildrensPass)
{
    struct Case {
        const char* what;
        void (VlTask::*stop)();
        void (VlTask::*resume)();
        PxBool (VlTask::*check)() const;
        Trace trace;   // B's subtree over Pre, Main, Draw and Post
    };
    const Trace all = {"B.Pre", "D.Pre", "D.PreOut", "B.PreOut", "B.Main", "D.Main", "D.MainOut", "B.MainOut",
                       "B.Draw", "D.Draw", "D.DrawOut", "B.DrawOut", "B.Post", "D.Post", "D.PostOut", "B.PostOut"};
    // Builds an expected trace by removing the named hooks from the full list, keeping its order.
    // A name that matches nothing is silently ignored, so a misspelt hook stays in the
    // expectation.
    auto without = [&all](std::vector<std::string> gone) {
        Trace t;
        for (const std::string& h : all)
            if (std::find(gone.begin(), gone.end(), h) == gone.end()) t.push_back(h);
        return t;
    };
    // The plain switches leave D running and the Child forms leave B running. Neither Pause row
    // removes a Draw hook, so a paused task is still drawn.
    const Case cases[] = {
        {"StopPre", &VlTask::StopPre, &VlTask::ResumePre, &VlTask::CheckStopPre, without({"B.Pre", "B.PreOut"})},
        {"StopMain", &VlTask::StopMain, &VlTask::ResumeMain, &VlTask::CheckStopMain, without({"B.Main", "B.MainOut"})},
        {"StopDraw", &VlTask::StopDraw, &VlTask::ResumeDraw, &VlTask::CheckStopDraw, without({"B.Draw", "B.DrawOut"})},
        {"StopPost", &VlTask::StopPost, &VlTask::ResumePost, &VlTask::CheckStopPost, without({"B.Post", "B.PostOut"})},
        {"StopPreChild", &VlTask::StopPreChild, &VlTask::ResumePreChild, &VlTask::CheckStopPreChild,
         without({"D.Pre", "D.PreOut"})},
        {"StopMainChild", &VlTask::StopMainChild, &VlTask::ResumeMainChild, &VlTask::CheckStopMainChild,
         without({"D.Main", "D.MainOut"})},
        {"StopDrawChild", &VlTask::StopDrawChild, &VlTask::ResumeDrawChild, &VlTask::CheckStopDrawChild,
         without({"D.Draw", "D.DrawOut"})},
        {"StopPostChild", &VlTask::StopPostChild, &VlTask::ResumePostChild, &VlTask::CheckStopPostChild,
         without({"D.Post", "D.PostOut"})},
        {"Pause", &VlTask::Pause, &VlTask::UnPause, &VlTask::CheckPause,
         without({"B.Pre", "B.PreOut", "B.Main", "B.MainOut", "B.Post", "B.PostOut"})},
        {"PauseChild", &VlTask::PauseChild, &VlTask::UnPauseChild, &VlTask::CheckPauseChild,
         without({"D.Pre", "D.PreOut", "D.Main", "D.MainOut", "D.Post", "D.PostOut"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.c->Kill();   // B's subtree alone below A
        const PxUint32 before = t.b->GetCondition();
        EXPECT_FALSE((t.b->*c.check)());
        (t.b->*c.stop)();
        EXPECT_TRUE((t.b->*c.check)());
        // Runs the four passes on an emptied trace and drops A's entries by their first letter,
        // leaving only B and D because C is killed.
        auto passes = [&t] {
            t.trace.clear();
            t.sys.ExecPre(), t.sys.ExecMain(), t.sys.ExecDraw(), t.sys.ExecPost();
            Trace own;
            for (const std::string& h : t.trace)
                if (h[0] != 'A') own.push_back(h);
            return own;
        };
        EXPECT_EQ(passes(), c.trace);
        (t.b->*c.resume)();
        EXPECT_EQ(t.b->GetCondition(), before);
        EXPECT_FALSE((t.b->*c.check)());
        // Running the passes again proves that the hooks really return, beyond the condition value
        // matching.
        EXPECT_EQ(passes(), all);
    }
}

TEST(VlTask, SleepAndAwakeRestoreTheCondition)
{
    Tree t;
    // An extra bit is set first so that the test can show Sleep and Awake leave unrelated bits
    // alone.
    t.a->SetCondition(0x00000100);
    const PxUint32 before = t.a->GetCondition();
    t.a->Sleep();
    EXPECT_EQ(t.a->GetCondition(), before | 0x0EF08000u);
    t.sys.ExecPre();
    // Unlike Pause, Sleep also stops drawing, and as A is the only root the whole tree falls
    // silent.
    t.sys.ExecDraw();
    EXPECT_TRUE(t.trace.empty());
    t.a->Awake();
    EXPECT_EQ(t.a->GetCondition(), before);
}

TEST(VlTask, SiblingCreatedDuringPassIsVisitedInTheSamePass)
{
    Tree t;
    TraceTask* e = nullptr;
    // E joins the end of A's child list while that list is being walked, so it is reached after C
    // in the same pass.
    t.b->onMain = [&] { e = new TraceTask(t.a, "E", &t.trace); };
    t.sys.ExecMain();
    EXPECT_EQ(t.trace, (Trace{"A.Main", "B.Main", "D.Main", "D.MainOut", "B.MainOut", "C.Main", "C.MainOut",
                              "E.Main", "E.MainOut", "A.MainOut"}));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetId(), 5u);
}

TEST(VlTask, ChildCreatedDuringParentPreGetsItsPre)
{
    Trace trace;
    VlTaskSystem sys;
    struct Spawner : TraceTask {
        using TraceTask::TraceTask;
        // The base class keeps its trace pointer private, so this copy is needed for the new child
        // and must be set before ExecPre runs.
        Trace* tr = nullptr;
        // The children are looked up only after Pre returns, which is why K is visited at once.
        // Each further Pre pass would add another K.
        void Pre() override { TraceTask::Pre(); new TraceTask(this, "K", tr); }
    };
    auto* s = new Spawner(&sys, "S", &trace);
    s->tr = &trace;
    sys.ExecPre();
    EXPECT_EQ(trace, (Trace{"S.Pre", "K.Pre", "K.PreOut", "S.PreOut"}));
}

TEST(VlTask, SearchSkipsKilledCheckExistDoesNot)
{
    Tree t;
    // The kill leaves D linked until a clean-up, so CheckExist can still find it while Search
    // passes over it.
    t.d->Kill();
    EXPECT_EQ(t.a->Search(t.c->GetId()), t.c);
    EXPECT_EQ(t.a->Search(t.d->GetId()), nullptr);
    EXPECT_EQ(t.a->CheckExist(t.d->GetId()), t.d);
    EXPECT_EQ(t.a->Search(t.d->GetId(), t.b), nullptr);
    EXPECT_EQ(t.a->CheckExist(t.d->GetId(), t.b), t.d);
    EXPECT_EQ(t.a->Search(99), nullptr);
}

TEST(VlTask, UnlinkedTasksAreReportedAndSleep)
{
    const PxSint32 before = VlTask::GetTaskNumber();
    {
        PxCaptureOutput out;
        // The cast chooses between the two pointer constructors, as a bare nullptr would be
        // ambiguous.
        VlTask orphan(static_cast<VlTaskSystem*>(nullptr));
        EXPECT_EQ(orphan.GetCondition() & VL_TASK_SLEEP_MASK, VL_TASK_SLEEP_MASK);
        EXPECT_EQ(out.Text(), "00000000/task system must not be 0.\n");
        // Emptied so that the next comparison sees the parent message alone.
        out.Clear();
        VlTask child(static_cast<VlTask*>(nullptr));
        EXPECT_EQ(child.GetParent(), nullptr);
        EXPECT_EQ(child.GetCondition() & VL_TASK_SLEEP_MASK, VL_TASK_SLEEP_MASK);
        EXPECT_EQ(out.Text(), "00000000/task parent must not be 0.\n");
    }
    // Both tasks were destroyed at the end of the block, so unlinked tasks are counted and
    // uncounted like others.
    EXPECT_EQ(VlTask::GetTaskNumber(), before);
}

TEST(VlTask, KillFamilyAndSystemTeardown)
{
    std::vector<std::string> trace;
    const PxSint32 before = VlTask::GetTaskNumber();
    {
        VlTaskSystem sys;
        auto* a = new TraceTask(&sys, "A", &trace);
        auto* b = new TraceTask(a, "B", &trace);
        new TraceTask(b, "D", &trace);
        new TraceTask(&sys, "Z", &trace);
        // Marks the descendants but not A itself, so A survives the clean-up without children.
        a->KillFamily();
        EXPECT_TRUE(b->CheckKill());
        EXPECT_FALSE(a->CheckKill());
        sys.ExecCleanUp();
        EXPECT_EQ(a->GetChild(), nullptr);
        EXPECT_EQ(trace, (Trace{"B~", "D~"}));
    }
    EXPECT_EQ(VlTask::GetTaskNumber(), before);
    // The system's destructor deletes the remaining roots, and Z, created after A, goes last.
    EXPECT_EQ(trace.back(), "Z~");
}

TEST(VlTask, CleanUp2DeletesWithoutAsking)
{
    Tree t;
    t.b->Kill();
    t.d->agree = PX_FALSE;
    t.sys.ExecCleanUp2();
    // D goes before B here, the reverse of ExecCleanUp's order, and D's refusal is not consulted.
    EXPECT_EQ(t.trace, (Trace{"D~", "B~"}));
    EXPECT_EQ(t.a->GetChild(), t.c);
}

#if PX_DEBUG
TEST(VlTaskDeathTest, ChildCreatedDuringCleanUpAsserts)
{
    struct Maker : VlTask {
        using VlTask::VlTask;
        // QueryDestroy is called while the system is in its clean-up status, so creating a child
        // here triggers the assertion.
        PxBool QueryDestroy() override { new VlTask(static_cast<VlTask*>(parentOf)); return PX_TRUE; }
        VlTask* parentOf = nullptr;
    };
    // The statement runs in a child process and only its stderr is matched, so dup2 first sends
    // stdout there to catch the assertion text on either stream.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            VlTaskSystem sys;
            auto* root = new VlTask(&sys);
            auto* m = new Maker(root);
            m->parentOf = root;
            m->Kill();
            sys.ExecCleanUp();
        },
        "ASSERT! \"_mt_system->_mt_system_status != VlTaskSystem::STATUS_CleanUp\"");
}
#endif
