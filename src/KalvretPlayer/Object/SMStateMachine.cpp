// The state machine: reference counts, deferred changes and the state queue.
#include "SMStateMachine.h"

#include "KalvretAssert.h"

#include <iterator>

namespace Kalvret::NativeData {

namespace {

#define SM_STATE_ID_ROW(name, value) {name, #name},
struct STIDRow {
    PxSint32    id;
    const char* name;
};
constexpr STIDRow kSTIDRows[] = {SM_STATE_IDS(SM_STATE_ID_ROW)};
#undef SM_STATE_ID_ROW

}  // namespace

const char* GetSTIDString(PxSint32 id)
{
    for (const STIDRow& row : kSTIDRows) {
        if (row.id == id) return row.name;
    }
    return "none";
}

// ---- [states] ----------------------------------------------------------------

SMStateBase::~SMStateBase() { KALVRET_ASSERT0(_refCount_ <= 0); }

void SMStateBase::AddRef()
{
    KALVRET_ASSERT0(_refCount_ > 0);
    ++_refCount_;
}

void SMStateBase::Release()
{
    if (--_refCount_ <= 0) delete this;
}

// ---- [machine] ---------------------------------------------------------------

SMStateMachine::SMStateMachine() : pNowState_(new SMState_NULL(this)), pNextState_(new SMState_NULL(this))
{
    // Room for 16 entries once: a deque keeps its first block after emptying.
    SMStateQueue_.resize(16);
    SMStateQueue_.clear();
}

void SMStateMachine::Clear()
{
    SMStateQueue_.clear();
    pNextState_ = SMStatePtr(new SMState_NULL(this));
    pNowState_ = SMStatePtr(new SMState_NULL(this));
    // Lowered last, so a request made by a destructor during the assignments above is dropped as
    // well.
    ChangeState_ = false;
}

bool SMStateMachine::ChangeState(SMStatePtr pNextState, bool force)
{
    KALVRET_ASSERT0(pNextState.get() != __null);
    // Compares ids, not objects, and only with the current state; a refusal leaves an earlier
    // request that is still pending in place.
    if (!force && pNowState_->GetStateID() == pNextState->GetStateID()) return false;
    pNextState_ = pNextState;
    ChangeState_ = true;
    return true;
}

bool SMStateMachine::ChangeNextStateQueue()
{
    // The empty state tells ApplyChanges to take the front of the queue; it overwrites a
    // ChangeState request that is still pending.
    pNextState_ = SMStatePtr(new SMState_NULL);
    ChangeState_ = true;
    return true;
}

void SMStateMachine::ApplyChanges()
{
    while (ChangeState_) {
        ++ChangeStateCount_;
        // Lowered before OnExit and OnEnter so that a request from OnEnter raises it again and the
        // loop runs once more. With A and B queued, and A asking for the queue in its OnEnter, one
        // call enters A, exits it, enters B and counts two changes.
        ChangeState_ = false;
        pNowState_->OnExit();
        // Drops the machine's reference here, so an old state that nobody else holds is destroyed
        // before the next one's OnEnter runs.
        pNowState_ = SMStatePtr(new SMState_NULL(this));
        // OnExit and the old state's destructor must not ask for another change.
        KALVRET_ASSERT0(ChangeState_ != true);
        if (pNextState_->GetStateID() == STID_NULL) {
            if (SMStateQueue_.empty()) {
                pNextState_ = SMStatePtr(new SMState_NULL);
            } else {
                pNextState_ = SMStateQueue_.front();
                if (pNextState_->GetStateID() != STID_NULL) SMStateQueue_.pop_front();
            }
        }
        pNowState_ = pNextState_;
        // Must come before OnEnter: resetting the pending place afterwards would erase the state
        // that OnEnter asked for.
        pNextState_ = SMStatePtr(new SMState_NULL(this));
        pNowState_->OnEnter();
    }
}

void SMStateMachine::Update()
{
    KALVRET_ASSERT0(pNowState_.get() != __null);
    ApplyChanges();
    // A change requested in here touches only the pending place, so the running state stays alive
    // until OnUpdate returns.
    pNowState_->OnUpdate();
    ApplyChanges();
}

void SMStateMachine::InsertStateQueue(PxUint32 QueueNo, SMStatePtr state)
{
    KALVRET_ASSERT0(SMStateQueue_.size() >= QueueNo);
    SMStateQueue_.insert(SMStateQueue_.begin() + QueueNo, state);
}

SMStatePtr SMStateMachine::GetNextStateQueue() const
{
    if (SMStateQueue_.empty()) return SMStatePtr(new SMState_NULL);
    return SMStateQueue_.front();
}

SMStatePtr SMStateMachine::GetStateQueue(PxUint32 QueueNo) const
{
    if (QueueNo >= SMStateQueue_.size()) return SMStatePtr(new SMState_NULL);
    return SMStateQueue_[QueueNo];
}

}  // namespace Kalvret::NativeData
