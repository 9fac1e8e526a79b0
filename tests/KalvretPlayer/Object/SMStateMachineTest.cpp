// State machine: deferred changes applied before and after OnUpdate, the
// same-id rule, the state queue, reference counts, and the stops on misuse.
#include "Object/SMStateMachine.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

// A state that logs its calls ("name:enter" ...) and can end itself or ask
// for another state from any of its hooks.
struct Journal {
    std::vector<std::string> lines;
    // Rises when a Rec is deleted, not when the machine leaves it, so the tests can see the moment
    // the last reference goes.
    int                      destroyed = 0;
    std::string Joined() const
    {
        std::string s;
        for (const std::string& l : lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

// J_ is not owned, and even the destructor writes to it, so the Journal must outlive its states.
// The tests declare j before stm: locals are destroyed in reverse order, so the machine lets its
// states go while j still exists.
class Rec : public SMStateBase {
public:
    // Selects the hook that calls ChangeNextStateQueue. kOnExit serves the misuse test, because a
    // request made while a state is being left trips an assertion.
    enum End { kNever, kOnEnter, kOnUpdate, kOnExit };
    Rec(const char* name, PxSint32 id, SMStateMachine* stm, Journal* j, End end = kNever)
        : SMStateBase(id, stm), Name_(name), J_(j), End_(end)
    {
    }
    ~Rec() override { ++J_->destroyed; }
    void OnEnter() override
    {
        J_->lines.push_back(Name_ + ":enter");
        if (End_ == kOnEnter) pStm_->ChangeNextStateQueue();
    }
    void OnUpdate() override
    {
        J_->lines.push_back(Name_ + ":update");
        if (End_ == kOnUpdate) pStm_->ChangeNextStateQueue();
    }
    void OnExit() override
    {
        J_->lines.push_back(Name_ + ":exit");
        if (End_ == kOnExit) pStm_->ChangeNextStateQueue();
    }
    PxSint32 RefCount() const { return _refCount_; }

private:
    std::string Name_;
    Journal*    J_;
    End         End_;
};

}  // namespace

TEST(SMStateMachine, NewMachineRestsInTheEmptyState)
{
    SMStateMachine stm;
    EXPECT_EQ(stm.GetNowStateID(), 0x10001);
    EXPECT_EQ(stm.ReserveStateQueue(), 0u);
    // Nothing was requested, so Update finds no change to apply: the id stays STID_NULL and the
    // change count stays at 0.
    stm.Update();
    EXPECT_EQ(stm.GetNowStateID(), STID_NULL);
    EXPECT_EQ(stm.GetChangeStateCount(), 0u);
}

TEST(SMStateMachine, SameIdIsRefusedUnlessForced)
{
    Journal j;
    SMStateMachine stm;
    ASSERT_TRUE(stm.ChangeState(new Rec("a", STID_ACT_BLOWBACK, &stm, &j), false));
    stm.Update();
    j.lines.clear();
    EXPECT_FALSE(stm.ChangeState(new Rec("b", STID_ACT_BLOWBACK, &stm, &j), false));
    EXPECT_EQ(j.destroyed, 1);   // the refused request is released at once
    stm.Update();
    EXPECT_EQ(j.Joined(), "a:update");
    j.lines.clear();
    // With the force flag c replaces a although the ids match. Leaving a deletes it, so destroyed
    // goes from 1 (b) to 2 while c lives on as the current state.
    EXPECT_TRUE(stm.ChangeState(new Rec("c", STID_ACT_BLOWBACK, &stm, &j), true));
    stm.Update();
    EXPECT_EQ(j.Joined(), "a:exit c:enter c:update");
    EXPECT_EQ(j.destroyed, 2);
}

TEST(SMStateMachine, RefusalComparesWithTheCurrentStateNotThePendingOne)
{
    Journal j;
    SMStateMachine stm;
    ASSERT_TRUE(stm.ChangeState(new Rec("a", STID_ACT_ATTACKPLAYER, &stm, &j), false));
    // Still STID_NULL on screen: a second request of the same id is taken and wins.
    ASSERT_TRUE(stm.ChangeState(new Rec("b", STID_ACT_ATTACKPLAYER, &stm, &j), false));
    EXPECT_EQ(j.destroyed, 1);   // a, never entered
    stm.Update();
    EXPECT_EQ(j.Joined(), "b:enter b:update");
    // A refused request leaves an earlier pending one in place.
    ASSERT_TRUE(stm.ChangeState(new Rec("c", STID_ACT_DEAD, &stm, &j), false));
    // d has the id of b, which is still the current state, so it is refused even though c, with
    // another id, is already pending. The next Update then goes from b to c.
    EXPECT_FALSE(stm.ChangeState(new Rec("d", STID_ACT_ATTACKPLAYER, &stm, &j), false));
    j.lines.clear();
    stm.Update();
    EXPECT_EQ(j.Joined(), "b:exit c:enter c:update");
}

TEST(SMStateMachine, StateEndingInOnEnterIsLeftInTheSameUpdate)
{
    Journal j;
    SMStateMachine stm;
    stm.PushStateQueue(new Rec("flagUp", STID_ACT_DOATTACKFLAG_UP, &stm, &j, Rec::kOnEnter));
    stm.PushStateQueue(new Rec("attack", STID_ACT_ATTACKPLAYER, &stm, &j, Rec::kOnUpdate));
    stm.PushStateQueue(new Rec("flagDown", STID_ACT_DOATTACKFLAG_DOWN, &stm, &j, Rec::kOnEnter));
    stm.ChangeNextStateQueue();
    // One Update covers the whole chain. The change before OnUpdate enters flagUp, which asks for
    // the next state at once, so attack is entered and gets the OnUpdate. Its request is applied
    // in the change after OnUpdate: flagDown is entered, ends in OnEnter too, and finds the queue
    // empty, which leaves STID_NULL.
    stm.Update();
    EXPECT_EQ(j.Joined(), "flagUp:enter flagUp:exit attack:enter attack:update attack:exit flagDown:enter "
                          "flagDown:exit");
    EXPECT_EQ(stm.GetNowStateID(), STID_NULL);
    EXPECT_EQ(stm.ReserveStateQueue(), 0u);
    EXPECT_EQ(j.destroyed, 3);
}

TEST(SMStateMachine, StateEndingInOnUpdateHandsOverWithinTheUpdate)
{
    Journal j;
    SMStateMachine stm;
    stm.ChangeState(new Rec("a", STID_ACT_BLOWBACK, &stm, &j, Rec::kOnUpdate), false);
    stm.PushStateQueue(new Rec("b", STID_ACT_BLOWBACKAFTER, &stm, &j));
    // The queue supplies b when a ends, although a itself came in through ChangeState. b is
    // entered after this Update's OnUpdate call has been spent on a, so its own first update comes
    // with the next Update.
    stm.Update();
    EXPECT_EQ(j.Joined(), "a:enter a:update a:exit b:enter");
    EXPECT_EQ(stm.GetNowStateID(), STID_ACT_BLOWBACKAFTER);
    j.lines.clear();
    stm.Update();
    EXPECT_EQ(j.Joined(), "b:update");
}

TEST(SMStateMachine, RealPendingStateLeavesTheQueueAlone)
{
    Journal j;
    SMStateMachine stm;
    stm.PushStateQueue(new Rec("queued", STID_ACT_VANISH, &stm, &j));
    stm.ChangeState(new Rec("direct", STID_ACT_DEAD, &stm, &j), false);
    // The pending state comes from ChangeState, so applying it takes nothing from the queue. It
    // needs the explicit ChangeNextStateQueue below to bring the queued state in.
    stm.Update();
    EXPECT_EQ(stm.GetNowStateID(), STID_ACT_DEAD);
    EXPECT_EQ(stm.ReserveStateQueue(), 1u);
    stm.ChangeNextStateQueue();
    stm.Update();
    EXPECT_EQ(stm.GetNowStateID(), STID_ACT_VANISH);
    EXPECT_EQ(stm.ReserveStateQueue(), 0u);
}

TEST(SMStateMachine, QueuedEmptyStateIsEnteredButNeverRemoved)
{
    SMStateMachine stm;
    stm.PushStateQueue(new SMState_NULL);
    stm.ChangeNextStateQueue();
    stm.Update();
    // The second request meets the same SMState_NULL at the head of the queue. Both requests count
    // as changes, giving 2, yet the queue still has its one entry.
    stm.ChangeNextStateQueue();
    stm.Update();
    EXPECT_EQ(stm.GetNowStateID(), STID_NULL);
    EXPECT_EQ(stm.ReserveStateQueue(), 1u);
    EXPECT_EQ(stm.GetChangeStateCount(), 2u);
}

TEST(SMStateMachine, QueueInsertAndLookups)
{
    Journal j;
    SMStateMachine stm;
    // An empty queue answers with an empty state rather than a null pointer, so the id can be read
    // without a check. GetStateQueue does the same below for index 3, one past the last entry.
    EXPECT_EQ(stm.GetNextStateQueue()->GetStateID(), STID_NULL);
    stm.PushStateQueue(new Rec("b", STID_ACT_WAKEUP, &stm, &j));
    stm.InsertStateQueue(0, new Rec("a", STID_ACT_IDLING, &stm, &j));
    stm.InsertStateQueue(2, new Rec("c", STID_ACT_VANISH, &stm, &j));   // = size: appends
    ASSERT_EQ(stm.ReserveStateQueue(), 3u);
    const PxSint32 want[] = {STID_ACT_IDLING, STID_ACT_WAKEUP, STID_ACT_VANISH};
    for (PxUint32 i = 0; i < 3; ++i) EXPECT_EQ(stm.GetStateQueue(i)->GetStateID(), want[i]) << i;
    EXPECT_EQ(stm.GetStateQueue(3)->GetStateID(), STID_NULL);
    EXPECT_EQ(stm.GetNextStateQueue()->GetStateID(), STID_ACT_IDLING);
    EXPECT_EQ(stm.ReserveStateQueue(), 3u);   // looked at, not taken
    // Removes the head, a, without entering it. The queue held its last reference, so it is
    // deleted here and b becomes the next state.
    stm.PopStateQueue();
    EXPECT_EQ(stm.GetNextStateQueue()->GetStateID(), STID_ACT_WAKEUP);
    EXPECT_EQ(j.destroyed, 1);
}

TEST(SMStateMachine, ReferencesKeepAStateAliveAfterTheMachineLetsGo)
{
    Journal j;
    SMStatePtr kept;
    {
        SMStateMachine stm;
        stm.ChangeState(new Rec("a", STID_ACT_DEAD, &stm, &j), false);
        stm.Update();
        kept = stm.GetNowState();
        // One reference is the machine's and one is kept's. The copy below makes it 3, and
        // assigning the same state again must neither add nor drop one.
        EXPECT_EQ(static_cast<Rec*>(kept.get())->RefCount(), 2);
        SMStatePtr copy = kept;
        copy = kept;   // same state: no change
        EXPECT_EQ(static_cast<Rec*>(kept.get())->RefCount(), 3);
        stm.PushStateQueue(new Rec("q", STID_ACT_VANISH, &stm, &j));
    }
    EXPECT_EQ(j.destroyed, 1);   // the queued state; no OnExit on destruction
    EXPECT_EQ(j.Joined(), "a:enter a:update");
    // The copy went first and the machine after it, each giving back its reference, so 3 has come
    // down to 1. The machine a was built with is gone by now, so its hooks must not be run any
    // more.
    EXPECT_EQ(static_cast<Rec*>(kept.get())->RefCount(), 1);
    kept.release();
    EXPECT_EQ(j.destroyed, 2);
    EXPECT_EQ(kept.get(), nullptr);
}

TEST(SMStateMachine, StateIdNames)
{
    const struct {
        PxSint32    id;
        const char* name;
    } cases[] = {{0x10001, "STID_NULL"},
                 {0x30003, "STID_BLA_KALVRET_UNDER_CONTROL"},
                 {0x70006, "STID_ACT_KNOCKBACK"},
                 {0xd000c, "STID_ACT_FRONT_MOVE"},
                 {0x120011, "STID_ACT_AWAKEOBJECT"},
                 {0, "none"},
                 {-1, "none"},
                 {0x50005, "none"}};
    // Unknown ids, including 0, negative ones and 0x50005, which is shaped like a valid id, give
    // the text "none" and not a null pointer.
    for (const auto& c : cases) EXPECT_STREQ(GetSTIDString(c.id), c.name) << std::hex << c.id;
    // Compared with a literal so that a reordered or renumbered enum is noticed.
    EXPECT_EQ(STID_ACT_DOATTACKFLAG_DOWN, 0x110010);
}

namespace {
// The assertion line goes to the framework's default output, which the death test reads.
class SMStateMachineDeathTest : public ::testing::Test {
protected:
    void SetUp() override { _pxErrorSystemInit(); }
};
}  // namespace

TEST_F(SMStateMachineDeathTest, MisuseStopsWithTheAssertion)
{
    Journal j;
    // EXPECT_DEATH runs its block in a child process and matches the pattern against what that
    // prints to stderr. The pattern is a regular expression, hence the escaped brackets, and
    // __null is what GCC and Clang make of NULL.
    EXPECT_DEATH(
        {
            SMStateMachine stm;
            stm.ChangeState(SMStatePtr(), false);
        },
        "!!!Kalvret Player Assertion!!!  exp -> \\(pNextState.get\\(\\) != __null\\)");
    // The first Update enters a. The second one leaves it, and its OnExit asks for another change
    // while ChangeState_ is true. Outside a change, repeated requests are allowed.
    EXPECT_DEATH(
        {
            SMStateMachine stm;
            stm.ChangeState(new Rec("a", STID_ACT_DEAD, &stm, &j, Rec::kOnExit), false);
            stm.Update();
            stm.ChangeNextStateQueue();
            stm.Update();
        },
        "exp -> \\(ChangeState_ != true\\)");
    // The queue is empty, so its size 0 is below the index 1. An index equal to the size would
    // append.
    EXPECT_DEATH(
        {
            SMStateMachine stm;
            stm.InsertStateQueue(1, new SMState_NULL);
        },
        "exp -> \\(SMStateQueue_.size\\(\\) >= QueueNo\\)");
    // A new state already has a count above 0 before any pointer holds it, so a plain delete trips
    // the check. States must be let go through their references.
    EXPECT_DEATH(
        {
            SMStateBase* s = new SMState_NULL;
            delete s;   // still referenced
        },
        "exp -> \\(_refCount_ <= 0\\)");
}
