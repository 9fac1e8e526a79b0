// The object framework's state machine: a state base with an intrusive
// reference count, the empty state, the reference pointer, the machine with
// its queue of prepared states, and the table of state ids.
//
// A change is never applied where it is requested: a request records the
// next state and raises a flag, and the machine applies pending changes
// inside its own Update, before and after the current state's OnUpdate. A
// state entered by a change may ask for the next change from its OnEnter and
// is left again in the same call.
#pragma once
#include "PxTypes.h"

#include <deque>

namespace Kalvret::NativeData {

// The state ids, compared only for equality; several state classes share one.
#define SM_STATE_IDS(X)                       \
    X(STID_NULL, 0x10001)                     \
    X(STID_BLA_NULL, 0x20002)                 \
    X(STID_BLA_KALVRET_UNDER_CONTROL, 0x30003) \
    X(STID_BLA_SAMPLESOLDIER_DAMAGE, 0x40004) \
    X(STID_ACT_NULL, 0x60005)                 \
    X(STID_ACT_KNOCKBACK, 0x70006)            \
    X(STID_ACT_BLOWBACK, 0x80007)             \
    X(STID_ACT_BLOWBACKAFTER, 0x90008)        \
    X(STID_ACT_WAKEUP, 0xa0009)               \
    X(STID_ACT_DEAD, 0xb000a)                 \
    X(STID_ACT_VANISH, 0xc000b)               \
    X(STID_ACT_FRONT_MOVE, 0xd000c)           \
    X(STID_ACT_IDLING, 0xe000d)               \
    X(STID_ACT_ATTACKPLAYER, 0xf000e)         \
    X(STID_ACT_DOATTACKFLAG_UP, 0x10000f)     \
    X(STID_ACT_DOATTACKFLAG_DOWN, 0x110010)   \
    X(STID_ACT_AWAKEOBJECT, 0x120011)

#define SM_STATE_ID_ENUM(name, value) name = value,
enum : PxSint32 { SM_STATE_IDS(SM_STATE_ID_ENUM) };
#undef SM_STATE_ID_ENUM

// The id's name, "none" for a value not in the table.
const char* GetSTIDString(PxSint32 id);

class SMStateMachine;

class SMStateBase {
public:
    // Starts with one reference, which the first reference_ptr takes over.
    // stm: the machine the state ends itself through; null for placeholders.
    SMStateBase(PxSint32 id, SMStateMachine* stm) : _refCount_(1), StateID_(id), pStm_(stm) {}
    virtual ~SMStateBase();   // only through the last Release
    virtual void OnEnter() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnExit() = 0;

    void AddRef();    // a dead state (count 0) stops the program
    void Release();   // deletes the state at 0
    PxSint32 GetStateID() const { return StateID_; }

    SMStateBase(const SMStateBase&) = delete;
    SMStateBase& operator=(const SMStateBase&) = delete;

protected:
    PxSint32        _refCount_;
    PxSint32        StateID_;
    SMStateMachine* pStm_;   // not owned
};

// "No state": fills the current and pending places when nothing else is there.
class SMState_NULL : public SMStateBase {
public:
    explicit SMState_NULL(SMStateMachine* stm = nullptr) : SMStateBase(STID_NULL, stm) {}
    void OnEnter() override {}
    void OnUpdate() override {}
    void OnExit() override {}
};

// Intrusive reference: construction from a raw pointer takes over the
// state's initial reference; copies add one; destruction releases.
template <class T>
class reference_ptr {
public:
    reference_ptr() : m_Ptr(nullptr) {}
    reference_ptr(T* p) : m_Ptr(p) {}
    reference_ptr(const reference_ptr& o) : m_Ptr(o.m_Ptr)
    {
        if (m_Ptr) m_Ptr->AddRef();
    }
    reference_ptr& operator=(const reference_ptr& o)
    {
        if (m_Ptr != o.m_Ptr) {
            if (o.m_Ptr) o.m_Ptr->AddRef();
            T* old = m_Ptr;
            m_Ptr = o.m_Ptr;
            if (old) old->Release();
        }
        return *this;
    }
    ~reference_ptr() { release(); }

    void release()
    {
        T* old = m_Ptr;
        m_Ptr = nullptr;
        if (old) old->Release();
    }
    T* get() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }

private:
    T* m_Ptr;
};
typedef reference_ptr<SMStateBase> SMStatePtr;

class SMStateMachine {
public:
    SMStateMachine();
    // Releases the current, pending and queued states; no OnExit runs.
    ~SMStateMachine() = default;
    // Releases them as the destructor does and leaves the machine empty: an
    // owner whose states reach into it empties its machines while it is whole.
    void Clear();
    SMStateMachine(const SMStateMachine&) = delete;
    SMStateMachine& operator=(const SMStateMachine&) = delete;

    // Requests a change to next. Unless forced, a request for the current
    // state's id is refused (false). The last request before Update wins.
    bool ChangeState(SMStatePtr next, bool force);
    // Requests a change to whatever the queue holds next; always true.
    bool ChangeNextStateQueue();
    // Applies pending changes, runs the current state's OnUpdate, applies again.
    void Update();

    PxSint32 GetNowStateID() const { return pNowState_->GetStateID(); }
    SMStatePtr GetNowState() const { return pNowState_; }

    void PushStateQueue(SMStatePtr state) { SMStateQueue_.push_back(state); }
    void PopStateQueue() { SMStateQueue_.pop_front(); }   // callers check the size first
    // Inserts before the entry at QueueNo; QueueNo = size appends; beyond stops the program.
    void InsertStateQueue(PxUint32 QueueNo, SMStatePtr state);
    // The front entry (kept), or a fresh empty state without machine.
    SMStatePtr GetNextStateQueue() const;
    // The entry at QueueNo, or a fresh empty state without machine past the end.
    SMStatePtr GetStateQueue(PxUint32 QueueNo) const;
    PxUint32 ReserveStateQueue() const { return PxUint32(SMStateQueue_.size()); }

    PxUint32 GetChangeStateCount() const { return ChangeStateCount_; }

private:
    void ApplyChanges();

    SMStatePtr             pNowState_;    // never empty
    SMStatePtr             pNextState_;   // an SMState_NULL when nothing particular is requested
    bool                   ChangeState_ = false;
    PxUint32               ChangeStateCount_ = 0;
    std::deque<SMStatePtr> SMStateQueue_;
};

}  // namespace Kalvret::NativeData
