// Script task manager: run order, deletion at the end of a script, kills
// outside and inside a pass (deferred), and the exact log lines.
#include "BriCallFunc.h"
#include "BriTestSupport.h"
#include "BriVMTaskManager.h"

namespace {

// Runs small assembled scripts through a real BriVMTaskManager and checks which tasks remain, what
// they wrote to the shared variables and what was logged. The fixture puts three natives into the
// call table, so a script can kill or add tasks while Update is still running. These natives are
// plain functions, so they reach the fixture's manager through s_mgr, and KillNative leaves what
// it saw in s_seenDuringPass. A kill made during a pass only reserves the task until the pass
// ends, while a kill made between passes deletes it at once. A bare Log() call drops the lines
// logged so far, so that the next comparison sees one step alone.
BriVMTaskManager* s_mgr;
BriVMTask* s_seenDuringPass;

// Test natives put into seam rows for the length of a test.
int KillNative(BriVMTask& VM)   // (task id)
{
    const PxUint32 id = PxUint32(VM.Stack_.Pop().GetIntVal());
    s_mgr->KillBriVMTask(id);
    s_seenDuringPass = s_mgr->GetBriVMTask(id);
    // The scripts pop one result after a native call, so one value has to be pushed here to keep
    // their stack balanced.
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}
int KillAllNative(BriVMTask& VM)   // (ignored)
{
    VM.Stack_.Pop();
    s_mgr->KillAllBriVMTask();
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}
int AddNative(BriVMTask& VM)   // (task id, file name)
{
    // Arguments come off in reverse: the script pushes the id and then the name. The name is an
    // offset into the calling script's string section, which GetString turns into text.
    const PxUint32 name = PxUint32(VM.Stack_.Pop().GetVal());
    const PxUint32 id = PxUint32(VM.Stack_.Pop().GetIntVal());
    s_mgr->AddBriVMTaskFromFile(id, BriVM::GetString(VM, name));
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

class BriVMTaskManagerTest : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        BriSetCallFunc(11, "Route_KillBriVMTask", KillNative);
        BriSetCallFunc(45, "Obj_SetAutoMode", KillAllNative);
        BriSetCallFunc(64, "Obj_SetItemDrop", AddNative);
        // Global scope first, then object scope. Both belong to the base fixture, so they outlive
        // m_mgr, which is destroyed before the base members.
        m_mgr.SetBaseVariableManager(&m_globalVars, &m_objectVars);
        s_mgr = &m_mgr;
        s_seenDuringPass = nullptr;
        m_out = std::make_unique<PxCaptureOutput>();
    }
    void TearDown() override
    {
        // The rows outlive the fixture, so they are set back to nullptr before s_mgr goes; a
        // native left in place would work on a null manager.
        BriSetCallFunc(11, "Route_KillBriVMTask", nullptr);
        BriSetCallFunc(45, "Obj_SetAutoMode", nullptr);
        BriSetCallFunc(64, "Obj_SetItemDrop", nullptr);
        s_mgr = nullptr;
        m_out.reset();
        BriTest::TearDown();
    }
    // Within one test a name should keep one content, because the pool may answer a repeated name
    // from memory. Different tests can reuse a name, since each starts with an empty pool.
    void Put(const std::string& name, const std::string& source) { m_files.Put(name, BriAsmOrFail(source)); }
    // The log since the last call, pointers replaced by "P".
    std::vector<std::string> Log()
    {
        // Addresses differ from run to run, so "ptr = 0x7f3a" becomes "ptr = P" and whole lines
        // can be compared.
        static const std::regex ptr("ptr = (0x)?[0-9a-f]+");
        std::vector<std::string> lines = BriLogLines(m_out->Text());
        for (auto& line : lines) line = std::regex_replace(line, ptr, "ptr = P");
        m_out->Clear();
        return lines;
    }

    std::unique_ptr<PxCaptureOutput> m_out;
    BriVMTaskManager m_mgr;
};

using Lines = std::vector<std::string>;

// The tasks run 3, 2, 1, which gives 0 * 10 + 3 = 3, then 32, then 321; running in the order of
// adding would give 123. No script sleeps, so one Update ends them all.
TEST_F(BriVMTaskManagerTest, NewestTaskRunsFirst)
{
    // Each task appends its digit to global 0: g0 = g0 * 10 + k.
    for (int k = 1; k <= 3; ++k) {
        // The first push 0 is the index that the final mov global writes to; the second is the
        // index that push global reads.
        Put("d" + std::to_string(k) + ".bribin",
            "push 0\npush 0\npush global\npush 10\nmul\npush " + std::to_string(k) + "\nadd\nmov global");
        m_mgr.AddBriVMTaskFromFile(PxUint32(k), "d" + std::to_string(k) + ".bribin");
    }
    EXPECT_EQ(Log()[0], "Task ID = 1 FileName = d1.bribin");
    m_mgr.Update();
    EXPECT_EQ(m_globalVars.GetVar(0).GetVal(), 321);
    EXPECT_EQ(m_mgr.GetTaskNum(), 0u);
}

TEST_F(BriVMTaskManagerTest, TasksSeeTheManagersScopes)
{
    // mov takes the index from below the value, so this sets object 7 to 1.5 and global 9 to 4.
    // Swapped scopes in the manager would fail both checks.
    Put("s.bribin", "push 7\npush 1.5\nmov object\npush 9\npush 4\nmov global");
    m_mgr.AddBriVMTaskFromFile(1, "s.bribin");
    m_mgr.Update();
    EXPECT_FLOAT_EQ(m_objectVars.GetVar(7).GetFloatVal(), 1.5f);
    EXPECT_EQ(m_globalVars.GetVar(9).GetVal(), 4);
}

// The "Task ID" line is logged even for a refused add, ahead of the refusal. The unchanged pointer
// shows that the first task was kept and not replaced.
TEST_F(BriVMTaskManagerTest, DuplicateIdIsRefusedAndTheTaskUntouched)
{
    Put("w.bribin", "push 1\ncall Sleep\npop");
    m_mgr.AddBriVMTaskFromFile(4, "w.bribin");
    BriVMTask* first = m_mgr.GetBriVMTask(4);
    Log();
    m_mgr.AddBriVMTaskFromFile(4, "w.bribin");
    EXPECT_EQ(Log(), (Lines{"Task ID = 4 FileName = w.bribin",
                            "!!!!! Already Exist Task !!!!! Do not create brindole task."}));
    EXPECT_EQ(m_mgr.GetBriVMTask(4), first);
    EXPECT_EQ(m_mgr.GetTaskNum(), 1u);
}

// The first Update stops at the Sleep, the second resumes at the pop, reaches the end of the code
// and deletes the task before it returns.
TEST_F(BriVMTaskManagerTest, EndedScriptIsDeletedInThePass)
{
    Put("w.bribin", "push 1\ncall Sleep\npop");
    m_mgr.AddBriVMTaskFromFile(1, "w.bribin");
    m_mgr.Update();
    EXPECT_NE(m_mgr.GetBriVMTask(1), nullptr);
    m_mgr.Update();
    EXPECT_EQ(m_mgr.GetBriVMTask(1), nullptr);
}

TEST_F(BriVMTaskManagerTest, SelfKillFinishesItsSliceAndIsDeletedAtTheEndOfThePass)
{
    // The sleep after mov global keeps the script from ending in this pass; without it the task
    // would take the "Script End" path instead of the delayed deletion.
    Put("k.bribin", "push 5\ncall Route_KillBriVMTask\npop\npush 3\npush 1\nmov global\npush 1\ncall Sleep\npop\npush 2\n");
    m_mgr.AddBriVMTaskFromFile(5, "k.bribin");
    Log();
    m_mgr.Update();
    EXPECT_NE(s_seenDuringPass, nullptr);              // still found while the pass runs
    EXPECT_EQ(m_globalVars.GetVar(3).GetVal(), 1);     // the slice went on to its sleep
    EXPECT_EQ(Log(), (Lines{"Accept TaskID = 5", "Reserve Delay delete : TaskID = 5; ptr = P",
                            "Delay delete : TaskID = 5; ptr = P"}));
    EXPECT_EQ(m_mgr.GetBriVMTask(5), nullptr);
}

// The second kill finds the reservation and only logs it, so a single "Delay delete" follows for
// the one task.
TEST_F(BriVMTaskManagerTest, KillingTwiceInAPassDeletesOnce)
{
    Put("k.bribin", "push 5\ncall Route_KillBriVMTask\npop\npush 5\ncall Route_KillBriVMTask\npop\npush 1\ncall Sleep\npop");
    m_mgr.AddBriVMTaskFromFile(5, "k.bribin");
    Log();
    m_mgr.Update();
    EXPECT_EQ(Log(), (Lines{"Accept TaskID = 5", "Reserve Delay delete : TaskID = 5; ptr = P", "Accept TaskID = 5",
                            "Already Reserve Delay delete : TaskID = 5; ptr = P", "Delay delete : TaskID = 5; ptr = P"}));
    EXPECT_EQ(m_mgr.GetTaskNum(), 0u);
}

// With no sleep the script ends in the same pass that reserved it. Its reservation has to go with
// it, or the end of the pass would delete the task a second time; hence "Unregister" and no "Delay
// delete" after it.
TEST_F(BriVMTaskManagerTest, ReservedTaskThatEndsInThePassIsUnregistered)
{
    Put("k.bribin", "push 5\ncall Route_KillBriVMTask\npop");
    m_mgr.AddBriVMTaskFromFile(5, "k.bribin");
    Log();
    m_mgr.Update();
    EXPECT_EQ(Log(), (Lines{"Accept TaskID = 5", "Reserve Delay delete : TaskID = 5; ptr = P", "Script End",
                            "Unregister Delay delete : TaskID = 5; ptr = P"}));
    EXPECT_EQ(m_mgr.GetTaskNum(), 0u);
}

// Task 7 is newer and so runs before 5. Its first add is refused because the reserved 5 is still
// registered; after its sleep it adds again in the second pass, when the id is free.
TEST_F(BriVMTaskManagerTest, IdReservedForDeletionIsRefusedUntilThePassEnds)
{
    Put("w.bribin", "push 1\ncall Sleep\npop\npush 1\ncall Sleep\npop");
    // Task 7 kills 5 and adds a new 5 in the same pass.
    Put("k.bribin", "push 5\ncall Route_KillBriVMTask\npop\npush 5\npush \"w.bribin\"\ncall Obj_SetItemDrop\npop\n"
                    "push 1\ncall Sleep\npop\npush 5\npush \"w.bribin\"\ncall Obj_SetItemDrop\npop\npush 1\ncall Sleep\npop");
    m_mgr.AddBriVMTaskFromFile(5, "w.bribin");
    m_mgr.AddBriVMTaskFromFile(7, "k.bribin");
    Log();
    m_mgr.Update();
    const Lines first = Log();
    EXPECT_NE(std::find(first.begin(), first.end(), "!!!!! Already Exist Task !!!!! Do not create brindole task."), first.end());
    EXPECT_EQ(first.back(), "Delay delete : TaskID = 5; ptr = P");
    EXPECT_EQ(m_mgr.GetBriVMTask(5), nullptr);
    m_mgr.Update();
    const Lines second = Log();
    EXPECT_EQ(std::find(second.begin(), second.end(), "!!!!! Already Exist Task !!!!! Do not create brindole task."), second.end());
    EXPECT_NE(m_mgr.GetBriVMTask(5), nullptr);
}

TEST_F(BriVMTaskManagerTest, KillOutsideAPassDeletesAtOnce)
{
    Put("w.bribin", "push 1\ncall Sleep\npop");
    m_mgr.AddBriVMTaskFromFile(1, "w.bribin");
    Log();
    m_mgr.KillBriVMTask(9);
    m_mgr.KillBriVMTask(1);
    EXPECT_EQ(Log(), (Lines{"Not Found : TaskID = 9", "Accept TaskID = 1", "Delete : TaskID = 1; ptr = P"}));
    EXPECT_EQ(m_mgr.GetTaskNum(), 0u);
    // Nothing was reserved, so accepting kills here neither deletes nor logs.
    m_mgr.AcceptKill();
    EXPECT_EQ(Log(), Lines{});
}

// Deletion goes from the newest task to the oldest. Unlike a kill by id, there is no "Accept" line
// per task, only the count at the start.
TEST_F(BriVMTaskManagerTest, KillAllOutsideAPassDeletesEveryTask)
{
    Put("w.bribin", "push 1\ncall Sleep\npop");
    for (PxUint32 id : {1u, 2u, 3u}) m_mgr.AddBriVMTaskFromFile(id, "w.bribin");
    Log();
    m_mgr.KillAllBriVMTask();
    m_mgr.AcceptKill();
    EXPECT_EQ(Log(), (Lines{"AliveTask = 3", "Delete : TaskID = 3; ptr = P", "Delete : TaskID = 2; ptr = P",
                            "Delete : TaskID = 1; ptr = P"}));
    EXPECT_EQ(m_mgr.GetTaskNum(), 0u);
}

TEST_F(BriVMTaskManagerTest, KillAllInsideAPassReservesEveryTask)
{
    Put("w.bribin", "push 1\ncall Sleep\npop");
    Put("k.bribin", "push 0\ncall Obj_SetAutoMode\npop\npush 1\ncall Sleep\npop");
    m_mgr.AddBriVMTaskFromFile(1, "w.bribin");
    m_mgr.AddBriVMTaskFromFile(2, "k.bribin");
    Log();
    m_mgr.Update();
    // Reservations are made newest first, 2 then 1, but carried out in the opposite order, 1 then
    // 2. Task 2 makes the call itself and still lives until the pass ends.
    EXPECT_EQ(Log(), (Lines{"AliveTask = 2", "Reserve Delay delete : TaskID = 2; ptr = P",
                            "Reserve Delay delete : TaskID = 1; ptr = P", "Delay delete : TaskID = 1; ptr = P",
                            "Delay delete : TaskID = 2; ptr = P"}));
    EXPECT_EQ(m_mgr.GetTaskNum(), 0u);
}

}  // namespace
